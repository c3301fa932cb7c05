// Mistakes a game's author makes in an animation set, loaded by the real program: each one
// logs one line naming the file, the line and the word when the set is read (not as it plays),
// and what the set answers stays what the reader makes of the file.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// A sprite whose state Walk moves and turns it; the line numbers are those of the file.
const std::string kSet =
    "Version 0.4\n"        // 1
    "Name hero\n"          // 2
    "Rect 0 0 32 32 16 16\n"
    "RC 1 1\n"             // 4
    "C 0 0 0\n"
    "S Walk\n"             // 6
    "\n"
    "AnimType 1\n"         // 8
    "State body\n"
    "Sheets\n"             // 10
    "Args red.png\n"
    "Blend 0\n"            // 12
    "Visible 1\n"
    "Pos 0 0\n"            // 14
    "Scale 1 1\n"
    "Rot 0\n"              // 16
    "Opacity 255\n"
    "Size 0 0\n"           // 18
    "Anchor 0.5 0.5\n"
    "Z 0\n"                // 20
    "AnimAction\n"
    "\tState Walk\n"       // 22
    "\t\tSequence\n"
    "\t\t\tMoveBy 1 10 0\n"  // 24
    "\t\t\tRotateTo 1 90\n"
    "End\n";               // 26

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

const std::string kRootKeys = "a root key (RootPos, RootScale, RootRotation, RootSize, RootAnchorPoint, "
                              "PolygonEdgeBox) or the empty line that ends the header";

struct Case {
    const char* file;
    std::string text;
    std::vector<std::string> lines;  // after "<file>, "
    const char* states;              // GetAllStates()
};

std::vector<Case> cases() {
    return {
        {"clean.ani", kSet, {}, "['Walk']"},
        {"block.ani", replaced(kSet, "AnimType 1", "AnimTyp 1"), {"line 8: found 'AnimTyp', expected AnimType"},
         "['Walk']"},
        {"action.ani", replaced(kSet, "RotateTo 1 90", "RotateToo 1 90"),
         {"line 25: found 'RotateToo', expected an action keyword"}, "['Walk']"},
        {"header.ani", replaced(kSet, "S Walk", "S Wlak"),
         {"line 6: found state 'Wlak', expected a state that a block's State line defines (Walk)"},
         "['Wlak', 'Walk']"},
        {"root.ani", replaced(kSet, "S Walk\n", "S Walk\nRootPoz 5 5\n"),
         {"line 7: found 'RootPoz', expected " + kRootKeys}, "['Walk']"},
        {"attribute.ani", replaced(kSet, "Z 0\n", "Z 0\nAnimExColour 255 0 0\n"),
         {"line 21: found 'AnimExColour', expected an attribute (AnimExColor, AnimPosType, AnimStencilArgs, "
          "AnimEff3DInit, AnimBlendFunc, AnimBlendEquation, AnimPyExtend) or AnimAction"},
         "['Walk']"},
        {"rows.ani", replaced(kSet, "RC 1 1", "RC 1 l"), {"line 4: found 'l', expected an integer"}, "['Walk']"},
        {"rect.ani", replaced(kSet, "Rect 0 0 32 32 16 16", "Rect 0 0 32 32"), {"line 3: found 4 numbers, expected 6"},
         "['Walk']"},
        // Without the empty line the blocks are read as root lines: only the first is reported.
        {"gap.ani", replaced(kSet, "S Walk\n\n", "S Walk\n"),
         {"line 7: found 'AnimType', expected the empty line that ends the header before it"}, "['Walk']"},
        // A second empty line ends the blocks.
        {"twogaps.ani", replaced(kSet, "S Walk\n\n", "S Walk\n\n\n"),
         {"line 8: found an empty line, expected AnimType: no block after it is read"}, "['Walk']"},
        // The state's action is none, so the state is not kept either.
        {"sequence.ani", replaced(kSet, "\t\t\tMoveBy 1 10 0\n\t\t\tRotateTo 1 90\n", ""),
         {"line 23: found 'Sequence' with no line under it, expected action lines indented below it",
          "line 6: found state 'Walk', expected a state that a block's State line defines (none does)"},
         "['Walk']"},
        // A nested set's state named in an action line of its block.
        {"outer.ani",
         replaced(replaced(replaced(kSet, "AnimType 1", "AnimType 8"), "Args red.png", "Args clean.ani"),
                  "RotateTo 1 90", "AnimSet 1 Wlak"),
         {"line 25: found state 'Wlak', expected a state of clean.ani (Walk)"}, "['Walk']"},
    };
}

// Loads every file of FILES twice (the second load reads the cached text and reports again)
// into a running scene, and tells what the second load answers.
const std::string kLoadEachTwice = R"(
import C_object as C
import C_publicEx as P
keep = []
frames = 0

def load_each_twice():
    scene = C.CScene()
    for name in FILES:
        for load in range(2):
            s = P.CAnimSet()
            loaded = s.InitWithFile(name)
            scene.AddChild(s)
            keep.append(s)
        event('%s %d %s' % (name, loaded, s.GetAllStates()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
)";

// Plays the clean set's states by name, the missing Run again every late frame, then ends.
const std::string kGame = kLoadEachTwice + R"(
def Start():
    load_each_twice()
    hero = keep[0]
    hero.SetAnim('Walk', True)
    hero.SetAnim('Run')
    hero.AddAnim('Rnu')
    hero.PlayAnimByState('Walk')
    hero.PlayAnimByState('Jump', True)

def Loop(seconds):
    global frames
    frames += 1
    if frames < 90:
        if frames > 80:
            keep[0].SetAnim('Run')
        keep[0].StepAnim(0.05)
        return 0
    return 1
)";

