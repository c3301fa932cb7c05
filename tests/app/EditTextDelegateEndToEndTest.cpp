// What a CEditText's delegate hears in the real program as xdotool types into it: a backspace
// names the character it removes and where, and a field at its limit offers no more characters
// (no OnEditInsert, no OnEditChanged) while the keys keep coming.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"
#include "tests/app/SpareKeys.h"

namespace apptest {
namespace {

// The typing starts from OnEditAttach, so no key is sent before the field is listening, and it
// runs in a process of its own so that the frames go on. xdotool waits for the window and its
// focus before the first key. The keep list holds on to the scene, the field and the delegate
// after Start returns.
const char* const kLimitGame = R"(
import C_object as C

done = False
keep = []

class Delegate(object):
    def OnEditAttach(self, edit):
        # é on a key of its own first: xdotool's own binding of it may be gone when a slow frame reads it.
        subprocess.Popen('python3 ../spare_keys.py "$DISPLAY" \u00e9 && xdotool search --sync --name "^zqGame$" '
                         'windowfocus --sync %1 key --delay 30 a space b space eacute BackSpace 1 2 3 4 5 6 7 Return',
                         shell=True)
    def OnEditInsert(self, edit, text, at, count):
        event('insert %s %d %d' % (ascii(text), at, count))
    def OnEditRemove(self, edit, text, at, count):
        event('remove %s %d %d' % (ascii(text), at, count))
    def OnEditChanged(self, edit):
        event('changed %s' % ascii(edit.GetString()))
    def OnEditReturn(self, edit):
        global done
        event('return %s' % ascii(edit.GetString()))
        done = True

def Start():
    scene = C.CScene()
    edit = C.CEditText('', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20, 2000, 2000)
    edit.SetLimit(8)
    delegate = Delegate()
    edit.SetDelegate(delegate)
    scene.AddChild(edit)
    keep.extend([scene, edit, delegate])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

Loop = clicking_loop(120, 90, lambda: done)
)";

TEST(EditTextDelegateEndToEnd, ABackspaceNamesWhatItRemovesAndAFullFieldOffersNoMore) {
    // A machine without Xvfb skips the test instead of failing it.
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    // The script reaches this helper as ../spare_keys.py, because the program runs in the game
    // root's bin folder.
    std::ofstream(root.path() + "/spare_keys.py") << kBindSpareKeys;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kClickHelper + kLimitGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The position is the index of the character, before insertion or removal. "a b " fills 0 to
    // 3, so \xe9 goes in at 4 and is removed from 4 as one character, and the digits 1 to 4 then
    // bring the text to the limit of 8. ascii() writes \xe9 as an escape, hence the doubled
    // backslash.
    const std::vector<std::string> expected = {
        "insert 'a' 0 1",    "changed 'a'",
        "insert ' ' 1 1",    "changed 'a '",
        "insert 'b' 2 1",    "changed 'a b'",
        "insert ' ' 3 1",    "changed 'a b '",
        "insert '\\xe9' 4 1", "changed 'a b \\xe9'",
        "remove '\\xe9' 4 1", "changed 'a b '",
        "insert '1' 4 1",    "changed 'a b 1'",
        "insert '2' 5 1",    "changed 'a b 12'",
        "insert '3' 6 1",    "changed 'a b 123'",
        "insert '4' 7 1",    "changed 'a b 1234'",
        // 5, 6 and 7 find the field full.
        "return 'a b 1234'",
    };
    // Comparing the whole list also proves that 5, 6 and 7 caused no event, while Return still got
    // through.
    EXPECT_EQ(root.events(), expected) << result.engineLog;
}

}  // namespace
}  // namespace apptest
