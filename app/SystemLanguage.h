#pragma once
// The user's language from the locale (LC_ALL, LC_MESSAGES, LANG): the application's language
// number and its two-letter code.
#include <string>

namespace engine {

// 1 Chinese, 2 French, 3 Italian, 4 German, 5 Spanish, 6 Dutch, 7 Russian, 8 Korean,
// 9 Japanese, 10 Hungarian, 11 Portuguese, 12 Arabic, 13 Norwegian, 14 Polish, 15 Turkish,
// 16 Ukrainian, 17 Romanian, 18 Bulgarian; 0 for every other language.
int systemLanguageNumber(const std::string& code);
// Two lower-case letters ("en" when the locale names none).
std::string systemLanguageCode();

}  // namespace engine
