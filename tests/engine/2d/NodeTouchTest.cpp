// Node touches: the listener's callbacks reach the node's script; claiming, swallowing and the
// front-most node first.
#include "SceneGraphTestSupport.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/window/GLView.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/Touch.h"

namespace engine::testing {
namespace {

// Sends touches through the event dispatcher and checks which nodes' script calls come out, and in
// what order. The fixture's script handler logs each call and answers whether the node claims the
// touch, with one chosen node refusing. Each test builds nodes under a running scene, enables
// their touches, dispatches phases and reads the log. Since the log grows across dispatches, tests
// that dispatch in rounds clear it in between.
struct ScriptCall {
    int kind, phase;
    Node* node;
};

class NodeTouch : public SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        setNodeTouchScriptHandler([this](int kind, int phase, Node* node, const void*, Event*) {
            calls.push_back({kind, phase, node});
            // Refusing is what lets a touch go on to the node behind. While refuser is null, every
            // logged node claims.
            return node != refuser;
        });
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene->asDirectorScene(), true);
        // The fixture holds its own reference to the touch and gives it up in TearDown, so one
        // touch serves all phases of a test.
        touch = new Touch();
        touch->setTouchInfo(0, 10, 10);
    }
    // The handler captures this fixture, so it has to be taken out before the fixture is
    // destroyed; otherwise a later touch would call into a dead object.
    void TearDown() override {
        setNodeTouchScriptHandler(nullptr);
        touch->release();
    }
    void touchPhase(int code) { EventDispatcher::getInstance()->dispatchTouches(code, {touch}); }

    std::vector<ScriptCall> calls;
    Scene* scene = nullptr;
    Node* refuser = nullptr;
    Touch* touch = nullptr;
};

TEST_F(NodeTouch, TheFrontNodeClaimsAndSwallowsAndAloneHearsTheRest) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    back->setTouchEnabled(true);
    front->setTouchEnabled(true);
    touchPhase(kTouchBegan);
    touchPhase(kTouchEnded);
    // Two calls rather than four: the back node hears neither the began, which the front one
    // swallowed, nor the ended, which goes to the claimer alone.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].node, front);
    EXPECT_EQ(calls[0].kind, 2);
    EXPECT_EQ(calls[0].phase, 0);
    EXPECT_EQ(calls[1].node, front);
    EXPECT_EQ(calls[1].phase, 2);
}

TEST_F(NodeTouch, AHigherGlobalZIsInFrontWhateverTheTreeOrder) {
    Node* raised = Node::create();
    Node* later = Node::create();
    Node* child = Node::create();
    scene->addChild(raised);
    scene->addChild(later);
    later->addChild(child);
    // By tree order raised would be the rearmost of the three, since it was added first. Its
    // global Z of 1 against 0 puts it in front.
    raised->setGlobalZOrder(1);
    for (Node* node : {raised, later, child}) node->setTouchEnabled(true);
    refuser = raised;  // lets the touch pass on, to show the order behind it
    touchPhase(kTouchBegan);
    // The refuser and then the child, which claims; the third node is never asked.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].node, raised);
    EXPECT_EQ(calls[1].node, child);  // equal global Z: the tree's front-most
    calls.clear();
    // At -1 the raised node falls behind both others. The child now refuses, so its parent is
    // asked next and claims, and raised hears nothing.
    raised->setGlobalZOrder(-1);
    refuser = child;
    touchPhase(kTouchBegan);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].node, child);
    EXPECT_EQ(calls[1].node, later);
}

TEST_F(NodeTouch, ARefusedBeganPassesOnAndAllAtOnceModeSendsTouchLists) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    refuser = front;
    // Only the back node leaves the default mode, so one dispatch has to serve a one-by-one
    // listener and an all-at-once listener. The latter's calls arrive as kind 3 instead of 2.
    back->setTouchMode(0);
    back->setTouchEnabled(true);
    front->setTouchEnabled(true);
    touchPhase(kTouchBegan);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].node, front);
    EXPECT_EQ(calls[1].node, back);
    EXPECT_EQ(calls[1].kind, 3);
    front->setTouchEnabled(false);
    // Disabling touches drops the listener itself, not just its calls.
    EXPECT_EQ(front->getTouchListener(), nullptr);
}

TEST_F(NodeTouch, OnlyModeOneHandsTouchesOneByOne) {
    struct Case {
        int mode;
        EventListener::Type listener;
        int scriptKind;
    } cases[] = {{0, EventListener::Type::TouchAllAtOnce, 3},
                 {1, EventListener::Type::TouchOneByOne, 2},
                 {2, EventListener::Type::TouchAllAtOnce, 3}};
    for (const Case& c : cases) {
        Node* node = Node::create();
        scene->addChild(node);
        node->setTouchEnabled(true);
        node->setTouchMode(c.mode);  // while enabled: the listener is made again for the mode
        ASSERT_NE(node->getTouchListener(), nullptr) << c.mode;
        EXPECT_EQ(node->getTouchListener()->getType(), c.listener) << c.mode;
        calls.clear();
        touchPhase(kTouchBegan);
        touchPhase(kTouchEnded);
        // One call for began and one for ended in each mode, so the all-at-once listener gets the
        // same phases.
        ASSERT_EQ(calls.size(), 2u) << c.mode;
        EXPECT_EQ(calls[0].kind, c.scriptKind) << c.mode;
        EXPECT_EQ(calls[0].node, node) << c.mode;
        // The node must be gone before the next round, or its listener would add calls to the next
        // case's count.
        node->setTouchEnabled(false);
        scene->removeChild(node);
    }
}

TEST_F(NodeTouch, NodesMadeWithoutAScriptHandlerSendNothingAndClaim) {
    // The handler from SetUp is taken out before the node is created, so the node is made without
    // one.
    setNodeTouchScriptHandler(nullptr);
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->setTouchEnabled(true);
    // Called directly instead of through the dispatcher, to see the answer itself: without a
    // handler the node claims the touch.
    EXPECT_TRUE(plain->onTouchBegan(touch, nullptr));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace engine::testing
