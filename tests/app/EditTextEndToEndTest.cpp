// The real program on an X server of its own: xdotool clicks a CEditText, which takes the focus
// at the next scheduler run, then types into it; the delegate hears each character and Enter,
// which is not inserted and hands the keys back to the game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

const char* const kEditGame = R"(
import C_object as C

done = False
keep = []

class Delegate(object):
    def OnEditAttach(self, edit):
        event('attach')
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                          'key', '--delay', '30', 'h', 'i', 'BackSpace', 'o', 'Return'])
    def OnEditInsert(self, edit, text, at, count):
        event('insert %s %d %d' % (ascii(text), at, count))
    def OnEditRemove(self, edit, text, at, count):
        event('remove %d %d' % (at, count))
    def OnEditDetach(self, edit, reason):
        event('detach %d' % reason)
    def OnEditReturn(self, edit):
        global done
        event('return %s focus %d' % (ascii(edit.GetString()), edit.GetFocus()))
        done = True

def Start():
    scene = C.CScene()
    edit = C.CEditText('', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20, 2000, 2000)
    delegate = Delegate()
    edit.SetDelegate(delegate)
    scene.AddChild(edit)
    keep.extend([scene, edit, delegate])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

Loop = clicking_loop(120, 90, lambda: done)
)";

TEST(EditTextEndToEnd, AClickFocusesTheEditAndTypedKeysReachItsDelegate) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kClickHelper + kEditGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"attach", "insert 'h' 0 1", "insert 'i' 1 1", "remove 1 1",
                                                       "insert 'o' 1 1", "detach 0", "return 'ho' focus 0"}))
        << result.engineLog;
}

}  // namespace
}  // namespace apptest
