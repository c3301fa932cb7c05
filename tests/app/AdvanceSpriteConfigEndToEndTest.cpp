// C_sys's advance-sprite functions in the real program: a preload calls back with its value
// (also for a missing configuration), and configurations can be added, removed and cleared.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Start queues both preloads and Loop returns 1 only after hear has recorded two calls, so a lost
// callback shows up as a timeout. The add, remove and clear calls have no events of their own:
// they count only through the exit code and by not keeping either preload from calling back.
TEST(AdvanceSpriteConfigEndToEnd, PreloadCallsBackWithItsValue) {
    GameRoot root;
    // The script finds this file one directory above its working directory. none.xml is
    // deliberately never written there, which makes the second preload the missing case.
    std::ofstream(root.path() + "/hero.xml") << "<Animations><Plist path=\"\"/><Anim name=\"walk\"/></Animations>";
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_sys
root = __import__('os').path.dirname(__import__('os').getcwd())
heard = []
def hear(text):
    event(text)
    heard.append(text)
class Owner:
    def Done(self, value):
        hear('method:%d' % value)
owner = Owner()
def Start():
    C_sys.PreloadAdvanceSpriteAsync(root + '/hero.xml', owner.Done, 7)
    C_sys.PreloadAdvanceSpriteAsync(root + '/none.xml', lambda v: hear('missing:%d' % v), 3)
    C_sys.AddAdvanceSpriteConfig(root + '/hero.xml', True)
    C_sys.RemoveAdvanceSpriteConfig(root + '/hero.xml')
    C_sys.ClearAllAdvanceSpriteConfigs()
# Waits for both calls, however many frames the load worker takes on a loaded machine.
def Loop(time):
    return 1 if len(heard) >= 2 else 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> events = root.events();
    // The two callbacks may come in either order, so the events are sorted before the comparison:
    // "method:7" precedes "missing:3" because 'e' sorts before 'i'.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"method:7", "missing:3"})) << result.output << result.engineLog;
}

}  // namespace
}  // namespace apptest
