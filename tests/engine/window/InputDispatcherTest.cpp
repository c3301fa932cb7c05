// The dispatcher's calling order, claiming and swallowing of touches, and the listeners'
// availability rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/Touch.h"

namespace engine {
namespace {

class FakeNode : public DirectorNode {
public:
    bool running = true;
    bool isRunning() const override { return running; }
    void onEnter() override {}
    void onEnterTransitionDidFinish() override {}
    void onExit() override {}
    void onExitTransitionDidStart() override {}
    void cleanup() override {}
    void visit(const dmath::Mat4&, std::uint32_t) override {}
};

class ListOrder : public SceneGraphOrder {
public:
    std::vector<DirectorNode*> backToFront;
    void collectDrawOrder(std::vector<DirectorNode*>& nodes) override { nodes = backToFront; }
};

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = EventDispatcher::getInstance();
        dispatcher->setSceneGraphOrder(&order);
    }
    void TearDown() override {
        dispatcher->removeAllEventListeners();
        dispatcher->setSceneGraphOrder(nullptr);
    }

    EventListenerKeyboard* keyListener(const std::string& name) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this, name](int, Event*) { calls.push_back(name); };
        return listener;
    }
    void pressKey(int code) {
        auto* event = new EventKeyboard(code, true);
        dispatcher->dispatchEvent(event);
        event->release();
    }
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claims, bool swallows) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            calls.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        return listener;
    }

    EventDispatcher* dispatcher = nullptr;
    ListOrder order;
    std::vector<std::string> calls;
};

TEST_F(DispatcherTest, NegativeFixedThenFrontNodeFirstThenPositiveFixed) {
    FakeNode back, front;
    order.backToFront = {&back, &front};
    dispatcher->addEventListenerWithFixedPriority(keyListener("fixed+2"), 2);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("back"), &back);
    dispatcher->addEventListenerWithFixedPriority(keyListener("fixed-1"), -1);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("front"), &front);
    dispatcher->addEventListenerWithFixedPriority(keyListener("fixed+1"), 1);
    pressKey(124);
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed-1", "front", "back", "fixed+1", "fixed+2"}));
}

TEST_F(DispatcherTest, SkipsDisabledStoppedAndNotRunningListeners) {
    FakeNode stopped;
    stopped.running = false;
    EventListenerKeyboard* disabled = keyListener("disabled");
    disabled->setEnabled(false);
    dispatcher->addEventListenerWithFixedPriority(disabled, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("not running"), &stopped);
    EventListenerKeyboard* stopper = EventListenerKeyboard::create();
    stopper->onKeyPressed = [this](int, Event* event) {
        calls.push_back("stopper");
        event->stopPropagation();
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, 2);
    dispatcher->addEventListenerWithFixedPriority(keyListener("after stop"), 3);
    pressKey(124);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopper"}));
}

TEST_F(DispatcherTest, RefusesPriorityZeroAndEmptyKeyboardListeners) {
    dispatcher->addEventListenerWithFixedPriority(keyListener("zero"), 0);
    EventListenerKeyboard* empty = EventListenerKeyboard::create();
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    EXPECT_FALSE(empty->isRegistered());
    pressKey(124);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DispatcherTest, ListenerOfAGoneNodeIsDropped) {
    auto* node = new FakeNode;
    order.backToFront = {node};
    EventListenerKeyboard* listener = keyListener("node");
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    node->release();
    Director::getInstance()->purgeDeleteQueue();
    order.backToFront.clear();
    pressKey(124);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(listener->isRegistered());
    listener->release();
}

