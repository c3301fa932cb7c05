// The guide's hand-written files read by the program as the page shows them: a mod extension
// file dressing a model with sparks, a bitmap font and a character map, colour tables, an XML file
// a script walks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

// The temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before a game run reads it. An existing file of that name is replaced, and a file that can't be
// opened goes unreported here.
void writeResource(GameRoot& root, const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(root.path()) / "Resources" / name, std::ios::binary) << text;
}

// Warm pixels above the crate, looked for until three seconds of running time have passed.
std::string watchAbove(const std::string& module) {
    // The name is pasted into the script twice, so it must be an importable module with a Start()
    // of its own. The grid takes every fourth point, 31 across by 30 up. A run that times out
    // reports the distinct colours it saw, so "only ['000000']" means that last look found nothing
    // but black.
    return std::string(kPrintedLines) + kWindowColours + "import " + module + R"(
def Start():
    )" + module + R"(.Start()
def warm(colour):
    r, g, b = int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16)
    return r >= 100 and r >= g >= b
def Loop(seconds):
    colour = window_colours()
    seen = [colour(x, y) for x in range(420, 541, 4) for y in range(320, 440, 4)]
    if any(warm(c) for c in seen):
        event('warm sparks above the crate')
        return 1
    if seconds > 3:
        event('only %s' % sorted(set(seen)))
        return 1
    return 0
)";
}

TEST_F(DocsExamples, AModExtensionFilePutsItsSparksOnTheModel) {
    EXPECT_EQ(run(watchAbove("crate")),
              (std::vector<std::string>{"True", "1 1", "warm sparks above the crate"}))
        << output << engineLog;

    std::string bare = examples.at("Data/crate.py");
    // These lines go together: the print reads sparks, so keeping it without the assignment would
    // raise a NameError.
    for (const char* line : {"    dressing.Apply(", "    sparks = ", "    print(len(sparks)"}) bare = withoutLine(bare, line);
    root.writeScript("crate.py", bare);
    // The control run: with the dressing gone the same region stays black, so the warm pixels
    // above came from the sparks and not from the crate itself.
    EXPECT_EQ(runAgain(watchAbove("crate"), {}), (std::vector<std::string>{"True", "only ['000000']"}));
}

// A plain mod file (no extension) read without an effect folder: its sparks are found too.
TEST_F(DocsExamples, AModFilesEffectsAreFoundWithoutAnEffectFolder) {
    writeResource(root, "sparks.mod", "7 1 Hx9ni 1 DgQMAF 1 spark.gfx 0 0.5 0 10 0 0 0\n");
    // The crate stands at the same place and scale as in check.py below, which keeps watchAbove's
    // region above it. This script prints nothing, so the watch's verdict is the only event
    // expected.
    root.writeScript("applied.py", R"(import C_object as C

scene = C.CScene()
crate = C.CSprite3D("cube.obj")


def Start():
    crate.SetScale(100)
    crate.SetPos(480, 240, 0)
    crate.ApplyMod("sparks.mod")
    scene.AddChild(crate)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
)");
    EXPECT_EQ(run(watchAbove("applied")), std::vector<std::string>{"warm sparks above the crate"}) << output;
}

TEST_F(DocsExamples, AModExtensionFilesTextureShiftGivesTheFiguresBodyTheGreenRow) {
    // The returned objects go into kept so that Python holds a reference to them while the frames
    // run. Colours are read on the fifth Loop call, at the same two heights on the plain figure
    // and on the worn one.
    const std::string game = std::string(kPrintedLines) + kWindowColours + R"(
exec(open('../make_skin.py').read())
import C_object as C
import figure
import wear
scene = C.CScene()
kept = []
frames = 0
def Start():
    kept.extend([figure.show(scene, 150), wear.Start(scene)])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global frames
    frames += 1
    if frames < 5:
        return 0
    colour = window_colours()
    event('plain %s %s worn %s %s' % (colour(150, 250), colour(150, 350), colour(450, 250), colour(450, 350)))
    return 1
)";
    // The worn figure shows the plain one's two colours exchanged, 0000ff over 00ff00 against
    // 00ff00 over 0000ff, so a shift that moved only one of the rows would fail.
    EXPECT_EQ(run(game), (std::vector<std::string>{"True ['figure']", "plain 0000ff 00ff00 worn 00ff00 00ff00"}))
        << output;
}

