// CScrollLayer through scripts with the real render thread: pages, the current page counted
// from 1, callbacks held as scripts hand them over, and page turns from simulated touches.
#include "ResourceGLHost.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/StepUntil.h"
#include "tests/widgets/SimulatedTouch.h"

namespace engine::testing {
namespace {

class ScrollLayerBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        ResourceBindingGLTest::SetUp();
        Director::getInstance()->setWinSize({64, 48});
        run("d = CDisplayLinkDirector.GetInstance(); scene = CScene(); d.RunWithScene(scene)\n"
            "events = []\n"
            "class Pages(CScrollLayer):\n"
            "    def OnTouchBegan(self, touch, event): return True\n"
            "    def started(self): events.append('start')\n"
            "pages = [CNode() for i in range(3)]\n"
            "s = Pages(); s.SetContentSize(64, 48); scene.AddChild(s)");
    }
    void TearDown() override {
        run("scene.RemoveAllChildrenWithCleanup(True)");
        ResourceBindingGLTest::TearDown();
    }
    SimulatedTouch finger_;
};

TEST_F(ScrollLayerBinding, PagesCallbacksAndTheirRefusals) {
    run("before = (s.GetTotalLayer(), s.GetLayer(0), s.SetCurrentLayer(1, True), s.GetCurrentLayer())\n"
        "bad = (s.InitWithLayers([pages[0], None], 0), s.InitWithLayers(pages[0], 0),\n"
        "       s.InitWithLayers([pages[0], CNode.__new__(CNode)], 0))\n"
        "ok = s.InitWithLayers(pages, 0)\n"
        "s.SetScrollStartCallback(s.started)\n"
        "s.SetScrollEndCallback(lambda: events.append('end'))\n"
        "s.SetScrollEndCallback(None); s.SetScrollStartCallback(5)\n"
        "s.SetIsAction(False)");
    EXPECT_EQ(evalText("(before, bad, ok, s.GetCurrentLayer(), s.GetIsAction())"),
              "((0, None, None, 0), (0, 0, 0), 1, 1, 0)");
    EXPECT_EQ(logCount("Can't call SetScrollEndCallback!!"), 1);
    EXPECT_EQ(logCount("Can't call SetScrollStartCallback!!"), 1);
    run("s.SetCurrentLayer(2, True)");
    EXPECT_EQ(evalText("(events, s.GetCurrentLayer(), s.GetLayer(2) is pages[2], pages[0].GetPos())"),
              "(['start', 'end'], 3, True, (-128.0, 0.0))");
    run("events.clear(); s.SetCurrentLayer(0, False); s.SetCurrentLayer(3, True)");
    EXPECT_EQ(evalText("(events, s.GetCurrentLayer())"), "([], 1)");
    // A bound method whose instance has gone is skipped.
    run("class Holder:\n"
        "    def go(self): events.append('holder')\n"
        "h = Holder(); s.SetScrollStartCallback(h.go); del h\n"
        "s.SetCurrentLayer(1, True)");
    EXPECT_EQ(evalText("events"), "['end']");
    run("s.SetCustomizedPagesIndicator('absent-on.png', 'absent-off.png')");
    EXPECT_EQ(logCount("setCustomizedPagesIndicator::activedIcon not found!"), 1);
    EXPECT_EQ(logCount("setCustomizedPagesIndicator::unactivedIcon not found!"), 1);
    run("dead = CScrollLayer.__new__(CScrollLayer)");
    EXPECT_EQ(evalText("dead.GetTotalLayer()"), "None");
    EXPECT_EQ(logCount("Warning: ScrollLayer getTotalLayer failed!("), 1);
    // Scripts read the indicators' base point as the position; the node itself still moves.
    run("s.SetPos(10, 20)");
    EXPECT_EQ(evalText("(s.GetPos(), s.BoundingBox()[:2])"), "((0.0, 0.0), (10.0, 20.0))");
}

TEST_F(ScrollLayerBinding, TouchesTurnPagesWithBothCallbacks) {
    run("s.InitWithLayers(pages, 0)\n"
        "s.SetScrollStartCallback(s.started); s.SetScrollEndCallback(lambda: events.append('end'))");
    frames(2);  // the scene starts running, and the layer hears touches
    // A tap: both callbacks once, the end after the eased move.
    finger_.drag(30, {}, 30);
    EXPECT_EQ(evalText("events"), "['start']");
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(events)") == 2; }));
    EXPECT_EQ(evalText("(events, s.GetCurrentLayer())"), "(['start', 'end'], 1)");
    run("s.SetIsAction(False)");
    struct Case {
        float from;
        std::initializer_list<float> moves;
        float to;
        long page;
    } cases[] = {
        {300, {270}, 150, 2},  // 150 to the left: the next page
        {300, {330}, 350, 2},  // 50 snaps back
        {300, {330}, 450, 1},  // 150 to the right: the previous page
        {300, {330}, 450, 1},  // none before the first
    };
    for (const Case& c : cases) {
        finger_.drag(c.from, c.moves, c.to);
        EXPECT_EQ(evalLong("s.GetCurrentLayer()"), c.page) << c.from << " to " << c.to;
    }
}

}  // namespace
}  // namespace engine::testing
