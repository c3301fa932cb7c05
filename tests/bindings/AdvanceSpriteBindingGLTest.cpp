// CAdvanceSprite through scripts, stepped with exact frame times: the frames shown (read from
// the texture rectangle) for ranges, loop limits and ping-pong, key frames fired by long
// updates, time scales, frame-based stepping, end callbacks and removal, frame jumps, the
// asynchronous start, and the methods' argument rules.
#include <string>
#include <vector>

#include "ResourceGLHost.h"
#include "spritex/AdvanceSprite.h"
#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "script/RefObject.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Ten 4 x 4 frames f0 .. f9 side by side; frame i starts at x = 4 i.
std::string sheetPlist() {
    std::string frames;
    for (int i = 0; i < 10; ++i) {
        frames += "<key>f" + std::to_string(i) + "</key><dict><key>frame</key><string>{{" + std::to_string(4 * i) +
                  ",0},{4,4}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{4,4}</string></dict>";
    }
    return "<plist><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>sheet.png</string></dict></dict></plist>";
}

class AdvanceSpriteBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        writeFile("sheet.plist", sheetPlist());
        // walk: f0 .. f3 with f2 a key frame "hit" offset by (3, 2); run at 0 fps.
        writeFile("hero.xml",
                  "<Animations><Plist path=\"\"/><Anim name=\"walk\" framesPerSecond=\"10\">"
                  "<frame id=\"f0\"/><frame id=\"f1\"/><frame id=\"f2\" iskeyframe=\"1\" framedescription=\"hit\""
                  " offset=\"(3,-2)\"/><frame id=\"f3\"/></Anim>"
                  "<Anim name=\"still\" framesPerSecond=\"0\"><frame id=\"f5\"/><frame id=\"f6\"/></Anim></Animations>");
        writeFile("hero.plist", sheetPlist());
        run("img = CImageObject(); assert img.InitWithRawData(bytes([255,255,255,255]) * 160, 40, 4, 32, preMulti=False)\n"
            "assert img.SaveToFile(folder + '/sheet.png', isToRGB=False)\n"
            "events = []\n"
            "def ended(): events.append('end'); return True\n"
            "def key(text): events.append(text); return True\n");
    }
    void TearDown() override {
        run("s = None\nt = None\n");
        AdvanceSpriteCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        ResourceBindingGLTest::TearDown();
    }
    AdvanceSprite* sprite(const std::string& variable = "s") {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<AdvanceSprite*>(Python::liveRef(wrapper.get()));
    }
    // The sheet frame on show.
    int shown(const std::string& variable = "s") { return static_cast<int>(evalLong("int(" + variable + ".GetTextureRect()[0])")) / 4; }
    // The frames shown by count updates of dt each.
    std::vector<int> play(int count, float dt = 0.1f) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            frame(dt);
            out.push_back(shown());
        }
        return out;
    }
    void makeSheetSprite() {
        run("s = CAdvanceSprite()\nassert s.InitWithPlistFile('all', folder + '/sheet.plist')\n");
        enter("s");
    }
};

