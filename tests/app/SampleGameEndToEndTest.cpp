// The sample's game on an X server of its own: the real program runs sample/ (laid out by
// scripts/run-sample.sh), xdotool clicks the gem's cell and the hero walks there along the map's
// route around the rock wall, picks the gem up, and the Down key steps it one cell back; the
// lines the game prints and the last frame's pixels are checked.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

using Rgb = std::array<int, 3>;

// The captured frame: BGRA rows, top first, after the width and height.
struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    explicit Capture(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 8) return;
        auto word = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
        if (bytes.size() != 8 + static_cast<std::size_t>(word(0)) * word(4) * 4) return;
        width = word(0);
        height = word(4);
    }
    // The pixel at x, y with y growing upwards, as r, g, b.
    Rgb at(int x, int y) const {
        const std::size_t i = 8 + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {bytes[i + 2], bytes[i + 1], bytes[i]};
    }
};

TEST(SampleGameEndToEnd, AClickWalksTheHeroRoundTheWallToTheGemAndAnArrowKeyStepsIt) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const std::string game = root.path() + "/sample";
    const std::string capture = root.path() + "/last-frame.bin";
    const std::string display = "DISPLAY=" + server.display() + " ";
    const std::string command = display + "ZQ_SAMPLE_ROOT='" + game + "' ZQ_SAMPLE_FRAMES=600 ZQ_SAMPLE_CAPTURE='" +
                                capture + "' timeout 120 '" ZQ_SOURCE_ROOT "/scripts/run-sample.sh' '" ZQGAME_PROGRAM
                                "' 2>&1";
    // Cell (19, 14) is 21 points a cell from the map's corner at the window's bottom left: its
    // centre is 336 from the window's top.
    const std::string click = display + "xdotool search --sync --name '^zqGame$' mousemove --window %1 409 336 click 1";
    const std::string down = display + "xdotool search --name '^zqGame$' windowfocus --sync %1 key Down";
    std::string output;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            output += line;
            const std::string text(line);
            if (text.rfind("pages: page 1 of 14", 0) == 0) {
                EXPECT_EQ(std::system(click.c_str()), 0);
            } else if (text.rfind("game: hero stopped at cell (19, 14)", 0) == 0) {
                EXPECT_EQ(std::system(down.c_str()), 0);
            }
        }
        status = pclose(pipe);
    }
    EXPECT_EQ(status, 0) << output;
    const std::vector<std::string> lines = linesContaining(output, "game: ");
    ASSERT_GE(lines.size(), 6u) << output;
    EXPECT_EQ(lines[0], "game: entered island 1, 1536 x 1152 points");
    // The rock wall of column 15 stands between: the route turns round its top end.
    EXPECT_EQ(lines[1], "game: walking to cell (19, 14), route [(10, 10), (14, 14), (14, 15), (19, 14)]");
    EXPECT_EQ(lines[2].rfind("game: gem 1 found at (19, 14), sound ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "game: hero stopped at cell (19, 14)");
    EXPECT_EQ(lines[4], "game: walking to cell (19, 13), route [(19, 14), (19, 13)]");
    EXPECT_EQ(lines[5], "game: hero stopped at cell (19, 13)");

    const Capture frame(capture);
    ASSERT_EQ(frame.width, 960);
    ASSERT_EQ(frame.height, 640);
    const Rgb grass{72, 152, 72}, yellow{250, 220, 60}, red{220, 40, 40}, sun{246, 192, 32}, panel{24, 34, 56};
    // The hero (the block at half size) on cell (19, 13), nothing left at its start cell; the map
    // has not scrolled, the hero being below the window's middle.
    EXPECT_EQ(frame.at(410, 284), yellow);
    EXPECT_EQ(frame.at(420, 284), red);
    EXPECT_EQ(frame.at(410, 250), grass);
    EXPECT_EQ(frame.at(221, 221), grass);
    // The gem moved on to cell (26, 6); the picked one's cell shows grass again.
    EXPECT_EQ(frame.at(556, 136), sun);
    EXPECT_EQ(frame.at(409, 300), grass);
    // The panel's progress bar holds one gem of six: its red start, then the bare panel.
    EXPECT_EQ(frame.at(736, 524), red);
    EXPECT_EQ(frame.at(800, 524), panel);
}

}  // namespace
}  // namespace apptest
