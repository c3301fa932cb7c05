// CDrawNode and CRegionQuadtree through scripts: primitives reach the twin, bad arguments are
// printed and draw nothing (DrawCircle raises), regions by id with the padding clamped.
#include "ResourceGLHost.h"
#include "bindings/MathModule.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/DrawNodeProxy.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "script/BuiltinModules.h"
#include "script/RefObject.h"
#include "tests/support/ConfigurationOverride.h"

namespace engine::testing {
namespace {

class DrawingBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        ASSERT_NE(Python::installModule("C_math", PyInit_C_math), nullptr);
        run("from C_math import CRegionQuadtree");
    }
    // Triangle, line and point vertices of the script's draw node.
    std::array<int, 3> counts(const std::string& variable) {
        Python::PyRef wrapper = eval(variable);
        auto* node = dynamic_cast<DrawNode*>(Python::liveRef(wrapper.get()));
        std::array<int, 3> c{-1, -1, -1};
        if (!node) return c;
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        manager->postRenderFlushTask([&] {
            for (int k = 0; k < 3; ++k) c[k] = node->getProxy()->buffer(DrawNodeProxy::Kind(k)).count;
        });
        manager->flushRenderThread();
        return c;
    }
};

TEST_F(DrawingBinding, DrawNodePrimitivesAndBadArguments) {
    run("d = CDrawNode()\n"
        "d.DrawDot(10, 10, 5, 255, 0, 0, 128)\n"
        "d.DrawLine(0, 0, 5, 5, 255, 255, 255, 255)\n"
        "d.DrawPolygon([(0, 0), (10, 0), (10, 10)], 255, 0, 0, 255, 0, 0, 0, 0, 0)\n"
        "d.DrawCircle(5, 5, 3, 8, 255, 255, 255, 255, solid=True, drawLineToCenter=True)\n"
        "d.DrawCubicBezier(0, 0, 1, 1, 2, 2, 3, 0, 4, 255, 255, 255, 255)\n");
    EXPECT_EQ(counts("d"), (std::array<int, 3>{6 + 3 + 18, 2 + 8, 0}));
    EXPECT_EQ(evalText("(d.GetBlendFunc(), d.SetLineWidth(3.5))"), "((1, 771), None)");

    const int printed = logCount("TypeError");
    EXPECT_EQ(evalText("(d.DrawLine(0, 'x', 5, 5, 1, 1, 1, 1), d.DrawDot(1, 2), d.SetBlendFunc('a', 1))"),
              "(None, None, None)");
    EXPECT_EQ(evalText("d.DrawPolygon([], 1, 1, 1, 1, 0, 0, 0, 0, 0)"), "None");
    EXPECT_EQ(evalText("d.DrawPolygon([(0, 0), 'no', (1, 1)], 1, 1, 1, 1, 0, 0, 0, 0, 0)"), "None");
    EXPECT_EQ(evalText("d.DrawPolygon(((0, 0), (1, 0), (1, 1)), 1, 1, 1, 1, 0, 0, 0, 0, 0)"), "None");
    EXPECT_EQ(logCount("TypeError") - printed, 5);
    EXPECT_EQ(counts("d"), (std::array<int, 3>{27, 10, 0}));
    EXPECT_EQ(raised("d.DrawCircle(5, 5, 'r', 8, 1, 1, 1, 1)"), "TypeError");

    run("d.Clear()");
    EXPECT_EQ(counts("d"), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(DrawingBinding, RegionQuadtreeFromScripts) {
    ProbeAnswers answers = readDriverAnswers();
    answers.maxTextureSize = 4096;
    probeConfigurationWith(answers);
    run("q = CRegionQuadtree(256, 3)");
    EXPECT_EQ(evalText("(q.GetRegion(1, 30, 30), q.GetRegion(1, 5, 5), q.GetRegion(2, 30, 30))"),
              "((225, 225), (225, 225), (193, 225))");
    run("q.RemoveRegion(1)");
    EXPECT_EQ(evalText("(q.RemoveRegion(99), q.GetRegion(3, 30, 30))"), "(None, (225, 225))");
    // Padding 100 stays (below half the size) but passes half a 32-pixel cell: no tree.
    EXPECT_EQ(evalText("CRegionQuadtree(256, 3, 100).GetRegion(1, 1, 1)"), "(0, 0)");
    // Padding 0 becomes 1; one 64-pixel block per region of a 128 tree of depth 1.
    run("p = CRegionQuadtree(128, 1, padding=0)");
    EXPECT_EQ(evalText("[p.GetRegion(i, 60, 60) for i in range(5)]"), "[(65, 65), (1, 65), (1, 1), (65, 1), (0, 0)]");
    // Not set up (the depth passes log2 of the side): every answer is (0, 0).
    EXPECT_EQ(evalText("CRegionQuadtree(64, 7).GetRegion(1, 1, 1)"), "(0, 0)");
    EXPECT_EQ(raised("CRegionQuadtree('a', 3)"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