TEST(AnimSetMistakesEndToEnd, EachMistakeLogsOneLineNamingTheFileTheLineAndTheWord) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources/";
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red PNG32:'" + resources + "red.png'").c_str()), 0);
    std::string files = "FILES = [";
    std::vector<std::string> events;
    for (const Case& c : cases()) {
        std::ofstream(resources + c.file, std::ios::binary) << c.text;
        files += std::string("'") + c.file + "', ";
        events.push_back(std::string(c.file) + " 1 " + c.states);
    }
    root.writeGame(files + "]\n" + kGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), events) << result.output;
    // Each line is followed by the stack of the script's call that loaded the file or asked for
    // the state; no script raised, so those are the only stacks.
    std::size_t mistakes = 0;
    for (const Case& c : cases()) {
        // Every line twice: once per load of the file.
        std::vector<std::string> expected;
        for (int load = 0; load < 2; ++load)
            for (const std::string& line : c.lines) expected.push_back(std::string(c.file) + ", " + line + ", py stack:");
        if (std::string(c.file) == "clean.ani")
            expected = {
                "clean.ani, SetAnim: found state 'Run', expected a state of clean.ani (Walk), py stack:",
                "clean.ani, AddAnim: found state 'Rnu', expected a state of clean.ani (Walk), py stack:",
                "clean.ani, PlayAnimByState: found state 'Jump', expected a state of clean.ani (Walk), py stack:",
            };
        EXPECT_EQ(linesContaining(result.output, std::string(c.file) + ", "), expected) << c.file;
        mistakes += expected.size();
    }
    EXPECT_EQ(linesContaining(result.output, ": Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line ")
                  .size(),
              mistakes)
        << result.output;
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), mistakes) << result.output;
}

const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict><key>enemy_idle</key><dict><key>frame</key><string>{{0,0},{16,16}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>enemy.png</string>
<key>size</key><string>{16,16}</string></dict>
</dict></plist>
)";

// Each set's state is played on both loads, a few times over.
const std::string kSheetGame = kLoadEachTwice + R"(
def Start():
    load_each_twice()

def Loop(seconds):
    global frames
    frames += 1
    if frames % 10 == 1:
        for s in keep:
            s.SetAnim('Hurt')
    return 1 if frames == 40 else 0
)";

TEST(AnimSetMistakesEndToEnd, AFrameNoSheetHasIsNamedWithTheSetsLineOncePerLoad) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources/";
    ASSERT_EQ(std::system(("convert -size 16x16 xc:red PNG32:'" + resources + "enemy.png'").c_str()), 0);
    std::ofstream(resources + "enemy.plist", std::ios::binary) << kSheet;
    // The set on the sheet: the block's picture (line 11) and the Picture action of line 24
    // name frames; enemy_hurt is none of the sheet's frames and no file.
    const std::string set = replaced(
        replaced(replaced(replaced(kSet, "S Walk", "S Hurt"), "Sheets\n", "Sheets enemy.plist\n"), "Args red.png",
                 "Args enemy_idle"),
        "\tState Walk\n\t\tSequence\n\t\t\tMoveBy 1 10 0\n\t\t\tRotateTo 1 90\n",
        "\tState Hurt\n\t\tSequence\n\t\t\tPicture enemy_hurt\n\t\t\tDelayTime 0.1\n\t\t\tPicture enemy_idle\n");
    std::ofstream(resources + "enemy.ani", std::ios::binary) << set;
    std::ofstream(resources + "body.ani", std::ios::binary) << replaced(set, "Args enemy_idle", "Args enemy_hrut");
    root.writeGame("FILES = ['enemy.ani', 'body.ani']\n" + kSheetGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"enemy.ani 1 ['Hurt']", "body.ani 1 ['Hurt']"}))
        << result.output;
    const std::string hurt = "line 24: found frame 'enemy_hurt', expected a frame of enemy.plist or an image file, py stack:";
    EXPECT_EQ(linesContaining(result.output, "enemy.ani, "),
              (std::vector<std::string>{"enemy.ani, " + hurt, "enemy.ani, " + hurt}));
    std::vector<std::string> body;
    for (int load = 0; load < 2; ++load) {
        body.push_back("body.ani, line 11: found frame 'enemy_hrut', expected a frame of enemy.plist or an image file, "
                       "py stack:");
        body.push_back("body.ani, " + hurt);
    }
    EXPECT_EQ(linesContaining(result.output, "body.ani, "), body);
    // Not the texture cache, which took the frame's name for a file.
    EXPECT_EQ(linesContaining(result.output, "addImageEX").size(), 0u) << result.output;
    // Each line's own stack, of the load_each_twice call that read the set.
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 6u) << result.output;
    EXPECT_EQ(linesContaining(result.output, ", in load_each_twice").size(), 6u) << result.output;
}

}  // namespace
}  // namespace apptest
