// CProgressTimer through scripts with the real render thread: the radial, arc and bar geometry
// of a 16 x 16 sprite, clamping, the progress actions and the sector on screen.
#include <cmath>

#include "ResourceGLHost.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "script/RefObject.h"
#include "tests/support/StepUntil.h"
#include "widgets/ProgressTimer.h"

namespace engine::testing {
namespace {

class ProgressTimerBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        ResourceBindingGLTest::SetUp();
        sceneActionManager();  // the actions run with the frames
        Director::getInstance()->setWinSize({64, 48});
        run("img = CImageObject(); img.InitWithRawData(bytes([255, 0, 0, 255]) * 256, 16, 16, 32)\n"
            "red = os.path.join(folder, 'red.png'); assert img.SaveToFile(red, isToRGB=False)\n"
            "d = CDisplayLinkDirector.GetInstance(); scene = CScene(); d.RunWithScene(scene)\n"
            "s = CSprite(); assert s.InitWithFile(red)\n"
            "t = CProgressTimer(); assert t.InitWithSprite(s)\n");
    }
    void TearDown() override {
        run("scene.RemoveAllChildrenWithCleanup(True)");
        ResourceBindingGLTest::TearDown();
    }
    ProgressTimer& timer() {
        Python::PyRef wrapper = eval("t");
        return *dynamic_cast<ProgressTimer*>(Python::liveRef(wrapper.get()));
    }
    // The vertex positions as "(x,y)" pairs.
    std::string positions() {
        std::string out;
        for (const V3F_C4B_T2F& v : timer().vertices())
            out += "(" + std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y)) + ")";
        return out;
    }
};

TEST_F(ProgressTimerBinding, RadialArcAndBarGeometry) {
    struct Case {
        const char* setup;
        const char* positions;
        std::size_t indices;
    };
    const Case cases[] = {
        // A quarter: midpoint, 12 o'clock, the top-right corner, the hit on the right edge.
        {"t.SetPercentage(25)", "(8,8)(8,16)(16,16)(16,8)", 6},
        {"t.SetPercentage(100)", "(8,8)(8,16)(16,16)(16,0)(0,0)(0,16)(8,16)", 15},
        {"t.SetPercentage(0)", "(8,8)(8,16)(8,16)", 3},
        // From 3 to 6 o'clock at half of 90..270.
        {"t.SetPercentage(50); t.SetStartAngle(90); t.SetEndAngle(270)", "(8,8)(8,0)(16,0)(16,8)", 6},
        // 270..90 at a half turns to 360, which is 12 o'clock: the top-left quarter.
        {"t.SetStartAngle(270); t.SetEndAngle(90)", "(8,8)(8,16)(0,16)(0,8)", 6},
        // A bar growing along x only, from the left edge.
        {"t.SetType(1); t.SetBarChangeRate(1, 0); t.SetMidpoint(0, 0.5)", "(0,16)(0,0)(8,16)(8,0)", 6},
        {"t.SetReverseProgress(True)", "(0,16)(0,0)(0,16)(0,0)(8,16)(8,0)(16,16)(16,0)", 12},
    };
    for (const Case& c : cases) {
        run(c.setup);
        EXPECT_EQ(positions(), c.positions) << c.setup;
        EXPECT_EQ(timer().indices().size(), c.indices) << c.setup;
    }
}

TEST_F(ProgressTimerBinding, ClampingDefaultsAndTheProgressAction) {
    run("t.SetPercentage(150); a = t.GetPercentage(); t.SetPercentage(-5)\n"
        "t.SetStartAngle(-10); t.SetEndAngle(360); t.SetMidpoint(2, -1); t.SetBarChangeRate(3, -2)");
    EXPECT_EQ(evalText("(a, t.GetPercentage(), t.GetStartAngle(), t.GetEndAngle(1, 2), t.GetMidpoint(), t.GetBarChangeRate())"),
              "(100.0, 0.0, 0, 359, (1.0, 0.0), (3.0, -2.0))");
    timer().vertices();
    run("t.SetPercentage(0)");  // unchanged: nothing to rebuild
    EXPECT_FALSE(timer().isDirty());
    run("t.SetType(1); t.SetReverseProgress(True); t.SetPercentage(40); t.InitWithSprite(s)");
    EXPECT_EQ(evalText("(t.GetType(), t.IsReverseDirection(), t.GetPercentage(), t.GetMidpoint(), t.GetBarChangeRate())"),
              "(0, 0, 0.0, (0.5, 0.5), (1.0, 1.0))");
    EXPECT_EQ(evalLong("t.GetSprite() is s"), 1);
    // The progress actions drive the timer.
    run("scene.AddChild(t); t.RunAction(CProgressTo(0, 60))");
    frames(3);
    EXPECT_EQ(evalText("t.GetPercentage()"), "60.0");
    run("u = CProgressTimer()");
    EXPECT_EQ(evalText("(u.GetSprite(), u.InitWithFile('absent.png'), u.GetSprite())"), "(None, 1, None)");
    EXPECT_EQ(raised("t.InitWithSprite(5)"), "TypeError");
    run("dead = CProgressTimer.__new__(CProgressTimer)");
    EXPECT_EQ(evalText("dead.GetType()"), "None");
    EXPECT_EQ(logCount("Warning: ProgressTimer getType failed!("), 1);
}

TEST_F(ProgressTimerBinding, RadialCoverageFollowsThePercentageOnScreen) {
    // 16 x 16 scaled 2 around (32, 24): covers 16..48 x 8..40, quadrants split at (32, 24).
    run("t.SetPos(32, 24); t.SetScale(2); scene.AddChild(t); t.SetPercentage(25)");
    frames(3);
    const Pixel red{255, 0, 0, 255};
    EXPECT_EQ(pixel(40, 32), red);          // top right
    EXPECT_EQ(pixel(40, 16), kBlackPixel);  // bottom right
    EXPECT_EQ(pixel(24, 16), kBlackPixel);
    EXPECT_EQ(pixel(24, 32), kBlackPixel);
    run("t.SetPercentage(75)");
    frames(2);
    EXPECT_EQ(pixel(40, 32), red);
    EXPECT_EQ(pixel(40, 16), red);
    EXPECT_EQ(pixel(24, 16), red);
    EXPECT_EQ(pixel(24, 32), kBlackPixel);  // top left stays empty
    EXPECT_EQ(pixel(50, 32), kBlackPixel);  // outside the sprite
}

TEST_F(ProgressTimerBinding, AsynchronousSpritesAnnounceReadinessOrFailureOnce) {
    writeFile("bad.png", "not an image at all");
    run("class P(CProgressTimer):\n"
        "    done = []\n"
        "    def OnAsyncDone(self, *args): P.done.append(self.GetResState())\n"
        "good = P(); good.EnableAsync(1); assert good.InitWithFile(red); scene.AddChild(good)\n"
        "bad = P(); bad.EnableAsync(1); assert bad.InitWithFile(os.path.join(folder, 'bad.png')); scene.AddChild(bad)");
    EXPECT_EQ(evalText("(good.GetResState(), bad.GetResState())"), "(0, 0)");
    stepUntil([&] { frames(1); }, [&] { return evalLong("len(P.done)") >= 2; });
    frames(3);
    EXPECT_EQ(evalText("(sorted(P.done), good.GetResState(), bad.GetResState())"), "([2, 3], 2, 3)");
}

}  // namespace
}  // namespace engine::testing
