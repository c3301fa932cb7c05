// The chat window in the real program on an X server of its own: CChatWnd opens a second window
// beside the game window, its scene is drawn into the chat window (read back from the X window
// with ImageMagick), the script answers are those of one window, and xdotool's wheel and keys
// reach the listener.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

const char* const kChatGame = R"(
import subprocess
import C_object as C

frames = [0]
keep = []

def sh(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout.strip()

def geometry(name):
    wid = sh('xdotool', 'search', '--name', name).split('\n')[0]
    info = sh('xwininfo', '-id', wid)
    values = {}
    for line in info.split('\n'):
        line = line.strip()
        for key in ('Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'):
            if line.startswith(key + ':'):
                values[key] = int(line.split(':')[1])
    return wid, '%d,%d %dx%d' % (values.get('Absolute upper-left X', -1), values.get('Absolute upper-left Y', -1),
                                  values.get('Width', -1), values.get('Height', -1))

class Listener(object):
    def OnPosOrSizeChanged(self, side, width, height):
        event('placed %d %d %d' % (side, width, height))
    def OnMouseEvent(self, kind, button, x, y, direction, steps):
        if kind == 4:
            event('wheel %d %d %g %d' % (button, direction, steps, y))
    def OnKeyEvent(self, down, code):
        event('key %d %d' % (down, code))
    def OnChar(self, code):
        event('char %d' % code)

listener = Listener()

def Start():
    scene = C.CScene()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    chat = C.CChatWnd.CreateChatWnd(listener, 200)
    again = C.CChatWnd.CreateChatWnd(listener, 200)
    event('one wrapper %d' % (chat is again))
    red = C.CLayerColor(255, 0, 0, 255, 960, 640)
    chat.SetRoot(red)
    event('size %d %d' % chat.GetWidthAndHeight())
    keep.extend([scene, chat, red])

def Loop(time):
    frames[0] += 1
    chat = keep[1]
    if frames[0] == 20:
        event('game ' + geometry('^zqGame$')[1])
        wid, where = geometry('^游戏聊天窗口$')
        event('chat ' + where)
        pixel = sh('import', '-window', wid, '-crop', '1x1+10+300', '-depth', '8', 'txt:-')
        event('pixel ' + [word for word in pixel.split() if word.startswith('#')][-1])
        event('sampled %s' % (chat.GetWndPixelData(2),))
        event('none %s' % (chat.GetWndPixelData(0),))
        subprocess.run(['xdotool', 'mousemove', '--window', wid, '20', '20', 'click', '4', 'click', '4', 'click', '5',
                        'keydown', 'a', 'keyup', 'a'])
    return 1 if frames[0] > 40 else 0
)";

TEST(ChatWndEndToEnd, AChatWindowBesideTheGameShowsItsSceneAndHearsTheWheelAndKeys) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kChatGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    // The screen is 1024 wide, so the largest width is min(960, 1024 - 960) raised to 100.
    const std::vector<std::string> expected = {
        "placed 1 100 640",
        "placed 1 100 640",  // the second open places the window again
        "one wrapper 1",
        "size 100 640",
        "game 0,0 960x640",
        "chat 960,0 100x640",
        "pixel #FF0000",
        "sampled [255, 0, 0, 255, 0, 0]",
        "none None",
        "wheel 2 0 1 640",
        "wheel 2 0 1 640",
        "wheel 2 1 1 640",
        "key 1 -65",
        "char -97",
        "key 0 -65",
    };
    EXPECT_EQ(events, expected) << result.engineLog;
}

}  // namespace
}  // namespace apptest