TEST_F(DispatcherTest, ListenerAddedDuringDispatchHearsTheNextEvent) {
    EventListenerKeyboard* adder = EventListenerKeyboard::create();
    adder->onKeyPressed = [this](int, Event*) {
        calls.push_back("adder");
        if (calls.size() == 1) dispatcher->addEventListenerWithFixedPriority(keyListener("late"), 5);
    };
    dispatcher->addEventListenerWithFixedPriority(adder, 1);
    pressKey(1);
    pressKey(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST_F(DispatcherTest, ClaimedTouchGoesOnlyToItsClaimerAndSwallowingHidesIt) {
    FakeNode low, high;
    order.backToFront = {&low, &high};
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("low", true, false), &low);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("high", true, true), &high);
    std::vector<std::size_t> allAtOnceCounts;
    EventListenerTouchAllAtOnce* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) { allAtOnceCounts.push_back(touches.size()); };
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    auto* touch = new Touch;
    dispatcher->dispatchTouches(EventTouch::kBegan, {touch});
    dispatcher->dispatchTouches(EventTouch::kMoved, {touch});
    dispatcher->dispatchTouches(EventTouch::kEnded, {touch});
    dispatcher->dispatchTouches(EventTouch::kMoved, {touch});
    EXPECT_EQ(calls, (std::vector<std::string>{"high:began", "high:moved", "high:ended"}));
    EXPECT_TRUE(allAtOnceCounts.empty());
    touch->release();
}

TEST_F(DispatcherTest, UnclaimedTouchesReachTheNextListenerAndAllAtOnce) {
    FakeNode node;
    order.backToFront = {&node};
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("refuses", false, true), &node);
    dispatcher->addEventListenerWithFixedPriority(touchListener("claims", true, false), 1);
    std::vector<std::size_t> allAtOnceCounts;
    EventListenerTouchAllAtOnce* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) { allAtOnceCounts.push_back(touches.size()); };
    dispatcher->addEventListenerWithFixedPriority(all, 2);
    auto* first = new Touch;
    auto* second = new Touch;
    dispatcher->dispatchTouches(EventTouch::kBegan, {first, second});
    EXPECT_EQ(calls, (std::vector<std::string>{"refuses:began", "claims:began", "refuses:began", "claims:began"}));
    EXPECT_EQ(allAtOnceCounts, (std::vector<std::size_t>{2}));
    first->release();
    second->release();
}

TEST_F(DispatcherTest, CustomEventsGoToTheirNameOnly) {
    std::vector<void*> seen;
    dispatcher->addCustomEventListener("director_after_draw", [&](EventCustom* event) { seen.push_back(event->getUserData()); });
    int other = 0;
    dispatcher->addCustomEventListener("something_else", [&](EventCustom*) { ++other; });
    int data = 7;
    dispatcher->dispatchCustomEvent(std::string("director_after_draw"), &data);
    static_cast<DirectorEvents*>(dispatcher)->dispatchCustomEvent("director_after_draw");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &data);
    EXPECT_EQ(seen[1], Director::getInstance());
    EXPECT_EQ(other, 0);
}

TEST_F(DispatcherTest, DisabledDispatcherDeliversNothing) {
    dispatcher->addEventListenerWithFixedPriority(keyListener("any"), 1);
    dispatcher->setEnabled(false);
    pressKey(1);
    dispatcher->setEnabled(true);
    EXPECT_TRUE(calls.empty());
}

TEST(EventListeners, CloneCopiesNativeCallbacksOnly) {
    int pressed = 0;
    EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](int, Event*) { ++pressed; };
    EventListenerKeyboard* copy = keyboard->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->checkAvailable());
    EXPECT_FALSE(EventListenerKeyboard::create()->checkAvailable());
    EXPECT_TRUE(EventListenerMouse::create()->checkAvailable());
    EXPECT_FALSE(EventListenerAcceleration::create({})->checkAvailable());
    EXPECT_TRUE(EventListenerGyro::create([](const Acceleration&, Event*) {})->checkAvailable());
    EXPECT_FALSE(EventListenerHotKey::create()->checkAvailable());
    EXPECT_EQ(EventListenerGyro::create({})->getListenerID(), "__cc_gyro");
    EXPECT_EQ(static_cast<int>(EventListenerHotKey::create()->getType()), 10);
}

TEST(EventListeners, HotKeysAreRefusedOnThisPlatform) {
    EventListenerHotKey* listener = EventListenerHotKey::create();
    EXPECT_FALSE(listener->registerHotKey("save", 2, 47));
    EXPECT_TRUE(listener->getHotKeys().empty());
    listener->unregisterHotKey("never registered");
    EXPECT_EQ(listener->nameOfId(3), "");
}

}  // namespace
}  // namespace engine
