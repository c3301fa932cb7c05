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

#include "tests/app/CapturedFrame.h"
#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

using Rgb = std::array<int, 3>;


// What xdotool does once the sample prints a line holding the trigger, in this order.
struct Step {
    std::string trigger;
    std::string xdotool;
};

// Runs the sample on the server for that many frames, taking the steps as their lines come, with
// OpenAL's null output for a sound device; answers the output, the exit status checked.
std::string runSample(const PrivateXServer& server, const std::string& game, const std::string& variables,
                      const std::string& capture, const std::vector<Step>& steps) {
    const std::string display = "DISPLAY=" + server.display() + " ";
    const std::string command = display + "ALSOFT_DRIVERS=null ZQ_SAMPLE_ROOT='" + game + "' " + variables +
                                " ZQ_SAMPLE_CAPTURE='" + capture + "' timeout 120 '" ZQ_SOURCE_ROOT
                                "/scripts/run-sample.sh' '" ZQGAME_PROGRAM "' 2>&1";
    std::string output;
    int status = -1;
    std::size_t next = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            output += line;
            if (next < steps.size() && std::string(line).find(steps[next].trigger) != std::string::npos) {
                EXPECT_EQ(std::system((display + "xdotool " + steps[next].xdotool).c_str()), 0) << steps[next].trigger;
                ++next;
            }
        }
        status = pclose(pipe);
    }
    EXPECT_EQ(next, steps.size()) << output;
    EXPECT_EQ(status, 0) << output;
    return output;
}

// xdotool's arguments pressing the keys in the game's window.
std::string keys(const std::string& names) {
    return "search --name '^zqGame$' windowfocus --sync %1 key --delay 50 " + names;
}

