#pragma once
// What the tests of the sample's games share: a file of the game as it stands, the lines the game
// printed under its own prefix, and the two intervals each game is run at.
#include <gtest/gtest.h>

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

}  // namespace apptest
