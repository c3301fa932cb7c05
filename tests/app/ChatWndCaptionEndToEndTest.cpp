// C_sys.SetChatWndCaption in the real program on an X server of its own: the title reaches the
// open chat window (read back by name with xdotool), is kept when the window switches to capture
// mode, and the call answers 0 with its line while no chat window is open.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

// named(title): the ids of the windows of that exact name; classed(name) those of that class.
const char* const kCaptionGame = R"(
import subprocess
import C_object as C
import C_sys

frames = [0]
keep = []
steps = []

def search(*args):
    return subprocess.run(['xdotool', 'search'] + list(args), capture_output=True, text=True).stdout.split()

def named(title):
    return search('--name', '^' + title + '$')

def Start():
    scene = C.CScene()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    event('closed %d' % C_sys.SetChatWndCaption('early'))
    chat = C.CChatWnd.CreateChatWnd(None, 200)
    event('open %d' % C_sys.SetChatWndCaption('Table 3 chat'))
    keep.extend([scene, chat])

def Loop(time):
    frames[0] += 1
    chat = keep[1]
    if not steps and named('Table 3 chat'):
        event('titled, default title left %d' % len(named('游戏聊天窗口')))
        chat.SetUseCaptureImage(True)
        steps.append('capture')
    elif steps == ['capture'] and set(named('Table 3 chat')) & set(search('--class', '^CHAT_CLASS$')):
        event('capture window titled')
        C_sys.SetChatWndCaption('Table 4 chat')
        steps.append('again')
    elif steps == ['capture', 'again'] and set(named('Table 4 chat')) & set(search('--class', '^CHAT_CLASS$')):
        event('capture window titled again')
        chat.DestroyChatWnd()
        event('destroyed %d' % C_sys.SetChatWndCaption('late'))
        return 1
    return 1 if frames[0] > 900 else 0
)";

TEST(ChatWndCaptionEndToEnd, TheCaptionNamesTheOpenChatWindowInBothModesAndIsRefusedWithoutOne) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kCaptionGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> expected = {
        "closed 0",
        "open 1",
        "titled, default title left 0",
        "capture window titled",
        "capture window titled again",
        "destroyed 0",
    };
    EXPECT_EQ(root.events(), expected) << result.output;
    // Once before the window opened and once after it was destroyed.
    std::size_t lines = 0;
    for (std::size_t at = result.output.find("SetChatWndCaption failed, chatwnd is not in use!"); at != std::string::npos;
         at = result.output.find("SetChatWndCaption failed, chatwnd is not in use!", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << result.output;
}

}  // namespace
}  // namespace apptest
