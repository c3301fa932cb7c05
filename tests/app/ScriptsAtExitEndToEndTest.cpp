// Script code the interpreter runs as it finishes, after main.Loop ended the game (atexit
// handlers, finalizers), may still call engine objects: the calls answer, and the program
// ends with exit code 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(ScriptsAtExitEndToEnd, AnAtexitHandlerRunsAnActionOnAKeptNode) {
    GameRoot root;
    root.writeGame(R"(
import atexit
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
keep = {}
def atEnd():
    node = keep['node']
    before = node.GetActionsCount()
    # The engine side of the action is wrapped anew as the interpreter finishes.
    node.RunAction(C.CMoveBy(1.0, 10, 0))
    event('at exit %d %d' % (before, node.GetActionsCount()))
atexit.register(atEnd)
def Start():
    director.RunWithScene(scene)
    keep['node'] = C.CSprite()
    scene.AddChild(keep['node'])
frames = 0
def Loop(time):
    global frames
    frames += 1
    return 1 if frames >= 3 else 0
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"at exit 0 1"})) << result.output;
}

}  // namespace
}  // namespace apptest
