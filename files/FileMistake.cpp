#include "files/FileMistake.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

void logFileMistake(std::string_view file, std::string_view where, std::string_view found,
                    std::string_view expected) {
    const std::string shown = file.empty() ? std::string("(no file)") : std::string(file);
    logError("%s, %.*s: found %.*s, expected %.*s", shown.c_str(), static_cast<int>(where.size()), where.data(),
             static_cast<int>(found.size()), found.data(), static_cast<int>(expected.size()), expected.data());
}

std::string quotedWord(std::string_view word) { return "'" + std::string(word) + "'"; }

bool isWholeNumber(std::string_view text, bool integer) {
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
