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
// A name as a log line can show it whatever bytes it holds (a binary file read as a list of
// names): control bytes and bytes that are not UTF-8 as \xNN, and past kShownNameLength
// bytes cut, with "... (<n> bytes)" after it.
inline constexpr std::size_t kShownNameLength = 96;
std::string shownName(std::string_view name);
// Whether the whole text, blanks around it aside, is one decimal number: digits with an
// optional sign, and for a real also a fraction and an exponent (or inf and nan).
bool isWholeNumber(std::string_view text, bool integer);

}  // namespace engine