// Each file's answer to InitWithFile and the list after Apply, then whether sparks show.
TEST_F(DocsExamples, ModExtensionFilesOfEachFormAnswerAsThePageSays) {
    // The first event must stay the line check.py prints, because the loop below compares it with
    // "False 0" to decide which log lines to expect.
    struct Case {
        const char* text;
        std::vector<std::string> events;
    };
    const std::string mex = examples.at("Resources/crate.mex");
    // The list is empty in all three cases, and the last two both print "True 0", so only the
    // watch tells playing sparks from none.
    const Case cases[] = {
        // A gfx file's name is no version.
        {"spark.gfx\n", {"False 0", "only ['000000']"}},
        // Started before Apply: playing, and not listed.
        {"8 0 1 Hx9ni 1 DgQMAF 1 spark.gfx 0 0.5 0 10 0 0 0 -1 0 0\n", {"True 0", "warm sparks above the crate"}},
        // A bone the cube lacks.
        {"8 0 1 Hx9ni 1 H2GAC 1 spark.gfx Bip01\n0 0.5 0 10 0 0 0 0 0 0\n", {"True 0", "only ['000000']"}},
    };
    // Apply is called whatever InitWithFile answered, so the refused file also shows that applying
    // after a failed load lists nothing.
    const std::string check = R"(import C_object as C
import C_publicEx

scene = C.CScene()
crate = C.CSprite3D("cube.obj")
dressing = C_publicEx.CModEx()


def Start():
    crate.SetScale(100)
    crate.SetPos(480, 240, 0)
    scene.AddChild(crate)
    loaded = dressing.InitWithFile("crate.mex")
    dressing.Apply(crate)
    print(loaded, len(dressing.GetEffect3DList()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
)";
    root.writeScript("check.py", check);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeResource(root, "crate.mex", c.text);
        EXPECT_EQ(runAgain(watchAbove("check"), {}), c.events);
        const bool refused = c.events.front() == "False 0";
        // Compared with refused rather than simply expected, so the message must appear for the
        // refused file and be absent for the accepted ones.
        EXPECT_EQ(output.find("ERROR_RES: [crate.mex] [Parsing] load file failed") != std::string::npos, refused)
            << output;
        EXPECT_EQ(output.find("CModEx init failed!: crate.mex, py stack:") != std::string::npos, refused) << output;
    }
    // Puts the page's text back for whatever uses this root next. The checks in the loop are
    // EXPECTs, since a failing ASSERT would return before this line.
    writeResource(root, "crate.mex", mex);
}

// The colour ('r', 'y' or '.') at the page's points, a frame after the labels show.
const char* const kDigitsAt = R"(
    colour = window_colours()
    def kind(x, y):
        c = colour(x, y)
        return 'y' if c == 'fadc3c' else 'r' if c == 'dc2828' else '.' if c == '000000' else c
    for row, points in (('score', [(78, 404), (88, 404), (100, 404), (100, 392), (116, 404), (122, 404),
                                   (78, 386), (78, 418), (100, 414)]),
                        ('cells', [(104, 204), (128, 204), (128, 212), (136, 204), (150, 220), (180, 220),
                                   (200, 228), (200, 220), (224, 228), (230, 204)])):
        event('%s %s' % (row, ''.join(kind(x, y) for x, y in points)))
)";

TEST_F(DocsExamples, BitmapFontAndCharacterMapLabelsDrawTheirCellsWhereThePageSays) {
    // One letter per point, in the order kDigitsAt lists them: in "r.y.r..r." the third letter is
    // (100, 404), yellow. A colour outside the three known ones appears as its six hex digits.
    EXPECT_EQ(run(std::string(kPrintedLines) + kWindowColours + checkAtFrame("digits", 5, kDigitsAt)),
              (std::vector<std::string>{"(48.0, 40.0) (128.0, 32.0)", "score r.y.r..r.", "cells ryryr.yrr."}))
        << output;

    // A character the font lacks takes no room: the same picture.
    std::string lacking = examples.at("Data/digits.py");
    // The 5 counts the quotes around 101. If the page's script no longer holds that text, replace
    // throws instead of letting the unchanged script pass.
    lacking.replace(lacking.find("\"101\""), 5, "\"1021\"");
    root.writeScript("digits.py", lacking);
    EXPECT_EQ(runAgain(std::string(kPrintedLines) + kWindowColours + checkAtFrame("digits", 5, kDigitsAt), {}),
              (std::vector<std::string>{"(48.0, 40.0) (128.0, 32.0)", "score r.y.r..r.", "cells ryryr.yrr."}))
        << output;
}

