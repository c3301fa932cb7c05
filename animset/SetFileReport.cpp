/*
 * Turns a byte position into a line number and logs the mistake under the file's name; word adds
 * quotes and goes through line.
 */
#include "animset/SetFileReport.h"

#include "files/FileMistake.h"

namespace engine::extension {

void SetFileReport::line(std::size_t position, std::string_view found, std::string_view expected) {
    logFileMistake(file_, "line " + std::to_string(lines_.lineOf(position)), found, expected);
}

void SetFileReport::word(std::size_t position, std::string_view found, std::string_view expected) {
    line(position, quotedWord(found), expected);
}

}  // namespace engine::extension
