// CParallaxNode from scripts: children follow the node's absolute movement by their ratio.
#include "BindingTestHost.h"
#include "engine/2d/Node.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

class ParallaxNodeBinding : public BindingTest {
protected:
    // One visit of the tree under the script variable, as a frame does.
    void visit(const std::string& variable) {
        Python::PyRef wrapper = eval(variable);
        auto* root = dynamic_cast<Node*>(Python::liveRef(wrapper.get()));
        ASSERT_NE(root, nullptr);
        root->visit();
    }
};

TEST_F(ParallaxNodeBinding, ChildrenFollowTheAbsoluteMovementByTheirRatio) {
    run("root = CNode(); p = CParallaxNode(); root.AddChild(p)\n"
        "still, along, half = CNode(), CNode(), CNode()\n"
        "p.AddLayerChild(still, 1, 0, 0, 10, 20); p.AddLayerChild(along, 2, 1, 1, 5, 5)\n"
        "p.AddLayerChild(half, 3, 0.5, 0.25, 0, 0)\n"
        "root.SetPos(40, 0); p.SetPos(60, 80)");
    visit("root");
    // P = (100, 80): fixed at its offset on screen, moved along, moved by half and a quarter.
    EXPECT_EQ(evalText("(still.GetPos(), along.GetPos(), half.GetPos(), still.GetZ(), half.GetZ())"),
              "((-90.0, -60.0), (5.0, 5.0), (-50.0, -60.0), 1, 3)");
    EXPECT_EQ(evalText("still.ConvertToWorldSpace(0, 0)"), "(10.0, 20.0)");
    run("root.SetPos(0, 0); still.SetPos(1, 1)");
    visit("root");
    EXPECT_EQ(evalText("(still.GetPos(), along.GetPos(), half.GetPos())"), "((-50.0, -60.0), (5.0, 5.0), (-30.0, -60.0))");
    // Without movement the children keep where scripts put them.
    run("along.SetPos(7, 7)");
    visit("root");
    EXPECT_EQ(evalText("along.GetPos()"), "(7.0, 7.0)");
}

TEST_F(ParallaxNodeBinding, NoneAndRemovedChildrenAddNothing) {
    run("p = CParallaxNode(); c = CNode()");
    EXPECT_EQ(evalText("(p.AddLayerChild(None, 0, 1, 1, 0, 0), p.AddLayerChild(CNode.__new__(CNode), 0, 1, 1, 0, 0),"
                       " p.GetChildrenCount())"),
              "(None, None, 0)");
    EXPECT_EQ(raised("p.AddLayerChild(c, 0, 1, 1, 0)"), "TypeError");
    // A removed child is no longer placed, though its wrapper lives on.
    run("p.AddLayerChild(c, 0, 0, 0, 3, 3); p.RemoveChild(c, True); p.SetPos(50, 50); c.SetPos(9, 9)");
    visit("p");
    EXPECT_EQ(evalText("(c.GetPos(), p.GetChildrenCount())"), "((9.0, 9.0), 0)");
    run("d = CParallaxNode.__new__(CParallaxNode)");
    EXPECT_EQ(evalText("d.AddLayerChild(c, 0, 1, 1, 0, 0)"), "None");
    EXPECT_EQ(logCount("Warning: ParallaxNode AddLayerChild failed!("), 1);
}

}  // namespace
}  // namespace engine::testing