TEST_F(AdvanceSpriteBinding, RangesLoopLimitsAndPingPong) {
    struct Case {
        const char* start;
        std::vector<int> frames;  // after the first, shown at once
        const char* events;
    };
    const Case cases[] = {
        // The end clamps to the last frame; one loop shows 0 .. 9 once, then the callback.
        {"s.StartAnimation(-1, 1000, 1, ended, 10, False, False)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}, "['end']"},
        // Limit 0 plays once like 1; limit 2 twice.
        {"s.StartAnimation(2, 4, 0, ended, 10, False, False)", {3, 4, 4, 4}, "['end']"},
        {"s.StartAnimation(2, 4, 2, ended, 10, False, False)", {3, 4, 2, 3, 4, 4}, "['end']"},
        // Endless.
        {"s.StartAnimation(0, 2, -1, ended, 10, False, False)", {1, 2, 0, 1, 2, 0, 1, 2, 0}, "[]"},
        // Ping-pong: the end and the start frame are each shown twice.
        {"s.StartAnimation(0, 3, -1, None, 10, True, False)", {1, 2, 3, 3, 2, 1, 0, 0, 1, 2}, "[]"},
    };
    for (const Case& c : cases) {
        makeSheetSprite();
        run("events.clear()\n" + std::string(c.start));
        EXPECT_EQ(shown(), evalLong("s.GetCurFrameIndex()")) << c.start;
        EXPECT_EQ(play(static_cast<int>(c.frames.size())), c.frames) << c.start;
        EXPECT_EQ(evalText("events"), c.events) << c.start;
    }
}

TEST_F(AdvanceSpriteBinding, LongUpdatesFireKeyFramesAndTimeScales) {
    run("s = CAdvanceSprite()\nassert s.InitWithAnimConfig(folder + '/hero.xml')\n");
    enter("s");
    run("s.SetKeyFrameCallback(key)\ns.PlayAnimation('walk', -1, None)\n");
    EXPECT_EQ(shown(), 0);
    // Three intervals in one update: the key frame between fires, the last step shows f3.
    frame(0.3001f);
    EXPECT_EQ(evalText("events"), "['hit']");
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(evalText("s.GetCurFrameOffset()"), "(0.0, 0.0)");
    // A key frame shown by a jump calls back too, and moves the quad by its offset.
    run("events.clear(); s.SetFrameIndex(2)");
    EXPECT_EQ(evalText("events"), "['hit']");
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(evalText("s.GetCurFrameOffset()"), "(3.0, 2.0)");
    EXPECT_FLOAT_EQ(sprite()->getQuad().bl.x, 3.0f);
    EXPECT_FLOAT_EQ(sprite()->getQuad().bl.y, 2.0f);
    // Jumps outside the play range land on its ends.
    run("s.StartAnimation(1, 2, -1, None, 10, False, False)\ns.SetFrameIndex(9)");
    EXPECT_EQ(shown(), 2);
    run("s.SetFrameIndex(0)");
    EXPECT_EQ(shown(), 1);
    // Refused scales keep the old one; scale 2 doubles the stepping.
    run("s.StartAnimation(0, 3, -1, None, 10, False, False)\ns.SetTimeScale(0); s.SetTimeScale(-1)");
    EXPECT_EQ(evalText("s.GetTimeScale()"), "1.0");
    run("s.SetTimeScale(2)");
    EXPECT_EQ(play(3, 0.05f), (std::vector<int>{1, 2, 3}));
    run("s.SetTimeScale()");
    EXPECT_EQ(evalText("s.GetTimeScale()"), "1.0");
}

// Long updates pass frames as key frames only, but the frame play ends or turns on is shown
// whole (sprite frame and offset), before the end callback, and every key frame passed calls
// back in order.
TEST_F(AdvanceSpriteBinding, LongUpdatesEndAndTurnOnTheFrameTheyStopAt) {
    run("def ended_at():\n"
        "    events.append('end on f%d %s' % (int(s.GetTextureRect()[0]) // 4, s.GetCurFrameOffset()))\n"
        "    return True\n");
    struct Case {
        const char* start;
        std::vector<float> updates;
        int shown;
        const char* events;
    };
    const Case cases[] = {
        // f1 passed, f2 (the key frame) shown; then f3 is passed and ends the loop.
        {"s.PlayAnimation('walk', 1, ended_at)", {0.25f, 0.25f}, 3, "['hit', 'end on f3 (0.0, 0.0)']"},
        // Nine steps: two loops and f0, f1 of the third; then f2 and f3 end it.
        {"s.PlayAnimation('walk', 3, ended_at)", {0.95f}, 1, "['hit', 'hit']"},
        {"s.PlayAnimation('walk', 3, ended_at)", {0.95f, 0.28f}, 3, "['hit', 'hit', 'hit', 'end on f3 (0.0, 0.0)']"},
        // Ping-pong turns at f3 on a step that passed it.
        {"s.StartAnimation(0, 3, -1, None, 10, True, False)", {0.25f, 0.25f}, 3, "['hit']"},
    };
    for (const Case& c : cases) {
        run("s = CAdvanceSprite()\nassert s.InitWithAnimConfig(folder + '/hero.xml')\n");
        enter("s");
        run("s.SetKeyFrameCallback(key)\ns.SetCurAnimation('walk')\nevents.clear()\n" + std::string(c.start));
        for (float dt : c.updates) frame(dt);
        EXPECT_EQ(shown(), c.shown) << c.start << " " << c.updates.size();
        EXPECT_EQ(evalLong("s.GetCurFrameIndex()"), c.shown) << c.start << " " << c.updates.size();
        EXPECT_EQ(evalText("s.GetCurFrameOffset()"), "(0.0, 0.0)") << c.start << " " << c.updates.size();
        EXPECT_EQ(evalText("events"), c.events) << c.start << " " << c.updates.size();
    }
}

TEST_F(AdvanceSpriteBinding, FrameBasedStepping) {
    makeSheetSprite();
    run("s.SetIsFrameBasePlay(True)\ns.SetAnimBaseFPS(60)\ns.StartAnimation(0, 9, -1, None, 8, False, False)\n");
    // 60 updates a second at 8 frames a second: a new frame every 7 updates.
    std::vector<int> frames = play(15, 0.0f);
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
    // An animation at 0 fps stays on its first frame, also in frame-based play.
    run("t = CAdvanceSprite()\nassert t.InitWithAnimConfig(folder + '/hero.xml')\n");
    enter("t");
    run("t.SetIsFrameBasePlay(True)\nt.PlayAnimation('still', -1, None)\n");
    for (int i = 0; i < 5; ++i) frame(1.0f);
    EXPECT_EQ(shown("t"), 5);
    EXPECT_EQ(evalLong("t.GetCurFrameIndex()"), 0);
}

TEST_F(AdvanceSpriteBinding, EndCallbacksAndRemoval) {
    run("parent = CNode()\n"
        "keep = lambda: False\n"
        "sprites = {}\n"
        "for name, callback in (('kept', keep), ('plain', None), ('yes', ended), ('odd', 3)):\n"
        "    sprites[name] = CAdvanceSprite(); sprites[name].InitWithPlistFile('all', folder + '/sheet.plist')\n"
        "    parent.AddChild(sprites[name])\n"
        "    sprites[name].PlayAnimationAndDelItself('all', 1, callback)\n");
    enter("parent");
    for (int i = 0; i < 12; ++i) frame(0.125f);
    // False keeps the sprite; no callback, a non-callable or True removes it.
    EXPECT_EQ(evalText("[n for n in ('kept', 'plain', 'yes', 'odd') if sprites[n].GetParent() is not None]"),
              "['kept']");
    EXPECT_EQ(evalText("events"), "['end']");
    // A callback that drops the last reference to its sprite ends play safely.
    run("def drop():\n    global s\n    parent.RemoveChild(s, True); s = None\n    return True\n"
        "s = CAdvanceSprite(); s.InitWithPlistFile('all', folder + '/sheet.plist'); parent.AddChild(s)\n"
        "s.StartAnimation(0, 1, 1, drop, 10, False, True)\n");
    for (int i = 0; i < 3; ++i) frame(0.1f);
    EXPECT_EQ(evalText("s"), "None");
    EXPECT_EQ(logCount("Can't call SetKeyFrameCallback!!"), 0) << "play methods take a non-callable as none";
}

TEST_F(AdvanceSpriteBinding, AnimationsAndTheirQueries) {
    run("s = CAdvanceSprite()\n"
        "before = (s.GetFramesPerSecondDict(), s.GetFramesPerSecondByName(), s.GetCurAnimFrameAmount())\n"
        "assert s.InitWithAnimConfig(folder + '/hero.xml', pixelFormat=2)\n"
        "t = CAdvanceSprite(); assert t.AddFramesWithAnimConfig(folder + '/hero.xml')\n");
    EXPECT_EQ(evalText("before"), "(None, -1, 0)");
    EXPECT_NE(Texture2D::getDefaultAlphaPixelFormat(), 2) << "the default is restored";
    EXPECT_EQ(evalText("s.GetFramesPerSecondDict()"), "{'still': 0, 'walk': 10}");
    EXPECT_EQ(evalText("(s.FindAnimation('walk'), s.FindAnimation('none'), s.SetCurAnimation('none'))"),
              "(1, 0, 0)");
    EXPECT_EQ(logCount("AdvanceSprite: setCurAnimation Animation(none) hasnot exist!"), 1);
    EXPECT_EQ(evalText("(s.SetCurAnimation('walk'), s.GetCurAnimation(), s.GetCurAnimFrameAmount())"),
              "(1, 'walk', 4)");
    EXPECT_EQ(evalText("(s.GetFramesPerSecondByName(), s.GetFramesPerSecondByName(animName='still'))"), "(10, 0)");
    // Offsets change this sprite's copy only; a wrong count is reported and still applied.
    run("s.SetFrameOffsetsToAnimation('walk', [(1, 2), (3, 4)])\ns.SetCurAnimation('walk')\n"
        "t.SetCurAnimation('walk')\n");
    EXPECT_EQ(evalText("(s.GetCurFrameOffset(), t.GetCurFrameOffset())"), "((1.0, 2.0), (0.0, 0.0))");
    EXPECT_EQ(logCount("CurAnim:walk frames count:4 is not equal to the input number:2"), 1);
    EXPECT_EQ(logCount("setFrameOffsetsToCurAnimation err: namiName:walk"), 1);
    run("s.SetFrameOffsetsToAnimation('none', [])\ns.SetFrameOffsetsToAnimation('walk', [(1, 2), 'x'])\n");
    EXPECT_EQ(logCount("Not contain anim yet! You should InitWithAnimConfig first!"), 1);
    run("s.SetCurAnimation('walk')");
    EXPECT_EQ(evalText("s.GetCurFrameOffset()"), "(1.0, 2.0)") << "a bad item applies nothing";
    // Sprite-frame lists: plain frames; an item that is not a live frame refuses the list.
    run("cache = CSpriteFrameCache.GetInstance()\n"
        "frames = [cache.GetSpriteFrameByName('f7'), cache.GetSpriteFrameByName('f8')]\n"
        "ok = s.AddFramesWithSpriteFrames(frames, 'list')\n"
        "bad = s.AddFramesWithSpriteFrames(frames + [None], 'broken')\n");
    EXPECT_EQ(evalText("(ok, bad, s.FindAnimation('broken'))"), "(1, 0, 0)");
    EXPECT_EQ(logCount("ERROR: AdvanceSprite AddFramesWithSpriteFrames:broken list is not valid!"), 1);
    run("s.SetCurAnimation('list')");
    EXPECT_EQ(shown(), 7);
    EXPECT_EQ(evalText("s.GetCurFrameOffset()"), "(0.0, 0.0)");
    // Shader sprite frames bring their offset, key-frame mark and description.
    run("sf = CShaderSpriteFrame(frames[0].GetTexture(), 36, 0, 4, 4)\n"
        "sf.SetAnimOffset(5, 6); sf.SetIsKeyFrame(True); sf.SetFrameDescription('shaded')\n"
        "events.clear(); s.SetKeyFrameCallback(key)\n"
        "assert s.AddFramesWithSpriteFrames([sf], 'shader')\n"
        "s.SetCurAnimation('shader'); s.StartAnimation(0, 0, 1, None, 10, False, False)\n");
    EXPECT_EQ(evalText("(s.GetCurFrameOffset(), events)"), "((5.0, 6.0), ['shaded'])");
    EXPECT_EQ(shown(), 9);
    run("s.SetKeyFrameCallback(3)");
    EXPECT_EQ(logCount("Can't call SetKeyFrameCallback!!"), 1);
    EXPECT_EQ(evalText("s.InitWithAnimConfig(folder + '/none.xml')"), "0");
    EXPECT_EQ(logCount("[asic error]0 "), 1);
}

TEST_F(AdvanceSpriteBinding, AnAsyncSpriteStartsWhenItsConfigurationArrives) {
    run("s = CAdvanceSprite()\ns.EnableAsync(True)\n");
    enter("s");
    run(
        "assert s.InitWithAnimConfig(folder + '/hero.xml')\n"
        "assert s.SetCurAnimation('walk')\n"
        "s.PlayAnimation('walk', -1, None)\n");
    EXPECT_EQ(evalLong("s.GetCurAnimFrameAmount()"), 0) << "still loading";
    // Waited for by time, not by a frame count: a loaded worker can take longer than many frames.
    stepUntil([&] { frames(1); }, [&] { return evalLong("s.GetCurAnimFrameAmount()") != 0; });
    ASSERT_EQ(evalLong("s.GetCurAnimFrameAmount()"), 4);
    AdvanceSprite* engine = sprite();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(engine->getReferenceCount(), 1) << "the load's hold was let go";
    run("s.StopAnimation()\ns.SetFrameIndex(3)\n");
    EXPECT_EQ(shown(), 3);
}

}  // namespace
}  // namespace engine::testing
