#pragma once
// What the tests of the sample's games share: a file of the game as it stands, the lines the game
// printed under its own prefix, and the two intervals each game is run at.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GameRoot.h"

namespace apptest {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the text that start with the prefix, in order.
inline std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : linesContaining(text, prefix))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// The value of the game's interval variable, and what the game prints of the director's interval.
struct Interval {
    const char* value;
    const char* shown;
};

inline void PrintTo(const Interval& interval, std::ostream* out) { *out << "interval " << interval.value; }

// The default interval and a quarter of a second, named so.
inline auto gameIntervals() { return ::testing::Values(Interval{"0", "0.017"}, Interval{"0.25", "0.250"}); }

inline std::string intervalName(const ::testing::TestParamInfo<Interval>& info) {
    return std::string(info.param.value) == "0" ? "DefaultInterval" : "QuarterSecond";
}

// What stands between the prefix and the suffix on each line that holds the prefix and ends with
// the suffix, in order: for lines that carry a number, a port or a key.
inline std::vector<std::string> middlesOf(const std::string& text, const std::string& prefix, const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& line : linesContaining(text, prefix)) {
        const std::size_t from = line.find(prefix) + prefix.size();
        if (line.size() >= from + suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line.substr(from, line.size() - suffix.size() - from));
    }
    return out;
}

// Whether the text is not empty and every character of it is one of the set.
inline bool allOf(const std::string& text, const std::string& set) {
    return !text.empty() && text.find_first_not_of(set) == std::string::npos;
}

// The main.py line that the stack after the error line holding head names last: the stack runs
// outermost first, so that is the line that made the call. -1 without one.
inline int stackLineAfter(const std::string& output, const std::string& head) {
    const std::size_t at = output.find(head);
    if (at == std::string::npos) return -1;
    static const std::string place = "main.py\", line ";
    std::istringstream lines(output.substr(at + head.size()));
    std::string line;
    int last = -1;
    std::getline(lines, line);  // the rest of the error line
    while (std::getline(lines, line) && (line.rfind(": Recent Traceback:", 0) == 0 || line.rfind("  ", 0) == 0)) {
        const std::size_t found = line.rfind(place);
        if (found != std::string::npos && std::isdigit(static_cast<unsigned char>(line[found + place.size()])))
            last = std::stoi(line.substr(found + place.size()));
    }
    return last;
}

}  // namespace apptest
