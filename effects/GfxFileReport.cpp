/*
 * Logs doubtful spots in a gfx text, working out each line number from where the token lies in the
 * reader's buffer. The public checks only word the mistake; report finds its place and logs it. An
 * unknown key or an early end sets misread_, which silences the checks until startRecord clears
 * it.
 */
#include "effects/GfxFileReport.h"

#include <cctype>

#include "utils/TextTokenReader.h"

namespace Eff3D {

GfxFileReport::GfxFileReport(const std::string& file, const engine::CTextTokenReader& reader)
    : file_(file), reader_(reader), lines_(std::string_view(reader.text() ? reader.text() : "", size_t(reader.length()))) {}

void GfxFileReport::report(std::string_view token, std::string_view where, const std::string& found,
                           std::string_view expected) {
    // The subtraction needs a token that views the reader's own text, since a copied string would
    // give a meaningless offset. An empty token stands for the end of the text.
    size_t position = reader_.text() && !token.empty() ? size_t(token.data() - reader_.text()) : size_t(reader_.length());
    // The end of the text is shown on the line of its last token.
    if (token.empty())
        while (position > 0 && std::isspace(static_cast<unsigned char>(reader_.text()[position - 1]))) --position;
    std::string place = "line " + std::to_string(lines_.lineOf(position));
    if (!where.empty()) place += ", " + std::string(where);
    engine::logFileMistake(file_, place, found, expected);
}

void GfxFileReport::checkInt(std::string_view key, std::string_view token, int value) {
    checkNumber(key, token, true, value);
}

void GfxFileReport::checkReal(std::string_view key, std::string_view token) { checkNumber(key, token, false, 0); }

void GfxFileReport::checkNumber(std::string_view key, std::string_view token, bool integer, int value) {
    if (misread_ || token.empty()) return;  // an empty token: the text ended, which endedEarly says
    const std::string where = key.empty() ? std::string() : "key " + engine::quotedWord(key);
    // A prefixed token that is not a whole number skips this report and falls through to the last
    // one, as not an integer.
    if (integer && (token[0] == 'x' || token[0] == 'X' || token[0] == 'b' || token[0] == 'B')) {
        const bool hex = token[0] == 'x' || token[0] == 'X';
        // The format takes these, but a tool writes decimal: a stray letter is the likelier cause.
        if (engine::CTextTokenReader::IsWholePrefixedInt(token)) {
            report(token, where,
                   engine::quotedWord(token) + " (read as " + (hex ? "hexadecimal " : "binary ") + std::to_string(value) + ")",
                   "a decimal integer");
            return;
        }
    } else if (engine::isWholeNumber(token, integer)) {
        return;
    }
    report(token, where, engine::quotedWord(token), integer ? "an integer" : "a number");
}

void GfxFileReport::unknownKey(std::string_view key, const char* list, int index, int count) {
    if (misread_) return;
    misread_ = true;
    // The index counts from 0 but is shown from 1, so index 2 of 5 reads as entry 3 of 5.
    report(key, "",
           "key " + engine::quotedWord(key) + " as entry " + std::to_string(index + 1) + " of " + std::to_string(count) +
               " of the " + list,
           std::string("a key of the ") + list + " (a mistyped key, or a count larger than the list)");
}

void GfxFileReport::endedEarly(const char* what, int index, int count) {
    if (misread_) return;
    misread_ = true;
    // An index from 0 equals the number of entries already read: index 3 of 5 reads as after 3 of
    // 5, with 2 more expected.
    report({}, "", "the end of the file after " + std::to_string(index) + " of " + std::to_string(count) + " " + what,
           std::to_string(count - index) + " more (or a smaller count)");
}

}  // namespace Eff3D
