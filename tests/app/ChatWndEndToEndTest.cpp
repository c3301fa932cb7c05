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

// Shell helpers of the scripts: sh(...) runs a command and answers its output; geometry(id)
// answers "x,y wxh"; mapped(id) whether it is shown; window(pattern, kind) finds a window by
// name or class; pixel(id, x, y) reads one pixel of a window as "#RRGGBB". Listener(kinds)
// records the chat listener's calls, the mouse events of the given kinds only; heard holds them
// too, for a step that waits for input the X server delivers in its own time.
const char* const kChatHelpers = R"(
import subprocess
import C_object as C

frames = [0]
keep = []
heard = []

def note(text):
    heard.append(text)
    event(text)

def sh(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout.strip()

def geometry(wid):
    info = sh('xwininfo', '-id', wid)
    values = {}
    for line in info.split('\n'):
        line = line.strip()
        for key in ('Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'):
            if line.startswith(key + ':'):
                values[key] = int(line.split(':')[1])
    return wid, '%d,%d %dx%d' % (values.get('Absolute upper-left X', -1), values.get('Absolute upper-left Y', -1),
                                  values.get('Width', -1), values.get('Height', -1))

def window(pattern, kind='--name'):
    return sh('xdotool', 'search', kind, pattern).split('\n')[0]

def mapped(wid):
    return 'IsViewable' in sh('xwininfo', '-id', wid)

def pixel(wid, x, y):
    text = sh('import', '-window', wid, '-crop', '1x1+%d+%d' % (x, y), '-depth', '8', 'txt:-')
    return ([word for word in text.split() if word.startswith('#')] or ['none'])[-1]

class Listener(object):
    def __init__(self, mouse_kinds):
        self.mouse_kinds = mouse_kinds
    def OnPosOrSizeChanged(self, side, width, height):
        note('placed %d %d %d' % (side, width, height))
    def OnMouseEvent(self, kind, button, x, y, direction, steps):
        if kind in self.mouse_kinds:
            note('mouse %d %d %d %d %d %g' % (kind, button, x, y, direction, steps))
    def OnKeyEvent(self, down, code):
        note('key %d %d' % (down, code))
    def OnChar(self, code):
        note('char %d' % code)
)";

const char* const kChatGame = R"(

listener = Listener([4])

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
        event('game ' + geometry(window('^zqGame$'))[1])
        wid, where = geometry(window('^游戏聊天窗口$'))
        event('chat ' + where)
        event('pixel ' + pixel(wid, 10, 300))
        event('sampled %s' % (chat.GetWndPixelData(2),))
        event('none %s' % (chat.GetWndPixelData(0),))
        subprocess.run(['xdotool', 'mousemove', '--window', wid, '20', '20', 'click', '4', 'click', '4', 'click', '5',
                        'keydown', 'a', 'keyup', 'a'])
    # The run ends once the key's release, the last input, is heard.
    return 1 if frames[0] > 20 and 'key 0 -65' in heard or frames[0] > 900 else 0
)";

TEST(ChatWndEndToEnd, AChatWindowBesideTheGameShowsItsSceneAndHearsTheWheelAndKeys) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kChatHelpers + kChatGame);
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
        "mouse 4 2 0 640 0 1",
        "mouse 4 2 0 640 0 1",
        "mouse 4 2 0 640 1 1",
        "key 1 -65",
        "char -97",
        "key 0 -65",
    };
    EXPECT_EQ(events, expected) << result.engineLog;
}

// Where the keyboard focus is once the chat window opens, and what each listener method gets:
// the chat window has the focus, so typed keys reach its listener (a press and a release with
// the negated virtual key, the negated character; a release with Alt held is positive) and not
// the game's keyboard listener; a right button's press, held move and release come with button
// 1 at points from the chat window's lower-left corner.
const char* const kFocusGame = R"(
listener = Listener([1, 2, 3])
game_keys = []

def Start():
    scene = C.CScene()
    director = C.CDisplayLinkDirector.GetInstance()
    director.RunWithScene(scene)
    # The window's own codes aside (209: the game window's focus comes and goes).
    keys = C.CEventListener(3, lambda e, pressed, code: code != 209 and game_keys.append('%d %d' % (pressed, code)))
    director.AddEventListenerWithFixPriority(keys, 1)
    chat = C.CChatWnd.CreateChatWnd(listener, 200)
    keep.extend([scene, chat, keys])