// The line of the page's script that holds the text, counted from 1.
int lineOf(const std::string& script, const std::string& text) {
    const std::size_t at = script.find(text);
    return at == std::string::npos ? 0 : 1 + int(std::count(script.begin(), script.begin() + long(at), '\n'));
}

TEST_F(DocsExamples, ColourTablesRecolourTheSpritesAsThePageSays) {
    // Here x only labels the event; the numbers in ys are horizontal positions, all read at height
    // 320. The line "300 ..." therefore holds the colours at 276, 292, 308 and 324.
    const std::string game = std::string(kPrintedLines) + kWindowColours +
                             "exec(open('../make_mask.py').read())\n" + checkAtFrame("team", 5, R"(
    colour = window_colours()
    for x, ys in ((100, (76, 100)), (200, (176,)), (300, (276, 292, 308, 324)), (400, (376,)), (500, (476,)),
                  (600, (576,))):
        event('%d %s' % (x, ' '.join(colour(at, 320) for at in ys)))
    event('middle %s' % colour(100, 300))
)");
    EXPECT_EQ(run(game), (std::vector<std::string>{"1", "ShaderSprite::SetSimplePal_PyTuple_Check: found 8 of 9 integers",
                                                   "1", "1", "100 0028dc 0028dc", "200 6e1414",
                                                   "300 0028dc 000028 dc2828 dc2828", "400 0028dc", "500 dc2828",
                                                   "600 dc2828", "middle 00dcfa"}))
        << output;
    const std::string script = examples.at("Data/team.py");
    for (const auto& [line, call] : {std::pair<std::string, std::string>{"<class 'Exception'>: ShaderSprite::SetSimplePal_PyTuple_Check: found 8 of 9 integers", "add(500)"},
                                     {"ERROR: actName:p2 not exist! you may not LoadPalProject first!, py stack:", "add(600)"}}) {
        const std::size_t at = output.find(line);
        // An ASSERT, because substr below would throw if the message were missing.
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        EXPECT_NE(output.substr(at, 600).find("Data/team.py\", line " + std::to_string(lineOf(script, call)) + ","),
                  std::string::npos)
            << line << "\n" << output.substr(at, 600);
    }
}

TEST_F(DocsExamples, AnXmlFileIsWalkedAsThePagePrintsAndABrokenOneNamesItsLineAndTheScriptLine) {
    std::string broken = examples.at("Resources/tower.xml");
    const std::string closed = "<bell name=\"tenor\" weight=\"1200\">the deepest</bell>";
    // The tenor bell loses its text and its closing tag, so the element is left open.
    broken.replace(broken.find(closed), closed.size(), "<bell name=\"tenor\">");
    // Whatever precedes the root element is dropped, so line numbers in this file count from
    // <tower.
    writeResource(root, "broken.xml", broken.substr(broken.find("<tower")));
    const std::string game = std::string(kPrintedLines) + "import tower\ndef Start():\n    tower.Start()\ndef Loop(s):\n    return 1\n";
    EXPECT_EQ(run(game), pageLines(examples.at("tower.out")));
    const std::vector<std::string> shown = pageLines(examples.at("tower.err"));
    ASSERT_EQ(shown.size(), 2u);
    const std::size_t parse = output.find(shown[0] + "\n" + shown[1] + "\n");
    ASSERT_NE(parse, std::string::npos) << output;
    // Searching from parse ties the traceback to this message. The 14 is written out, so it must
    // change when lines are added or removed above that call in the page's script.
    EXPECT_NE(output.find("Data/tower.py\", line 14, in Start", parse), std::string::npos) << output;

    std::filesystem::remove(std::filesystem::path(root.path()) / "Resources" / "broken.xml");
    // With the file gone the script prints the same lines as with the broken one; only the logged
    // message differs.
    EXPECT_EQ(runAgain(game, {}), pageLines(examples.at("tower.out")));
    EXPECT_NE(output.find("XmlDocument: cannot read broken.xml\nERROR:XmlDocument_LoadFile:broken.xml failed!, py stack:\n"),
              std::string::npos)
        << output;
}

}  // namespace
}  // namespace apptest
