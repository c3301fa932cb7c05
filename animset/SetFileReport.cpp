#include "animset/SetFileReport.h"

#include <algorithm>

#include "files/FileMistake.h"

namespace engine::extension {

std::size_t SetFileReport::lineNumber(std::size_t position) {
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

void SetFileReport::line(std::size_t position, std::string_view found, std::string_view expected) {
    logFileMistake(file_, "line " + std::to_string(lineNumber(position)), found, expected);
}

void SetFileReport::word(std::size_t position, std::string_view found, std::string_view expected) {
    line(position, quotedWord(found), expected);
}

}  // namespace engine::extension