TEST(SampleGameEndToEnd, AClickWalksTheHeroRoundTheWallToTheGemAndAnArrowKeyStepsIt) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const std::string capture = root.path() + "/last-frame.bin";
    // Cell (19, 14) is 21 points a cell from the map's corner at the window's bottom left: its
    // centre is 336 from the window's top.
    const std::string output = runSample(
        server, root.path() + "/sample", "ZQ_SAMPLE_FRAMES=600", capture,
        {{"pages: page 1 of 17", "search --sync --name '^zqGame$' mousemove --window %1 409 336 click 1"},
         {"game: hero stopped at cell (19, 14)", keys("Down")}});
    const std::vector<std::string> lines = linesContaining(output, "game: ");
    ASSERT_GE(lines.size(), 6u) << output;
    EXPECT_EQ(lines[0], "game: entered island 1, 1536 x 1152 points");
    // The rock wall of column 15 stands between: the route turns round its top end.
    EXPECT_EQ(lines[1], "game: walking to cell (19, 14), route [(10, 10), (14, 14), (14, 15), (19, 14)]");
    EXPECT_EQ(lines[2].rfind("game: gem 1 found at (19, 14), sound ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "game: hero stopped at cell (19, 14)");
    EXPECT_EQ(lines[4], "game: walking to cell (19, 13), route [(19, 14), (19, 13)]");
    EXPECT_EQ(lines[5], "game: hero stopped at cell (19, 13)");

    const CapturedFrame frame(capture);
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

// The widgets page's three pages follow a drag that starts on them: the layer at (460, 450) shows
// the second page (green) at first, and a drag 120 points to the left, past the 100 that turn a
// page, brings the third one (blue) in. Window y counts from the top: the pages span 130 to 190.
TEST(SampleGameEndToEnd, TheWidgetsPagesTurnWhenDragged) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const std::string capture = root.path() + "/last-frame.bin";
    const std::string output = runSample(
        server, root.path() + "/sample", "ZQ_SAMPLE_PAGE=5 ZQ_SAMPLE_FRAMES=300", capture,
        {{"demo: widgets page 2 of 3",
          "search --sync --name '^zqGame$' mousemove --window %1 610 160 mousedown 1 mousemove --window %1 570 160 "
          "sleep 0.1 mousemove --window %1 450 160 sleep 0.1 mouseup 1"}});
    EXPECT_EQ(linesContaining(output, "demo: widgets page"),
              (std::vector<std::string>{"demo: widgets page 2 of 3", "demo: widgets page 3 of 3"}));
    const CapturedFrame frame(capture);
    ASSERT_EQ(frame.width, 960);
    ASSERT_EQ(frame.height, 640);
    EXPECT_EQ(frame.at(540, 480), (Rgb{70, 110, 220}));
    // Clipped to the layer: the green page it left is not drawn to its left.
    EXPECT_EQ(frame.at(400, 480), (Rgb{30, 60, 120}));
}

// The keys of the sound, screenshot, network and post-processing pages, from the sound page on:
// each key's answer as the page prints it, and the last frame with bloom off and depth of field on.
TEST(SampleGameEndToEnd, ThePagesKeysSwitchWhatThePagesShow) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const std::string capture = root.path() + "/last-frame.bin";
    const std::string output = runSample(server, root.path() + "/sample", "ZQ_SAMPLE_PAGE=15 ZQ_SAMPLE_FRAMES=400",
                                         capture,
                                         {{"pages: page 15 of 17", keys("m p p Up e")},
                                          {"music 0.60", keys("Next")},
                                          {"screenshot_demo: shot 1:", keys("s")},
                                          {"screenshot_demo: shot 2:", keys("Next")},
                                          {"network_demo: the peer answered command 1", keys("space")},
                                          {"network_demo: the peer answered command 2", keys("F7")},
                                          {"pages: page 7 of 17", keys("b d")}});
    // The sound page: shown, then M, P, P, Up and E, then left. An effect's id is its source's, which
    // a blip that has ended gives back: the second blip may play under the first one's id.
    const std::vector<std::string> sound = linesContaining(output, "sound_demo: ");
    ASSERT_EQ(sound.size(), 7u) << output;
    const auto effectOf = [](const std::string& line) {
        const std::size_t at = line.find("(effect ");
        return at == std::string::npos ? std::string() : line.substr(at + 8, line.find(')', at) - at - 8);
    };
    const std::string first = effectOf(sound[0]), second = effectOf(sound[5]);
    for (const std::string& effect : {first, second}) {
        EXPECT_NE(effect, "") << output;
        EXPECT_EQ(effect.find_first_not_of("0123456789"), std::string::npos) << effect;
        EXPECT_NE(effect, "4294967295") << "no sound device answered";
    }
    const auto line = [](const std::string& effect, const char* effects, const char* tune, const char* volumes) {
        return "sound_demo: blip.wav: playing (effect " + effect + ")" + effects + "; tune.wav: " + tune +
               ", 1.00 s long, looping; IsBackgroundMusicPlaying True; volumes: " + volumes;
    };
    EXPECT_EQ(sound, (std::vector<std::string>{line(first, "", "playing", "effects 0.80, music 0.50"),
                                               line(first, "", "paused", "effects 0.80, music 0.50"),
                                               line(first, ", effects paused", "paused", "effects 0.80, music 0.50"),
                                               line(first, "", "paused", "effects 0.80, music 0.50"),
                                               line(first, "", "paused", "effects 0.90, music 0.60"),
                                               line(second, "", "paused", "effects 0.90, music 0.60"),
                                               line(second, "", "paused", "effects 0.90, music 0.60")}));
    // A second screenshot on S; a second message on Space, with the peer's answer.
    EXPECT_EQ(linesContaining(output, "screenshot_demo: "),
              (std::vector<std::string>{"screenshot_demo: shot 1: 240 x 160, shown on the right, saved to bin/sample-shot.png",
                                        "screenshot_demo: shot 2: 240 x 160, shown on the right, saved to bin/sample-shot.png"}));
    const std::vector<std::string> network = linesContaining(output, "network_demo: ");
    ASSERT_EQ(network.size(), 6u) << output;
    EXPECT_EQ(std::vector<std::string>(network.begin() + 2, network.end()),
              (std::vector<std::string>{"network_demo: sent 1: command 1, 'hello'",
                                        "network_demo: the peer answered command 1: 'peer: HELLO'",
                                        "network_demo: sent 2: command 2, 'message 2'",
                                        "network_demo: the peer answered command 2: 'peer: MESSAGE 2'"}));
    // The post-processing page: B takes bloom off, D puts depth of field on.
    EXPECT_EQ(linesContaining(output, "postprocess_demo: "),
              (std::vector<std::string>{
                  "postprocess_demo: bloom on, fog on, depth of field off, radial blur off, FXAA off, custom grey on",
                  "postprocess_demo: bloom off, fog on, depth of field off, radial blur off, FXAA off, custom grey on",
                  "postprocess_demo: bloom off, fog on, depth of field on, radial blur off, FXAA off, custom grey on"}));

    const CapturedFrame frame(capture);
    ASSERT_EQ(frame.width, 960);
    ASSERT_EQ(frame.height, 640);
    const Rgb red{220, 40, 40}, background{30, 60, 120};
    // Bloom off: the left crate's face its own red; beside its edge, where the glow was red, the
    // background (within the blur's reach of the crate).
    EXPECT_EQ(frame.at(160, 330), red);
    const Rgb beside = frame.at(202, 310);
    EXPECT_NEAR(beside[0], background[0], 3);
    EXPECT_NEAR(beside[1], background[1], 3);
    EXPECT_NEAR(beside[2], background[2], 3);
    // Depth of field on: the flat layers behind the crates blurred, so the grey square's sharp
    // edge at x 760 (58 left of it, 94 on it) runs through the values between; the crate's own
    // pixels stay as drawn, the fogged one's too.
    for (const int x : {756, 758, 762}) {
        const Rgb edge = frame.at(x, 190);
        EXPECT_GT(edge[0], 60) << x;
        EXPECT_LT(edge[0], 94) << x;
    }
    EXPECT_EQ(frame.at(800, 190), (Rgb{94, 94, 94}));
    EXPECT_EQ(frame.at(140, 330), (Rgb{250, 220, 60}));
    const Rgb fogged = frame.at(400, 330);
    EXPECT_NEAR(fogged[0], 236, 3);
    EXPECT_NEAR(fogged[1], 128, 3);
    EXPECT_NEAR(fogged[2], 40, 3);
}

}  // namespace
}  // namespace apptest
