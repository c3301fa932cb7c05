#pragma once
// The one line a reader of a file that a game writes by hand logs where it skips, clamps or
// guesses: the file, where in it (a line number, a key or a call), what it found and what it
// expected. Reported once, when the file is read.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Logs "<file>, <where>: found <found>, expected <expected>" as an error line; an empty file
// name is shown as "(no file)". A file read during a script's call, on the thread running it,
// names that call: the script's stack follows as ", py stack:\n: <stack>".
void logFileMistake(std::string_view file, std::string_view where, std::string_view found,
                    std::string_view expected);
// The word in single quotes, as such a line shows what it found.
std::string quotedWord(std::string_view word);
// The names in their order, ", " between them ("Blink, Turn"), as such a line lists what it expected.
template <class Names>
std::string joinedNames(const Names& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}
// A name as a log line can show it whatever bytes it holds (a binary file read as a list of
// names): control bytes and bytes that are not UTF-8 as \xNN, and past kShownNameLength
// bytes cut, with "... (<n> bytes)" after it.
inline constexpr std::size_t kShownNameLength = 96;
std::string shownName(std::string_view name);
// Whether the two are the same word but for the case of its letters.
bool sameButCase(std::string_view a, std::string_view b);
// Whether the two differ, case aside, by at most one letter left out, added or changed.
bool oneLetterApart(std::string_view a, std::string_view b);
// The known key a mistyped one is nearest to, quoted, for the line to name as expected: one
// that differs in case only comes before one a letter apart (gravityY is gravityy, not
// gravityx); the fallback when none is that near. keyOf gives the name of a known key.
template <class Known, class KeyOf>
std::string nearestKnownKey(const Known& known, KeyOf keyOf, std::string_view key, std::string_view fallback) {
    for (const auto& entry : known)
        if (sameButCase(key, keyOf(entry))) return quotedWord(keyOf(entry));
    for (const auto& entry : known)
        if (oneLetterApart(key, keyOf(entry))) return quotedWord(keyOf(entry));
    return std::string(fallback);
}
// Whether the whole text, blanks around it aside, is one decimal number: digits with an
// optional sign, and for a real also a fraction and an exponent (or inf and nan).
bool isWholeNumber(std::string_view text, bool integer);

// The line number (from 1) of byte positions in a text. Lines are counted only when asked, and
// on from the last position asked, so a clean file costs nothing and a file with many mistakes
// is counted once. The text is borrowed for the counter's life.
class TextLineCounter {
public:
    explicit TextLineCounter(std::string_view text) : text_(text) {}
    std::size_t lineOf(std::size_t position);

private:
    std::string_view text_;
    std::size_t countedTo_ = 0;
    std::size_t lines_ = 1;
};

}  // namespace engine
