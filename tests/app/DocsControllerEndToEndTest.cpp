// The guide's controller example on an X server of its own: the keyboard controller connects,
// A and Left drive their axes and L the remapped button, as the page's block shows.
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

TEST_F(DocsExamples, TheKeyboardControllerTellsTheDelegateItsAxesAndTheRemappedButton) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(R"(
import subprocess
import C_object as C
import pad
scene = C.CScene()
def Start():
    pad.listen()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                      'key', '--delay', '50', 'a', 'Left', 'l'])
def Loop(seconds):
    if len(pad.heard) < 7 and seconds < 60:
        return 0
    for line in pad.heard:
        event(line)
    return 1
)",
                                                {{"DISPLAY", server.display()}});
    EXPECT_EQ(events, pageLines(examples.at("pad.out")));
}

}  // namespace
}  // namespace apptest
