// CAdvanceSprite in the real program: an asynchronous sprite starts once its configuration
// and sheet have arrived and reports its key frame, and a sprite played with removal leaves
// its scene after its end callback.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Two sprites share one configuration. hero loads asynchronously and loops without end, so it is
// told to play before it has any frames; once loads directly, plays the animation a single time
// and is then taken out of the scene. Loop ends the run only after two key frames of hero and the
// end callback of once, and logs the state of both as its last two events.
TEST(AdvanceSpriteEndToEnd, AsyncPlayKeyFramesAndRemoval) {
    GameRoot root;
    root.writeScript("init.py", "");
    // The sheet and configuration are written while main.py is imported, and the image at the top
    // of Start, so all three exist before a sprite asks for them. The image is 16 x 4 pixels of 4
    // bytes, cut into four 4 x 4 frames at x = 0, 4, 8 and 12.
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import os
import C_object as C
folder = os.path.dirname(os.getcwd())
frames = ''.join('<key>f%d</key><dict><key>frame</key><string>{{%d,0},{4,4}}</string><key>offset</key>'
                 '<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string>'
                 '</dict>' % (i, 4 * i) for i in range(4))
open(folder + '/hero.plist', 'w').write('<plist><dict><key>frames</key><dict>' + frames + '</dict><key>metadata'
    '</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>hero.png</string>'
    '</dict></dict></plist>')
open(folder + '/hero.xml', 'w').write('<Animations><Plist path=""/><Anim name="walk" framesPerSecond="30">'
    '<frame id="f0"/><frame id="f1"/><frame id="f2" iskeyframe="1" framedescription="step"/><frame id="f3"/>'
    '</Anim></Animations>')
state = {}
heard = []
def hear(text):
    event(text)
    heard.append(text)
    return True
def Start():
    img = C.CImageObject()
    img.InitWithRawData(bytes([255, 255, 255, 255]) * 64, 16, 4, 32, preMulti=False)
    img.SaveToFile(folder + '/hero.png', isToRGB=False)
    scene = C.CScene()
    hero = C.CAdvanceSprite()
    hero.EnableAsync(True)
    event('async init:%d' % hero.InitWithAnimConfig(folder + '/hero.xml'))
    hero.SetKeyFrameCallback(lambda text: hear('key:' + text))
    hero.PlayAnimation('walk', -1, None)
    event('frames while loading:%d' % hero.GetCurAnimFrameAmount())
    scene.AddChild(hero)
    once = C.CAdvanceSprite()
    once.InitWithAnimConfig(folder + '/hero.xml')
    scene.AddChild(once)
    once.PlayAnimationAndDelItself('walk', 1, lambda: hear('ended'))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    state.update(scene=scene, hero=hero, once=once)
# Waits for the loaded sprite's key frame twice and the other's end: the load worker may take
# many frames on a loaded machine (the run's own deadline bounds a hang).
def Loop(time):
    if heard.count('key:step') < 2 or 'ended' not in heard:
        return 0
    hero, once = state['hero'], state['once']
    event('hero frames:%d playing parent:%s' % (hero.GetCurAnimFrameAmount(), hero.GetParent() is not None))
    event('once parent:%s' % (once.GetParent() is not None))
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> events = root.events();
    // Guards the fixed indexes below, so a run that logged too little fails with its output
    // instead of reading past the end.
    ASSERT_GE(events.size(), 5u) << result.output << result.engineLog;
    EXPECT_EQ(events[0], "async init:1");
    // The asynchronous init has already answered 1 here, yet the amount is 0 until the
    // configuration arrives; the same call gives 4 in the last events.
    EXPECT_EQ(events[1], "frames while loading:0");
    int keys = 0, ended = 0;
    // Each comparison adds 0 or 1. Only hero has a key frame callback, so "key:step" never comes
    // from once, although its animation passes the same f2.
    for (const std::string& e : events) keys += e == "key:step", ended += e == "ended";
    EXPECT_GE(keys, 2) << "the endless animation keeps reaching its key frame";
    EXPECT_EQ(ended, 1);
    // The endless animation may reach its key frame again while the program ends.
    std::vector<std::string> last;
    // rfind with position 0 can match only at the start of the text, which makes this a prefix
    // test: "key:step" gives 0 and is dropped, "ended" gives npos and is kept.
    for (const std::string& e : events)
        if (e.rfind("key:", 0) != 0) last.push_back(e);
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[last.size() - 2], "hero frames:4 playing parent:True");
    // The script still holds once in its state dictionary, so its parent can be asked for after
    // the scene has let it go.
    EXPECT_EQ(last.back(), "once parent:False");
}

}  // namespace
}  // namespace apptest
