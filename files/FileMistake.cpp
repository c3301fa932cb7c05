/*
 * Writes error lines about mistakes in game files and supplies the text helpers for wording them.
 * The word comparisons both fold case through one letter test, so they agree on what counts as the
 * same letter. Apart from the line counter, which carries its place from one call to the next, the
 * helpers keep no state.
 */
#include "files/FileMistake.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

void logFileMistake(std::string_view file, std::string_view where, std::string_view found,
                    std::string_view expected) {
    const std::string shown = file.empty() ? std::string("(no file)") : std::string(file);
    const std::string scriptStack = callingScriptStack();
    const std::string stack = scriptStack.empty() ? std::string() : ", py stack:\n: " + scriptStack;
    // A string_view need not end in a zero byte, so each view is passed with its length as %.*s.
    logError("%s, %.*s: found %.*s, expected %.*s%s", shown.c_str(), static_cast<int>(where.size()), where.data(),
             static_cast<int>(found.size()), found.data(), static_cast<int>(expected.size()), expected.data(),
             stack.c_str());
}

std::string quotedWord(std::string_view word) { return "'" + std::string(word) + "'"; }

namespace {

bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool sameButCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameLetter(a[i], b[i])) return false;
    return true;
}

// After the swap a is the shorter word. Past the common start, one letter is skipped in b, and in
// a too when the lengths match. "sped" and "speed" part at index 3, then "d" meets "d": true. Two
// swapped letters count as two changes: false.
bool oneLetterApart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && sameLetter(a[i], b[i])) ++i;
    const std::size_t skipA = a.size() == b.size() ? 1 : 0;
    for (std::size_t j = i + skipA, k = i + 1; j < a.size(); ++j, ++k)
        if (!sameLetter(a[j], b[k])) return false;
    return true;
}

namespace {

// The length of the UTF-8 sequence of a printable character at the front, or 0.
std::size_t printableSequence(std::string_view text) {
    // Reads the first byte unchecked, so text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string shownName(std::string_view name) {
    std::string shown;
    std::size_t at = 0;
    // The limit is tested before each append, so no sequence or escape is split and the result may
    // run a few bytes over.
    while (at < name.size() && shown.size() < kShownNameLength) {
        const std::size_t length = printableSequence(name.substr(at));
        if (length) {
            shown.append(name.substr(at, length));
            at += length;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(name[at++]));
            shown += escaped;
        }
    }
    if (at < name.size()) shown += "... (" + std::to_string(name.size()) + " bytes)";
    return shown;
}

bool isWholeNumber(std::string_view text, bool integer) {
    // The parsers stop at a zero byte, so "12", a zero byte and more text would otherwise pass as
    // 12.
    if (text.find('\0') != std::string_view::npos) return false;
    const std::string copy(text);
    const char* start = copy.c_str();
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    if (*start == 0) return false;
    char* end = nullptr;
    if (integer) std::strtoll(start, &end, 10);
    else std::strtod(start, &end);
    if (end == start) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Only where parsing stopped matters, not the value: "1.5" as an integer stops at the point
    // and fails.
    return *end == 0;
}

std::size_t TextLineCounter::lineOf(std::size_t position) {
    position = std::min(position, text_.size());
    if (position < countedTo_) {
        countedTo_ = 0;
        lines_ = 1;
    }
    lines_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                                  text_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    countedTo_ = position;
    return lines_;
}

}  // namespace engine
