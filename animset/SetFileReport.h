#pragma once
// The set file a reader goes through, for one line at each place where the reader skips or
// guesses: the file, the number of the line and the word found against what was expected.
#include <cstddef>
#include <string>
#include <string_view>

#include "files/FileMistake.h"

namespace engine::extension {

class SetFileReport {
public:
    // Both are kept by reference for the report's life.
    SetFileReport(const std::string& file, const std::string& text) : file_(file), lines_(text) {}
    const std::string& file() const { return file_; }
    // The line at the byte position: found is shown as given ("state 'Wlak'").
    void line(std::size_t position, std::string_view found, std::string_view expected);
    // The same with a word of the line, shown quoted.
    void word(std::size_t position, std::string_view found, std::string_view expected);

private:
    const std::string& file_;
    TextLineCounter lines_;
};

// A line of the text as the action parser hands it on: its start and the report (none: the
// text has no file to name and nothing is reported).
struct SetFileLine {
    SetFileReport* report = nullptr;
    std::size_t start = 0;
    void word(std::string_view found, std::string_view expected) const {
        if (report) report->word(start, found, expected);
    }
    void line(std::string_view found, std::string_view expected) const {
        if (report) report->line(start, found, expected);
    }
};

}  // namespace engine::extension
