// The child tree: adding refusals, removal and clean-up, order, names, settings that recurse.
#include "SceneGraphTestSupport.h"

#include "engine/2d/Action.h"
#include "engine/2d/Component.h"
#include "engine/2d/Sprite.h"

namespace engine::testing {
namespace {

// Builds small node trees and checks the rules for changing them: which additions are refused,
// what removal does to actions, and which settings pass down to children. Most tests call the
// tree's methods directly on nodes that never enter a scene, which matters because removal treats
// running and stopped parents differently. Where a running node is needed, the test calls onEnter
// itself. Refusals are observed through the error lines the fixture collects, together with the
// unchanged tree.
class NodeTree : public SceneGraphTest {};

// An action that never finishes, to see whether a node's actions survive.
struct EndlessAction : FiniteTimeAction {
    // Never being done keeps the action counted as running until something removes it, so the
    // count shows whether clean-up took place.
    bool isDone() const override { return false; }
};

// Autoreleased, as the engine's own create functions make them.
template <class T>
T* made() {
    // The new object's own reference is handed to the autorelease pool, so callers must not
    // release it.
    T* object = new T();
    object->autorelease();
    return object;
}

// Nodes come from the huge-page heap, whose blocks start on a cache line (so does the ordinary
// heap's fallback for larger nodes): a visit then reads the same lines of every node.
TEST_F(NodeTree, EveryKindOfNodeStartsOnACacheLine) {
    // The payload makes this node larger than 8 KB, to reach the path for larger nodes.
    struct LargeNode : Node {
        char payload[8192] = {};
    };
    // Several rounds, since a single block could land on a 64-byte boundary by chance.
    for (int i = 0; i < 8; ++i) {
        for (const void* node : {static_cast<const void*>(made<Node>()), static_cast<const void*>(made<Sprite>()),
                                 static_cast<const void*>(made<LargeNode>())})
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % 64, 0u) << i;
    }
}

TEST_F(NodeTree, AddingTwiceOrToItselfOrAnAncestorIsRefusedWithOneLine) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);

    middle->addChild(leaf);
    root->addChild(leaf);
    // One line for each refused call: the first repeats the same parent, the second tries another
    // parent while the leaf still has one. The counts below show that the leaf stays where it was.
    EXPECT_EQ(errors.count("ERROR:child already added. It can't be added again,py stack:\n: "), 2);
    EXPECT_EQ(middle->getChildrenCount(), 1u);
    EXPECT_EQ(root->getChildrenCount(), 1u);

    Node* loner = Node::create();
    loner->addChild(loner);
    EXPECT_EQ(errors.count("ERROR:add child is itself. It can't be added again,py stack:\n: "), 1);

    // The root has no parent, so only the ancestor check stands between it and a cycle.
    leaf->addChild(root);
    EXPECT_EQ(errors.count("ERROR:add child is an ancestor"), 1);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_TRUE(leaf->getChildren().empty());
    EXPECT_TRUE(root->isVisibleInTree());  // walks the tree upwards: ends
}

TEST_F(NodeTree, RemovingFromAStoppedParentKeepsActionsButRemoveAllCleansThem) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a);
    parent->addChild(b);
    a->runAction(made<EndlessAction>());
    b->runAction(made<EndlessAction>());

    // Clean-up is asked for, but the parent never entered, so the action survives.
    parent->removeChild(a, true);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(a->getParent(), nullptr);

    // The opposite case: clean-up is declined, yet the actions of b are gone.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(NodeTree, SecondDrawOrderIsClampedAndInheritedByLaterChildren) {
    Node* parent = Node::create();
    parent->setSecondDrawOrder(7);
    // 7 is above the top value, so it is stored as 3.
    EXPECT_EQ(parent->getSecondDrawOrder(), 3);
    parent->setSecondDrawOrder(1);
    Node* child = Node::create();
    // The order is taken over when the child is added, after the parent's value was set to 1.
    parent->addChild(child);
    EXPECT_EQ(child->getSecondDrawOrder(), 1);
}

TEST_F(NodeTree, CameraMaskCountsBitsOneToNineForMultiCamera) {
    struct Case {
        std::uint16_t mask;
        // Bits are counted from 0, and two or more among bits 1 to 9 make a node multi-camera.
        // 0b110 has bits 1 and 2; 0b11 has only bit 1 in range, since bit 0 does not count;
        // 0b1000000010 has bits 9 and 1; in the last row bit 10 is out of range and bit 1 stands
        // alone.
        bool multi;
    } cases[] = {{0b110, true}, {0b11, false}, {0b1000000000, false}, {0b1000000010, true}, {1u << 10 | 2, false}};
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setCameraMask(c.mask);
        EXPECT_EQ(node->isMultiCamera(), c.multi) << c.mask;
    }
}

