// The real program on an X server of its own: xdotool presses keys in the window, and the typed
// characters and Enter reach an attached CTextFieldTTF through the window's input method.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

// Start shows the scene and attaches the field. On frame 10 Loop starts xdotool with Popen, which
// does not wait, so frames keep running while the keys arrive. The newline sets done, which ends
// the run. If it never comes, frame 901 ends it instead, and the missing events fail the test.
const char* const kTypingGame = R"(
import subprocess
import C_object as C

frames = 0
done = False
keep = []

class Delegate(object):
    def OnInsertText(self, field, text, length):
        global done
        event('insert %s %d' % (ascii(text), length))
        if text == '\n':
            event('typed %s count %d' % (ascii(field.GetString()), field.GetCharCount()))
            done = True

def Start():
    scene = C.CScene()
    field = C.CTextFieldTTF('name', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20)
    delegate = Delegate()
    field.SetDelegate(delegate)
    field.SetPos(100, 100)
    scene.AddChild(field)
    keep.extend([scene, field, delegate])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    event('attached %d' % field.AttachWithIME())

def Loop(time):
    global frames
    frames += 1
    if frames == 10:
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                          'key', '--delay', '30', 'h', 'i', 'Return'])
    return 1 if done or frames > 900 else 0
)";

TEST(TextFieldEndToEnd, TypedTextAndEnterReachTheAttachedField) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kTypingGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Events stand in call order: OnInsertText logs the insert before it looks at the newline, so
    // "insert '\\n' 1" precedes "typed". That last line shows GetString() returning two characters
    // more than GetCharCount() counts, \x08 and '|' after "hi". The script logs through ascii(),
    // so \\n and \\x08 are backslash texts here, not control characters.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"attached 1", "insert 'h' 1", "insert 'i' 1",
                                                       "insert '\\n' 1", "typed 'hi\\x08|' count 2"}))
        << result.engineLog;
}

}  // namespace
}  // namespace apptest
