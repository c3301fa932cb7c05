// The chat window's mouse and messages in the real program on an X server of its own: xdotool
// presses, drags and releases in the chat window; the chat scene's node gets one touch (id 0)
// that begins, moves and ends at points measured from the bottom of the chat window, and the
// listener hears the press, the moves with the held button and the release; the scripts'
// messages hide, show, report and move the window; the game window's moves carry it along, a
// size given by hand is placed again, and the pointer moving over it takes the focus from the
// game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

const char* const kChatInputGame = R"(
import subprocess, sys, types
import C_object as C

keep = []
focus = []
heard = []

def note(text):
    heard.append(text)
    event(text)
messages = types.ModuleType('windowsmessage')
messages.WndPos = lambda left, top: event('WndPos %d %d' % (left, top))
sys.modules['windowsmessage'] = messages

def sh(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout.strip()

def chat_id():
    return sh('xdotool', 'search', '--name', '^游戏聊天窗口$').split('\n')[0]

def game_id():
    return sh('xdotool', 'search', '--name', '^zqGame$').split('\n')[0]

def size():
    info = sh('xwininfo', '-id', chat_id())
    return 'x'.join(line.split(':')[1].strip() for line in info.split('\n') if line.strip().startswith(('Width', 'Height')))

def position():
    info = sh('xwininfo', '-id', chat_id())
    values = [line.split(':')[1].strip() for line in info.split('\n') if 'Absolute upper-left' in line]
    return ','.join(values) + (' shown' if 'IsViewable' in info else ' hidden')

class Panel(C.CNode):
    def OnTouchBegan(self, touch, event_):
        x, y = touch.GetLocation()
        note('touch began %d %d %d' % (touch.Index(), x, y))
        return 1
    def OnTouchMoved(self, touch, event_):
        x, y = touch.GetLocation()
        note('touch moved %d %d %d' % (touch.Index(), x, y))
    def OnTouchEnded(self, touch, event_):
        x, y = touch.GetLocation()
        note('touch ended %d %d %d' % (touch.Index(), x, y))

class Listener(object):
    def OnMouseEvent(self, kind, button, x, y, direction, steps):
        if kind != 4:
            note('mouse %d %d %d %d' % (kind, button, x, y))

def Start():
    scene = C.CScene()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    chat = C.CChatWnd.CreateChatWnd(Listener(), 200)
    chat.SetEventListner(keep_listener)
    panel = Panel()
    panel.SetTouchEnabled(1)  # before it enters the chat scene
    chat.SetRoot(panel)
    keep.extend([scene, chat, panel])

keep_listener = Listener()

def frames(count):
    for _ in range(count):
        yield

# The X server delivers the input and the windows' changes in its own time: a step after them
# waits, a frame at a time, until they have come (900 frames bound a wait for what never comes).
def until(done):
    for _ in range(900):
        if done():
            return
        yield

def steps():
    chat = keep[1]
    yield from frames(10)
    subprocess.run(['xdotool', 'mousemove', '--window', chat_id(), '30', '40', 'mousedown', '1',
                    'mousemove', '--window', chat_id(), '35', '45', 'mousedown', '3', 'mouseup', '3',
                    'mouseup', '1'])
    yield from until(lambda: 'mouse 2 0 35 595' in heard)
    event('mark')
    chat.PostMessage(0, 0, 0)
    yield from frames(2)
    event('after hide ' + position())
    chat.PostMessage(0, 1, (640 << 16) | 200)
    yield from frames(2)
    event('after show ' + position())
    chat.PostMessage(2, 500, 10)
    yield from frames(2)
    event('after move ' + position())
    chat.PostMessage(1, 0, 0)
    yield from frames(2)
    # The game window moves and the chat window follows; a chat window sized by hand is
    # placed again as high as the game window.
    chat.SetAutoSyncWhenMainWndMove(True)
    sh('xdotool', 'windowmove', game_id(), '20', '30')
    yield from until(lambda: 'mouse 3 0 15 625' in heard)
    event('after game move ' + position())
    sh('xdotool', 'windowsize', chat_id(), '60', '300')
    yield from until(lambda: size() == '60x640')
    event('after resize ' + size())
    # With the game focused, the pointer moving over the chat window gives it the focus.
    sh('xdotool', 'windowfocus', '--sync', game_id())
    focus.append(sh('xdotool', 'getwindowfocus') == game_id())
    sh('xdotool', 'mousemove', '--window', chat_id(), '10', '10')
    yield from until(lambda: 'mouse 3 0 10 630' in heard)
    event('focus was game %d now chat %d' % (focus[0], sh('xdotool', 'getwindowfocus') == chat_id()))
    yield from frames(2)

running = steps()

def Loop(time):
    try:
        next(running)
    except StopIteration:
        return 1
    return 0
)";

TEST(ChatWndInputEndToEnd, MouseDragsAndScriptMessagesReachTheChatWindow) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kChatInputGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    // The right button pressed while the left is held begins no second touch but is reported with
    // its own number; its release ends the touch; the move while held carries the held button.
    const std::vector<std::string> expected = {
        "mouse 3 0 30 600", "touch began 0 30 600", "mouse 1 0 30 600", "touch moved 0 35 595", "mouse 3 0 35 595",
        "mouse 1 1 35 595", "touch ended 0 35 595", "mouse 2 1 35 595", "mouse 2 0 35 595", "mark", "after hide 960,0 hidden", "after show 960,0 shown", "after move 500,10 shown",
        "WndPos 500 10",
        "mouse 3 0 15 625",  // the chat window arrives under the pointer, left at (995, 45)
        "after game move 980,30 shown",
        "after resize 60x640",
        "mouse 3 0 10 630",
        "focus was game 1 now chat 1",
    };
    EXPECT_EQ(events, expected) << result.engineLog;
}

}  // namespace
}  // namespace apptest
