// CNode through scripts: the method pattern (dead wrappers, parse errors, object arguments),
// the return rule, the tree, transforms and camera masks.
#include "BindingTestHost.h"

namespace engine::testing {
namespace {

using NodeBinding = BindingTest;

TEST_F(NodeBinding, DeadWrapperWarnsAndAnswersNone) {
    run("n = CNode.__new__(CNode)");  // never initialised: unlinked
    // A dead wrapper answers None instead of raising, so scripts that outlive their node carry on;
    // the warning names the method that was called.
    EXPECT_EQ(evalText("n.GetPos()"), "None");
    EXPECT_EQ(evalText("n.GetChildren()"), "None");
    EXPECT_EQ(logCount("Warning: Node getPosition failed!("), 1);
    EXPECT_EQ(logCount("Warning: Node getChildren failed!("), 1);
}

TEST_F(NodeBinding, ParseErrorsAndUnusableObjects) {
    run("n = CNode()");
    EXPECT_EQ(raised("n.SetRotation('x')"), "TypeError");
    EXPECT_EQ(raised("n.AddChild(None)"), "TypeError");
    EXPECT_EQ(evalText("n.RemoveChild(None, 1)"), "None");  // None does nothing
    // z is given twice here, once by position and once by name, which argument parsing refuses.
    EXPECT_EQ(raised("n.AddChild(CNode(), 1, z=2)"), "TypeError");
}

TEST_F(NodeBinding, ReturnedNodesReuseTheirWrapper) {
    // Entrust lets the parent keep b after del drops the script's wrapper, so the first lookup of
    // tag 8 has to make a new one. While first holds it, the second lookup must find the same
    // object. The wrapper of a is still alive, so it comes back with its script class.
    run("class Mine(CNode):\n    pass\n"
        "p = CNode(); a = Mine(); p.AddChild(a, tag=7); b = CNode(); b.Entrust(); p.AddChild(b, 3, 8); del b\n"
        "first = p.GetChildByTag(8); second = p.GetChildByTag(8)");
    EXPECT_EQ(evalLong("first is second"), 1);
    EXPECT_EQ(evalText("type(p.GetChildByTag(7)).__name__"), "Mine");
    EXPECT_EQ(evalText("type(first).__name__"), "CNode");
    EXPECT_EQ(evalLong("first == p.GetChildByTag(8) and hash(first) == hash(second)"), 1);
    EXPECT_EQ(evalText("p.GetChildByTag(99)"), "None");
    EXPECT_EQ(evalLong("a.GetParent() is p"), 1);
    EXPECT_EQ(evalText("CNode().GetParent()"), "None");
}

TEST_F(NodeBinding, AddChildKeepsTheOwnZUnlessGiven) {
    run("p = CNode(); c = CNode(); c.SetZ(4); p.AddChild(c, tag=7)");
    EXPECT_EQ(evalLong("c.GetZ()"), 4);
    EXPECT_EQ(evalLong("c.GetTag()"), 7);
    // No tag is passed, so the node keeps its own 5, while the given z replaces the one it had.
    run("d = CNode(); d.SetTag(5); p.AddChild(d, z=3)");
    EXPECT_EQ(evalLong("d.GetZ()"), 3);
    EXPECT_EQ(evalLong("d.GetTag()"), 5);
    run("e = CNode(); e.SetParent(p, 2, 9)");
    EXPECT_EQ(evalLong("e.GetTag() == 9 and e.GetZ() == 2"), 1);
}

TEST_F(NodeBinding, ChildrenComeSortedByZ) {
    // Entrusted: dropping the script's wrapper leaves the node to its parent.
    run("p = CNode()\nfor z in (2, -1, 0):\n    c = CNode(); c.Entrust(); c.SetTag(z); p.AddChild(c, z)\ndel c");
    EXPECT_EQ(evalText("[c.GetTag() for c in p.GetChildren()]"), "[-1, 0, 2]");
    EXPECT_EQ(evalLong("p.GetChildrenCount()"), 3);
    EXPECT_EQ(evalText("type(p.GetChildren()).__name__"), "tuple");
}

TEST_F(NodeBinding, PositionScaleAndRotation) {
    // Two arguments also set the depth, to 0, so the 5 from the first call does not remain.
    run("n = CNode(); n.SetPos(1, 2, 5); n.SetPos(10, 20)");
    EXPECT_EQ(evalText("n.GetPos3D()"), "(10.0, 20.0, 0.0)");
    run("n.SetScale(2)");
    EXPECT_EQ(evalText("n.GetScale(withZ=1)"), "(2.0, 2.0, 2.0)");
    // With two factors the z scale stays at the 2 set before.
    run("n.SetScale(2, 3)");
    EXPECT_EQ(evalText("n.GetScale(True)"), "(2.0, 3.0, 2.0)");
    // A y factor of 0 counts as not given and takes the x factor, hence 5 for both.
    run("n.SetScale(5, 0, 4)");
    EXPECT_EQ(evalText("n.GetScale(1)"), "(5.0, 5.0, 4.0)");
    EXPECT_EQ(evalText("n.GetScale()"), "(5.0, 5.0)");
    run("n.SetRotation(30); n.SetAnchorPoint(0.5, 0.25); n.SetContentSize(8, 6); n.SetColor(1, 2, 3)");
    EXPECT_EQ(evalText("(n.GetRotation(), n.GetAnchorPoint(), n.GetContentSize(), n.GetColor())"),
              "(30.0, (0.5, 0.25), (8.0, 6.0), (1, 2, 3))");
    run("n.SetOpacity(256)");  // "B" keeps the low byte
    EXPECT_EQ(evalLong("n.GetOpacity()"), 0);
}

// By default the mask is a camera number; with bitwise it is the bit field itself. Reading a
// number gives the lowest set bit: 6 is binary 110, so 1. A field without bits reads as 9. Setting
// number 3 stores 1 << 3 = 8, and 20 is out of range and stores 0.
TEST_F(NodeBinding, CameraMasks) {
    run("n = CNode(); n.SetCameraMask(6, bitwise=1)");
    EXPECT_EQ(evalLong("n.GetCameraMask()"), 1);
    EXPECT_EQ(evalLong("n.GetCameraMask(bitwise=1)"), 6);
    run("n.SetCameraMask(0, bitwise=1)");
    EXPECT_EQ(evalLong("n.GetCameraMask()"), 9);
    run("n.SetCameraMask(3)");
    EXPECT_EQ(evalLong("n.GetCameraMask(1)"), 8);
    run("n.SetCameraMask(20)");
    EXPECT_EQ(evalLong("n.GetCameraMask(1)"), 0);
}

TEST_F(NodeBinding, SecondInitLogsAndRelinks) {
    // The second __init__ links a fresh node, so the tag 3 is lost and the default -1 shows.
    run("n = CNode(); n.SetTag(3); n.__init__()");
    EXPECT_EQ(evalLong("n.GetTag()"), -1);
    drainLog();
    EXPECT_EQ(logCount("ERROR: Instance is __init__ more than one!"), 1);
}

TEST_F(NodeBinding, RayTestThroughTheContentRectangle) {
    run("n = CNode(); n.SetContentSize(10, 10)");
    // The two triples are points, not origin and direction: the line from z 10 to z -10 at (5, 5)
    // meets the node's plane at (5, 5, 0). A result starts with 1 for a hit and 0 for a miss.
    EXPECT_EQ(evalText("n.CheckIntersectWithRay(5, 5, 10, 5, 5, -10)"), "(1, 5.0, 5.0, 0.0)");
    EXPECT_EQ(evalLong("n.CheckIntersectWithRay(50, 50, 10, 50, 50, -10)[0]"), 0);
    EXPECT_EQ(evalText("n.GetComponent('none')"), "None");
    EXPECT_EQ(raised("n.ConvertTouchToNodeSpace(None)"), "TypeError");
}

TEST_F(NodeBinding, TouchSwitches) {
    run("n = CNode()");
    EXPECT_EQ(evalText("(n.IsTouchEnabled(), n.GetTouchMode(), n.IsSwallowsTouches())"), "(0, 1, 1)");
    // Each setter gets the opposite of the default checked above, so a setter without effect would
    // show.
    run("n.SetTouchEnabled(1); n.SetTouchMode(0); n.SetSwallowsTouches(0)");
    EXPECT_EQ(evalText("(n.IsTouchEnabled(), n.GetTouchMode(), n.IsSwallowsTouches())"), "(1, 0, 0)");
}

TEST_F(NodeBinding, TablesHaveTheirEntries) {
    // Names a type's own methods share with the Node set count once.
    const std::pair<const char*, int> tables[] = {
        {"CNode", 98}, {"CSprite", 125}, {"CClippingNode", 104}, {"CGroupRenderNode", 103}, {"CScissorNode", 100},
        {"CLayer", 98}, {"CLayerColor", 101}, {"CLayerGradient", 102}, {"CScene", 103}, {"CScheduler", 9},
        {"CTimerScriptHandler", 12}, {"CMoveTo", 13}, {"CShow", 12}, {"CEaseIn", 12}, {"CDisplayLinkDirector", 77},
        {"CTextureCache", 18}};
    // dir() lists inherited names too, so a method added to a base type raises the count of each
    // type below it. The capital first letter filters out Python's own underscore names. A change
    // to a method table has to be matched in the numbers above.
    for (const auto& [type, entries] : tables) {
        EXPECT_EQ(evalLong(std::string("len([m for m in dir(") + type + ") if m[0].isupper()])"), entries) << type;
    }
}

}  // namespace
}  // namespace engine::testing
