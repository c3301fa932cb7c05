#pragma once
// The one line a reader of a file that a game writes by hand logs where it skips, clamps or
// guesses: the file, where in it (a line number, a key or a call), what it found and what it
// expected. Reported once, when the file is read.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Logs "<file>, <where>: found <found>, expected <expected>" as an error line; an empty file
// name is shown as "(no file)".
void logFileMistake(std::string_view file, std::string_view where, std::string_view found,
                    std::string_view expected);
// The word in single quotes, as such a line shows what it found.
std::string quotedWord(std::string_view word);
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
