// Text calls a script gets wrong, in the real program: C_sys.GetTextSize with a font the game does
// not have, and a CLabelTTF whose align places the text nowhere, each print one line on the error
// output naming what was wrong and the script line that asked.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

struct MistakeCase {
    const char* call;     // a statement of Start
    const char* answer;   // what the event line shows of `answer`
    const char* message;  // the error line before its script stack
};

const MistakeCase kCases[] = {
    {"answer = C_sys.GetTextSize('abc', 'no_such_font.ttf', 20)", "(0.0, 0.0)",
     "ERROR: getSizeWithText: font not found:no_such_font.ttf"},
    {"answer = C.CLabelTTF('hello', 'Arial', 20, 200, 100, 48).GetContentSize()", "None",
     "ERROR:CLabelTTF: align 48 is not taken: a horizontal 0 (left), 1 (centre) or 2 (right) plus a vertical 0 "
     "(top), 16 (middle) or 32 (bottom)"},
    {"answer = C.CLabelTTF('hello', 'Arial', 20, 200, 100, -1).GetContentSize()", "None",
     "ERROR:CLabelTTF: align -1 is not taken: a horizontal 0 (left), 1 (centre) or 2 (right) plus a vertical 0 "
     "(top), 16 (middle) or 32 (bottom)"},
};

TEST(LabelMistakesEndToEnd, AMissingMeasuringFontAndAnAlignOutOfRangeNameTheScriptLine) {
    GameRoot root;
    std::string script = std::string("import init\n") + kEventHelper + "import C_object as C\nimport C_sys\ndef Start():\n";
    for (const MistakeCase& c : kCases) script += std::string("    ") + c.call + "\n    event(repr(answer))\n";
    // The align values taken draw: the widest of bottom-right is laid out like any other.
    script += "    event(repr(C.CLabelTTF('hello', 'Arial', 20, 200, 100, 34).GetContentSize()))\n";
    script += "def Loop(seconds):\n    return 1\n";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    std::vector<std::string> answers;
    for (const MistakeCase& c : kCases) answers.push_back(c.answer);
    answers.push_back("(200.0, 100.0)");
    EXPECT_EQ(root.events(), answers) << result.stderrText;
    for (const MistakeCase& c : kCases) {
        const std::string line = std::string(c.message) + ", py stack:\n: Recent Traceback:  File \"" + root.path() +
                                 "/bin/../Data/main.py\", line " + std::to_string(scriptLineOf(script, c.call)) +
                                 ", in Start\n    " + c.call + "\n";
        EXPECT_EQ(occurrencesOf(result.stderrText, line), 1u) << line << "\nin\n" << result.stderrText;
    }
}

}  // namespace
}  // namespace apptest
