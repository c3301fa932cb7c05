#pragma once
// The guide's examples in a game root: each block of docs/README.md marked "example: <path>" is
// written to that path of the root, and a test runs the program there.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {

// The marked blocks of the guide: path -> text.
std::map<std::string, std::string> guideExamples();
// The lines where a reader of a hand-written file says what it found and what it expected.
std::vector<std::string> fileMistakes(const std::string& log);
// The lines of a page block, one a line, with "<game root>" made the root's path when given.
std::vector<std::string> pageLines(const std::string& block, const std::string& root = "");
// The text without its line that starts with `start` (a failure when there is none).
std::string withoutLine(std::string text, const std::string& start);
// A game that starts the page's module and, at its frame `frame`, runs `body` (lines of Loop
// indented by four) and ends.
std::string checkAtFrame(const std::string& module, int frame, const std::string& body);

// window_colours(): the last frame's colour ('rrggbb') at a window point, y up.
extern const char* const kWindowColours;
// What a game's print() writes, one event a line, for the examples that print.
extern const char* const kPrintedLines;

// A game root holding the guide's examples (main.py as game.py) and the sample's block.png.
class DocsExamples : public ::testing::Test {
protected:
    void SetUp() override {
        examples = guideExamples();
        ASSERT_EQ(examples.size(), 148u);
        for (const auto& [path, text] : examples) {
            const std::filesystem::path target = std::filesystem::path(root.path()) / (path == "Data/main.py" ? "Data/game.py" : path);
            std::filesystem::create_directories(target.parent_path());
            std::ofstream(target, std::ios::binary) << text;
        }
        const std::filesystem::path block = std::filesystem::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png";
        std::filesystem::copy_file(block, std::filesystem::path(root.path()) / "Resources" / "block.png");
        std::filesystem::create_directories(std::filesystem::path(root.path()) / "Resources" / "map" / "imgs");
        for (const char* tile : {"town0000.png", "town0001.png", "hill0000.png"})
            std::filesystem::copy_file(block, std::filesystem::path(root.path()) / "Resources" / "map" / "imgs" / tile);
        root.writeScript("init.py", "");
    }

public:
    std::vector<std::string> run(const std::string& main, const std::map<std::string, std::string>& environment = {}) {
        root.writeScript("main.py", std::string(kEventHelper) + main);
        const RunResult result = root.run(environment);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // The files on the page are written right: no reader says where one is wrong.
        EXPECT_EQ(fileMistakes(result.engineLog), expectedMistakes) << result.engineLog;
        engineLog = result.engineLog;
        output = result.output;
        return root.events();
    }

    // Runs the page's client module, whose poll() the game's Loop calls once a frame, until it
    // prints a line that starts with `last`; what it printed must be the page's block `shown`.
    void expectPrintsAsThePageShows(const std::string& module, const std::string& last, const std::string& shown);

    // A further run of the same root, its events only.
    std::vector<std::string> runAgain(const std::string& main, const std::map<std::string, std::string>& environment) {
        std::filesystem::remove(std::filesystem::path(root.path()) / "events.txt");
        return run(main, environment);
    }

    GameRoot root;
    std::map<std::string, std::string> examples;
    std::vector<std::string> expectedMistakes;  // those of a file a test spoils on purpose
    std::string engineLog;                      // of the last run
    std::string output;                         // of the last run
};

}  // namespace apptest
