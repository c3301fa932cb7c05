/*
 * Reads the language from the first locale variable that is set and not empty, and maps two-letter
 * codes to numbers by exact, lower-case match.
 */
#include "app/SystemLanguage.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace engine {

int systemLanguageNumber(const std::string& code) {
    static const std::map<std::string, int> numbers = {
        {"zh", 1},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},  {"ru", 7},  {"ko", 8},  {"ja", 9},
        {"hu", 10}, {"pt", 11}, {"ar", 12}, {"no", 13}, {"nb", 13}, {"nn", 13}, {"pl", 14}, {"tr", 15}, {"uk", 16},
        {"ro", 17}, {"bg", 18}};
    const auto it = numbers.find(code);
    return it == numbers.end() ? 0 : it->second;
}

std::string systemLanguageCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        if (std::isalpha(static_cast<unsigned char>(value[0])) && std::isalpha(static_cast<unsigned char>(value[1])))
            return {static_cast<char>(std::tolower(value[0])), static_cast<char>(std::tolower(value[1]))};
        // A set variable decides even when it names no language: LC_ALL=C gives "en" although LANG
        // is de_DE. With only LANG=de_DE the result is "de".
        break;
    }
    return "en";
}

}  // namespace engine