TEST_F(NodeTree, Force2DReachesChildrenOnlyWhileNoDepthTestReachesEveryLevel) {
    Node* top = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    top->addChild(child);
    child->addChild(grandchild);
    // Both calls ask for recursion with the same arguments, but this one stops at the direct
    // children while the next goes down to the grandchild.
    top->setForce2DRender(true, true);
    top->setNoDepthTest(true, true);
    EXPECT_TRUE(top->isForce2DRender());
    EXPECT_TRUE(child->isForce2DRender());
    EXPECT_FALSE(grandchild->isForce2DRender());
    EXPECT_TRUE(grandchild->isNoDepthTest());
}

TEST_F(NodeTree, GetScaleAnswersScaleXAndComplainsWhenTheAxesDiffer) {
    Node* node = Node::create();
    node->setScale(2, 3);
    // The X value is still returned after the complaint, so callers get a usable number.
    EXPECT_EQ(node->getScale(), 2);
    EXPECT_EQ(errors.count("Node::getScale(). ScaleX != ScaleY. Don't know which one to return:\n Stack:\n "), 1);
}

TEST_F(NodeTree, NamesAreFoundByHashAndTextDepthFirst) {
    Node* root = Node::create();
    Node* first = Node::create();
    Node* deep = Node::create();
    Node* second = Node::create();
    root->addChild(first, 0, "first");
    // Two nodes share the name "target" at different depths, so the plain and the recursive search
    // must give different answers.
    first->addChild(deep, 0, "target");
    root->addChild(second, 0, "target");
    EXPECT_EQ(root->getChildByName("target"), second);
    // The search goes down into the first child before it looks at the second, so the deeper node
    // wins over the direct child.
    EXPECT_EQ(root->getChildByNameRecursive("target"), deep);
    EXPECT_EQ(root->getChildByName("missing"), nullptr);
    // An integer as third argument selects the overload that sets a tag instead of a name.
    root->addChild(Node::create(), 0, 42);
    EXPECT_NE(root->getChildByTag(42), nullptr);
    EXPECT_EQ(nodeNameHash(""), 0x811C9DC5u);
}

TEST_F(NodeTree, DestroyStopsARunningNodeUntilItEntersAgain) {
    Node* parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    // The child was added before its parent entered, so it starts running through the parent's
    // onEnter.
    parent->onEnter();
    node->runAction(made<EndlessAction>());
    node->destroy();
    EXPECT_TRUE(node->isDestroyed());
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->retain();
    parent->removeChild(node, false);
    // The parent is still running, so adding the node makes it enter again, which clears the
    // destroyed state.
    parent->addChild(node);
    EXPECT_FALSE(node->isDestroyed());
    EXPECT_TRUE(node->isRunning());
}

TEST_F(NodeTree, CascadedOpacityAndColourHonourTheDisableSwitches) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* keeper = Node::create();
    parent->addChild(child);
    parent->addChild(keeper);
    // Only opacity is cut off for this node.
    keeper->setDisableParentCascadeOpacity(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    // The child's own opacity is 255, so it shows the parent's 128 in full; keeper stays at its
    // own 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(keeper->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    parent->removeChild(child);
    // The child's own values were never changed by the cascade, so they show again once the parent
    // is gone.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Counts the calls a node passes on to its component, so a test can see whether the component is
// still attached.
struct CountingComponent : Component {
    int updates = 0, enters = 0;
    void update(float) override { ++updates; }
    void onEnter() override { ++enters; }
};

TEST_F(NodeTree, ComponentsRunWithTheNodesUpdateAndEnter) {
    Node* node = Node::create();
    // The test keeps the reference from new, so it can still read the counters after the node has
    // let the component go, and it releases the component at the end.
    auto* component = new CountingComponent();
    component->setName("counter");
    // A name alone does not make the component findable; it has to be added to the node first.
    EXPECT_EQ(node->getComponent("counter"), nullptr);
    ASSERT_TRUE(node->addComponent(component));
    EXPECT_EQ(node->getComponent("counter"), component);
    node->update(0.1f);
    node->onEnter();
    EXPECT_EQ(component->updates, 1);
    EXPECT_EQ(component->enters, 1);
    EXPECT_TRUE(node->removeComponent(component));
    EXPECT_EQ(node->getComponent("counter"), nullptr);
    node->update(0.1f);
    // The second update ran after removal, so the count stays at 1.
    EXPECT_EQ(component->updates, 1);
    component->release();
}

}  // namespace
}  // namespace engine::testing
