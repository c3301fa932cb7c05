// The guide's labels and chat window, run as they stand on the page: the table of label kinds
// (which draw a character their font lacks; all draw one past U+FFFF as one character, not as two
// boxes), CLabelTTF's align values read
// from the frame, a wrapped label's height, and the chat window's line ended and edited by
// OnKeyEvent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

// The table's rows: each kind's widths of the texts the page compares, with DejaVu Sans at 24.
struct KindCase {
    const char* make;  // a lambda of the text
    bool ownGlyphsOnly;
    bool pastTheFirstPlaneAsBoxes;
    const char* chinese;  // the width of a中b the page gives
    const char* emoji;    // and of a😀b
};

const KindCase kKinds[] = {
    {"lambda t: C.CLabel.CreateWithTTF(t, DEJAVU, 24)", true, false, "44.0", "55.0"},
    {"lambda t: C.CLabelFreeType.CreateWithFreeType(t, DEJAVU, 24)", false, false, "54.0", "55.0"},
    {"lambda t: C.CLabelTTF(t, DEJAVU, 24)", false, false, "54.0", "55.0"},
    {"lambda t: C.CLabelTTF(t, 'DejaVu Sans', 24)", false, false, "54.0", "55.0"},
};

TEST_F(DocsExamples, TheLabelKindsTableSaysWhichDrawOtherFontsAndCharactersPastTheFirstPlane) {
    std::string script = "import C_object as C\nDEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
                         "def Start():\n    C.CDisplayLinkDirector.GetInstance().RunWithScene(C.CScene())\n";
    for (const KindCase& c : kKinds)
        script += std::string("    make = ") + c.make +
                  "\n    w = dict((t, make(t).GetContentSize()[0]) for t in ('a\u4e2db', 'a\\ue000b', "
                  "'a\\ue000\\ue000b', 'a\U0001F600b', 'a\u263ab'))\n"
                  "    event('%r %r %d %d %r' % (w['a\u4e2db'], w['a\U0001F600b'], w['a\u4e2db'] == w['a\\ue000b'], "
                  "w['a\U0001F600b'] == w['a\\ue000\\ue000b'], w['a\u263ab']))\n";
    script += "def Loop(seconds):\n    return 1\n";
    std::vector<std::string> expected;
    for (const KindCase& c : kKinds)
        expected.push_back(std::string(c.chinese) + " " + c.emoji + " " + (c.ownGlyphsOnly ? "1" : "0") + " " +
                           (c.pastTheFirstPlaneAsBoxes ? "1" : "0") + " 55.0");
    EXPECT_EQ(run(script), expected);
}

// Each box's white ink lies in its third across and its third down that align names.
TEST_F(DocsExamples, CLabelTTFsAlignValuesPlaceTheTextInItsBox) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import aligned
frames = 0
def Start():
    aligned.Start()
def Loop(seconds):
    global frames
    frames += 1
    if frames < 5:
        return 0
    colour = window_colours()
    for index, box in enumerate(aligned.boxes):
        x0, y0 = (int(v) for v in box.GetPos())
        ink = [(x, y) for y in range(y0, y0 + 160) for x in range(x0, x0 + 280) if colour(x, y) == 'ffffff']
        if not ink:
            event('box %d empty' % index)
            continue
        across = (min(x for x, y in ink) + max(x for x, y in ink)) / 2.0 - x0
        up = (min(y for x, y in ink) + max(y for x, y in ink)) / 2.0 - y0
        event('box %d %s %s' % (index, ('left', 'centre', 'right')[int(across * 3 // 280)],
                                ('bottom', 'middle', 'top')[int(up * 3 // 160)]))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"box 0 left top", "box 1 centre top", "box 2 right top",
                                                "box 3 left middle", "box 4 centre middle", "box 5 right middle",
                                                "box 6 left bottom", "box 7 centre bottom", "box 8 right bottom"}));
}

TEST_F(DocsExamples, ALabelOfHeightZeroGrowsWithItsWrappedLines) {
    const std::vector<std::string> events =
        run(std::string(kPrintedLines) + "import wrapped\ndef Start():\n    wrapped.Start()\ndef Loop(s):\n    return 1\n");
    EXPECT_EQ(events, (std::vector<std::string>{"(100.0, 92.0)", "(100.0, 23.0)"}));
}

// The chat example: typed into the chat window (found by the title the example gave it), the
// line is edited by Backspace and ended by Enter, neither of which reaches OnChar.
TEST_F(DocsExamples, TheChatWindowsLineIsEndedAndEditedThroughOnKeyEvent) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import subprocess
import chatwnd
frames = 0
def Start():
    chatwnd.Start()
def Loop(seconds):
    global frames
    frames += 1
    if frames == 5:
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^Table 3$', 'windowfocus', '--sync', '%1',
                          'key', '--delay', '60', 'h', 'i', 'BackSpace', 'o', 'Return'])
    return 1 if len(printed.lines) >= 2 or frames > 900 else 0
)",
                                                {{"DISPLAY", server.display()}});
    EXPECT_EQ(events, (std::vector<std::string>{"1", "said 'ho'"}));
}

}  // namespace
}  // namespace apptest
