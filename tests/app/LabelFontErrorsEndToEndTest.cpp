// A script that names a TrueType font file the game does not have, or a file that is empty or
// no font, gets the answer it always got and one error line naming the file and the script line that
// asked for it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

struct FontCase {
    const char* call;      // a statement of Start, answering `answer`
    const char* answer;    // what the event line shows of it
    const char* resource;  // the font file of the error line
    const char* stage;
    const char* message;
    const char* function;
};

const FontCase kCases[] = {
    {"answer = C.CLabel.CreateWithTTF('hello', 'fonts/nope.ttf', 24)", "None", "fonts/nope.ttf", "Loading",
     "font file not found!", "engine::FontFreeType::fileExists"},
    {"answer = C.CLabel().InitWithTTF('hello', 'fonts/gone.ttf', 24)", "0", "fonts/gone.ttf", "Loading",
     "font file not found!", "engine::FontFreeType::fileExists"},
    {"answer = type(C.CLabel.CreateWithTTF('hello', 'fonts/bad.ttf', 24)).__name__", "'CLabel'", "fonts/bad.ttf",
     "Parsing", "new face error!", "engine::FontFreeType::open"},
    {"answer = type(C.CLabel.CreateWithTTF('hello', 'fonts/empty.ttf', 24)).__name__", "'CLabel'", "fonts/empty.ttf",
     "Loading", "font file not found!", "engine::FontFreeType::open"},
};

TEST(LabelFontErrorsEndToEnd, AMissingOrBrokenFontLogsOneLineWithTheFileAndTheScriptLine) {
    GameRoot root;
    std::filesystem::create_directories(root.path() + "/Resources/fonts");
    {
        std::ofstream bad(root.path() + "/Resources/fonts/bad.ttf", std::ios::binary);
        bad << "not a font";
    }
    std::ofstream(root.path() + "/Resources/fonts/empty.ttf", std::ios::binary).close();
    std::string script = std::string("import init\n") + kEventHelper + "import C_object as C\ndef Start():\n";
    for (const FontCase& c : kCases) script += std::string("    ") + c.call + "\n    event(repr(answer))\n";
    script += "def Loop(seconds):\n    return 1\n";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    std::vector<std::string> answers;
    for (const FontCase& c : kCases) answers.push_back(c.answer);
    EXPECT_EQ(root.events(), answers) << result.stderrText;
    for (const FontCase& c : kCases) {
        const std::string line = std::string("ERROR_RES: [") + c.resource + "] [" + c.stage + "] " + c.message +
                                 ", py stack:\n: Recent Traceback:  File \"" + root.path() +
                                 "/bin/../Data/main.py\", line " + std::to_string(scriptLineOf(script, c.call)) +
                                 ", in Start\n    " + c.call + "\n engine/2d/CCFontFreeType " + c.function + "\n";
        EXPECT_EQ(occurrencesOf(result.stderrText, line), 1u) << line << "\nin\n" << result.stderrText;
        EXPECT_EQ(occurrencesOf(result.stderrText, std::string("[") + c.resource + "]"), 1u) << result.stderrText;
    }
}

}  // namespace
}  // namespace apptest