def Loop(time):
    frames[0] += 1
    if frames[0] == 20:
        chat = window('^游戏聊天窗口$')
        event('focus on the chat window %d' % (sh('xdotool', 'getwindowfocus') == chat))
        subprocess.run(['xdotool', 'mousemove', '--window', chat, '30', '40', 'mousedown', '3', 'mousemove', '--window',
                        chat, '50', '60', 'mouseup', '3', 'key', 'b', 'key', 'alt+b'])
    if heard.count('key 0 -66') == 2 or frames[0] > 900:
        event('game keys %s' % game_keys)
        return 1
    return 0
)";

TEST(ChatWndEndToEnd, TheOpenedChatWindowHasTheFocusAndItsListenerHearsEachCallWithItsArguments) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kChatHelpers + kFocusGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> expected = {
        "placed 1 100 640",
        "focus on the chat window 1",
        "mouse 3 0 30 600 0 0",
        "mouse 1 1 30 600 0 0",
        "mouse 3 1 50 580 0 0",
        "mouse 2 1 50 580 0 0",
        "key 1 -66",
        "char -98",
        "key 0 -66",
        "key 1 -164",  // Left Alt
        "key 1 -66",
        "key 0 164",   // Alt's own release, with Alt held
        "key 0 -66",
        "game keys []",
    };
    EXPECT_EQ(root.events(), expected) << result.engineLog;
}

// Capture mode: the picture-painting X window of class CHAT_CLASS takes the GL window's place
// beside the game, shows the scene read back into its buffers, feeds the same listener, and
// gives the place back when the mode is switched off.
const char* const kCaptureGame = R"(
listener = Listener([1, 2, 3, 4])
back = []
ended = []

def Start():
    scene = C.CScene()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    chat = C.CChatWnd.CreateChatWnd(listener, 200)
    red = C.CLayerColor(255, 0, 0, 255, 960, 640)
    chat.SetRoot(red)
    event('mark')
    chat.SetUseCaptureImage(True)
    keep.extend([scene, chat, red])

clicked = []

def Loop(time):
    frames[0] += 1
    chat = keep[1]
    gl = window('^游戏聊天窗口$')
    # Each step waits for what the X server shows or delivers before it (the seconds only bound a
    # hang): the capture window is read once it is mapped and painted, the mode goes back once the
    # key's release is heard, the windows are read once the pointer is heard in the GL window.
    if not clicked:
        wid = window('^CHAT_CLASS$', '--class')
        if wid and mapped(wid) and pixel(wid, 10, 300) == '#FF0000' or time > 90:
            event('capture ' + geometry(wid)[1] + ' gl mapped %d' % mapped(gl))
            event('capture pixel ' + pixel(wid, 10, 300))
            subprocess.run(['xdotool', 'mousemove', '--window', wid, '30', '40', 'click', '1', 'click', '5',
                            'key', 'a'])
            clicked.append(frames[0])
    if clicked and not back and 'key 0 -65' in heard:
        event('back')
        chat.SetUseCaptureImage(False)
        back.append(len(heard))
    if back and not ended and (len(heard) > back[0] and heard[-1].startswith('mouse 3') or time > 90):
        event('capture window %s gl mapped %d' % (window('^CHAT_CLASS$', '--class') or 'gone', mapped(gl)))
        event('gl ' + geometry(gl)[1] + ' pixel ' + pixel(gl, 10, 300))
        ended.append(frames[0])
    return 1 if ended and frames[0] > ended[0] + 2 or time > 100 else 0
)";

TEST(ChatWndEndToEnd, CaptureModePaintsTheSceneInAWindowOfItsOwnAndGivesThePlaceBack) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kChatHelpers + kCaptureGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> expected = {
        "placed 1 100 640",
        "mark",
        "placed 1 100 640",  // the capture window placed where the GL window was
        "capture 960,0 100x640 gl mapped 0",
        "capture pixel #FF0000",
        "mouse 3 0 30 600 0 0",
        "mouse 1 0 30 600 0 0",
        "mouse 2 0 30 600 0 0",
        "mouse 4 2 0 640 1 1",
        "key 1 -65",
        "char -97",
        "key 0 -65",
        "back",
        "placed 1 100 640",
        "mouse 3 0 30 600 0 0",  // the GL window appears under the pointer
        "capture window gone gl mapped 1",
        "gl 960,0 100x640 pixel #FF0000",
    };
    EXPECT_EQ(root.events(), expected) << result.engineLog;
}

}  // namespace
}  // namespace apptest
