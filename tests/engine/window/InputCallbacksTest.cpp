// The window's GLFW callbacks driven directly: key codes, the director's key hooks, mouse
// events and touches, scrolling, pseudo keys, the native key queue and simulated touches.
#include <GLFW/glfw3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/ImeInput.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputWindowState.h"
#include "engine/window/KeyboardCodes.h"
#include "tests/engine/window/TouchesLeftDown.h"

namespace engine {
namespace {

class RecordingHook : public DirectorHook {
public:
    std::vector<std::vector<DirectorHookArg>> calls;
    std::optional<std::int64_t> call(std::initializer_list<DirectorHookArg> arguments) override {
        calls.emplace_back(arguments);
        return 0;
    }
};

struct Key {
    int code;
    bool pressed;
    bool operator==(const Key&) const = default;
};

struct Mouse {
    int type, button;
    float x, y, scrollX, scrollY;
};

class InputCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = GLViewImpl::create();
        view->retain();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, kExactFit);
        installInput(view);
        for (DirectorHookKind kind : {DirectorHookKind::KeyPressed, DirectorHookKind::CtrlAndKeyPressed,
                                      DirectorHookKind::AltAndKeyPressed, DirectorHookKind::MouseScroll}) {
            hooks[static_cast<int>(kind)] = std::make_shared<RecordingHook>();
            Director::getInstance()->setHook(kind, hooks[static_cast<int>(kind)]);
        }
        EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
        keyboard->onKeyPressed = [this](int code, Event*) { keys.push_back({code, true}); };
        keyboard->onKeyReleased = [this](int code, Event*) { keys.push_back({code, false}); };
        dispatcher()->addEventListenerWithFixedPriority(keyboard, 1);
        EventListenerMouse* mouse = EventListenerMouse::create();
        auto record = [this](EventMouse* e) {
            mice.push_back({e->getMouseEventType(), e->getMouseButton(), e->getCursorX(), e->getCursorY(),
                            e->getScrollX(), e->getScrollY()});
        };
        mouse->onMouseDown = mouse->onMouseUp = mouse->onMouseMove = mouse->onMouseScroll = record;
        dispatcher()->addEventListenerWithFixedPriority(mouse, 1);
        EventListenerTouchAllAtOnce* touch = EventListenerTouchAllAtOnce::create();
        auto recordTouches = [this](int code) {
            return [this, code](const std::vector<Touch*>& list, Event*) {
                for (Touch* t : list) touches.push_back({code, t->getId(), t->getMode()});
            };
        };
        touch->onTouchesBegan = recordTouches(0);
        touch->onTouchesMoved = recordTouches(1);
        touch->onTouchesEnded = recordTouches(2);
        touch->onTouchesCancelled = recordTouches(3);
        dispatcher()->addEventListenerWithFixedPriority(touch, 1);
    }
    void TearDown() override {
        testing::cancelTouchesLeftDown(*view);
        dispatcher()->removeAllEventListeners();
        for (auto& hook : hooks)
            if (hook) hook.reset();
        for (int kind = 0; kind < static_cast<int>(DirectorHookKind::Count); ++kind)
            Director::getInstance()->setHook(static_cast<DirectorHookKind>(kind), nullptr);
        WndInputManager::getInstance()->setIsOpenWndInput(false);
        view->release();
    }

    static EventDispatcher* dispatcher() { return EventDispatcher::getInstance(); }
    std::vector<std::int64_t> hookInts(DirectorHookKind kind) {
        std::vector<std::int64_t> out;
        for (auto& call : hooks[static_cast<int>(kind)]->calls) out.push_back(std::get<std::int64_t>(call.at(0)));
        return out;
    }
    void key(int glfwKey, int action, int modifiers = 0) { onKeyCallback(nullptr, glfwKey, 0, action, modifiers); }

    struct TouchSeen {
        int code, index, mode;
        bool operator==(const TouchSeen&) const = default;
    };

    GLViewImpl* view = nullptr;
    std::shared_ptr<RecordingHook> hooks[static_cast<int>(DirectorHookKind::Count)];
    std::vector<Key> keys;
    std::vector<Mouse> mice;
    std::vector<TouchSeen> touches;
};

TEST(KeyboardCodes, GlfwKeysMapToEngineKeyCodes) {
    const std::pair<int, int> cases[] = {{GLFW_KEY_SPACE, 59}, {GLFW_KEY_APOSTROPHE, 67}, {GLFW_KEY_COMMA, 72},
                                         {GLFW_KEY_9, 85},     {GLFW_KEY_A, 124},          {GLFW_KEY_Z, 149},
                                         {GLFW_KEY_ESCAPE, 6}, {GLFW_KEY_ENTER, 164},      {GLFW_KEY_BACKSPACE, 7},
                                         {GLFW_KEY_LEFT, 26},  {GLFW_KEY_UP, 28},          {GLFW_KEY_F1, 47},
                                         {GLFW_KEY_F12, 58},   {GLFW_KEY_F13, 0},          {GLFW_KEY_KP_0, 76},
                                         {GLFW_KEY_KP_ENTER, 35}, {GLFW_KEY_RIGHT_SUPER, 19}, {GLFW_KEY_MENU, 0},
                                         {127, 200},           {130, 206},                 {GLFW_KEY_WORLD_2, 0}};
    for (const auto& [glfwKey, code] : cases) EXPECT_EQ(engineKeyCode(glfwKey), code) << glfwKey;
    EXPECT_EQ(engineKeyCode(999), 0);
}

TEST(KeyboardCodes, HotKeyCodesRoundTripThroughVirtualKeys) {
    const std::pair<int, int> cases[] = {{6, 27}, {7, 8}, {8, 9}, {26, 37}, {27, 39}, {28, 38}, {29, 40},
                                         {164, 13}, {47, 112}, {58, 123}, {65, 65}, {90, 90}};
    for (const auto& [code, vk] : cases) {
        EXPECT_EQ(hotKeyVirtualKey(code), vk) << code;
        EXPECT_EQ(hotKeyEngineCode(vk), code) << vk;
    }
}

TEST_F(InputCallbacksTest, PressAndReleaseSendKeyEventsButRepeatsDoNot) {
    key(GLFW_KEY_A, GLFW_PRESS);
    key(GLFW_KEY_A, GLFW_REPEAT);
    key(GLFW_KEY_A, GLFW_RELEASE);
    key(GLFW_KEY_MENU, GLFW_PRESS);
    EXPECT_EQ(keys, (std::vector<Key>{{124, true}, {124, false}, {0, true}}));
}

TEST_F(InputCallbacksTest, EditingKeysReachTheDirectorsKeyHookOnPress) {
    for (int k : {GLFW_KEY_ENTER, GLFW_KEY_ESCAPE, GLFW_KEY_TAB, GLFW_KEY_LEFT, GLFW_KEY_UP, GLFW_KEY_RIGHT,
                  GLFW_KEY_DOWN, GLFW_KEY_F1, GLFW_KEY_F12, GLFW_KEY_A})
        key(k, GLFW_PRESS);
    key(GLFW_KEY_ENTER, GLFW_REPEAT);
    EXPECT_EQ(hookInts(DirectorHookKind::KeyPressed),
              (std::vector<std::int64_t>{13, 6, 9, 37, 38, 39, 40, 112, 123}));
}

TEST_F(InputCallbacksTest, ControlAndAltCombinationsCallTheirHooksOnly) {
    key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, GLFW_MOD_CONTROL);
    key(GLFW_KEY_C, GLFW_PRESS, GLFW_MOD_CONTROL);
    key(GLFW_KEY_F4, GLFW_PRESS, GLFW_MOD_ALT);
    key(GLFW_KEY_ENTER, GLFW_PRESS, GLFW_MOD_CONTROL);
    EXPECT_EQ(hookInts(DirectorHookKind::CtrlAndKeyPressed), (std::vector<std::int64_t>{67, 257}));
    EXPECT_EQ(hookInts(DirectorHookKind::AltAndKeyPressed), (std::vector<std::int64_t>{293}));
    EXPECT_TRUE(hooks[static_cast<int>(DirectorHookKind::KeyPressed)]->calls.empty());
}

TEST_F(InputCallbacksTest, MouseButtonsEmulateTouchesAndSendMouseEvents) {
    onCursorPosCallback(nullptr, 100, 40);
    onMouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    onCursorPosCallback(nullptr, 110, 50);
    onMouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    onMouseButtonCallback(nullptr, 3, GLFW_PRESS, 0);
    EXPECT_EQ(touches, (std::vector<TouchSeen>{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}));
    ASSERT_EQ(mice.size(), 5u);
    EXPECT_EQ(mice[1].type, EventMouse::kMouseDown);
    EXPECT_EQ(mice[1].button, GLFW_MOUSE_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(mice[1].x, 100);
    EXPECT_FLOAT_EQ(mice[1].y, 600);  // the origin is bottom left
    EXPECT_EQ(mice[3].type, EventMouse::kMouseUp);
    EXPECT_EQ(mice[4].button, 3);
    EXPECT_EQ(touches.size(), 3u);  // button 3 is no touch
}

TEST_F(InputCallbacksTest, ScrollIsNegatedForEventAndHook) {
    onScrollCallback(nullptr, 0.5, 2);
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_EQ(mice[0].type, EventMouse::kMouseScroll);
    EXPECT_FLOAT_EQ(mice[0].scrollX, 0.5f);
    EXPECT_FLOAT_EQ(mice[0].scrollY, -2);
    const auto& calls = hooks[static_cast<int>(DirectorHookKind::MouseScroll)]->calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<double>(calls[0][1]), -2);
}

TEST_F(InputCallbacksTest, WindowBurstsGiveOnePseudoKeyAndEveryResizeItsEvent) {
    int resizeEvents = 0;
    dispatcher()->addCustomEventListener("director_frame_buffer_size_change", [&](EventCustom*) { ++resizeEvents; });
    onWindowPosCallback(nullptr, 1, 1);
    onWindowPosCallback(nullptr, 2, 2);
    onFramebufferSizeCallback(nullptr, 800, 600);
    onFramebufferSizeCallback(nullptr, 810, 600);
    onWindowFocusCallback(nullptr, 0);
    Director::getInstance()->getScheduler()->update(0);
    EXPECT_EQ(keys, (std::vector<Key>{{kKeyFocus, false}, {kKeyWindowMoved, true}, {kKeyFrameBufferSize, true}}));
    EXPECT_EQ(resizeEvents, 2);
}

TEST_F(InputCallbacksTest, NativeQueueDeliversPressesBeforeCharactersAndNoReleases) {
    WndInputManager::getInstance()->setIsOpenWndInput(true);
    key(GLFW_KEY_A, GLFW_PRESS);
    onCharCallback(nullptr, 'a');
    key(GLFW_KEY_A, GLFW_RELEASE);
    onCharCallback(nullptr, 0x1F600);
    std::vector<int> delivered;
    wndKeyInput().flush([&](int value) { delivered.push_back(value); });
    EXPECT_EQ(delivered, (std::vector<int>{-65, 97, 0xD83D, 0xDE00}));
    EXPECT_FALSE(wndKeyInput().isDown(65));
}

TEST(WndKeyInputQueue, HeldKeysAreReleasedAndTheCloseRequestIsSilent) {
    WndKeyInputQueue queue;
    queue.pushKey(-65);
    queue.pushKey(WndKeyInputQueue::kCloseRequest);
    queue.pushKey(300);
    std::vector<int> delivered;
    queue.flush([&](int value) { delivered.push_back(value); });
    EXPECT_EQ(delivered, (std::vector<int>{-65}));
    EXPECT_TRUE(queue.isDown(65));
    queue.releaseAllKeys();
    EXPECT_EQ(queue.keyEvents(), (std::vector<std::int16_t>{65}));
    queue.flush([&](int value) { delivered.push_back(value); });
    EXPECT_FALSE(queue.isDown(65));
    EXPECT_EQ(delivered.size(), 1u);
}

// A simulated touch holds its index: a real touch that begins meanwhile takes the next one,
// and the index is free again once the simulated touch ends.
TEST_F(InputCallbacksTest, SimulatedTouchKeepsItsIndexFromRealTouches) {
    view->sendSimulateTouchEvent(0, 0, 10, 10);
    const int realId = 42;
    float x = 50, y = 60;
    view->handleTouchesBegin(1, &realId, &x, &y);
    view->sendSimulateTouchEvent(2, 0, 10, 10);
    view->handleTouchesEnd(1, &realId, &x, &y);
    view->handleTouchesBegin(1, &realId, &x, &y);
    view->handleTouchesEnd(1, &realId, &x, &y);
    EXPECT_EQ(touches, (std::vector<TouchSeen>{{0, 0, 3}, {0, 1, 0}, {2, 0, 3}, {2, 1, 0}, {0, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(touchTable().mask, 0u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(InputCallbacksTest, RedirectedCloseRequestBecomesPseudoKey200) {
    onWindowCloseCallback(nullptr);
    EXPECT_TRUE(keys.empty());
    inputWindowState().redirectCloseMsgToKey = true;
    onWindowCloseCallback(nullptr);
    inputWindowState().redirectCloseMsgToKey = false;
    EXPECT_EQ(keys, (std::vector<Key>{{kKeyCloseRequest, true}}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class RecordingIme : public ImeDispatcher {
public:
    std::vector<std::string> calls;
    bool isAnyDelegateAttachedWithIME() override { return true; }
    void dispatchInsertText(const char* text, std::size_t length) override { calls.push_back("text:" + std::string(text, length)); }
    void dispatchDeleteBackward() override { calls.push_back("back"); }
    void dispatchKeyPressed(int keyCode) override { calls.push_back("key:" + std::to_string(keyCode)); }
    void dispatchKeyboardShown(bool, float) override {}
};

// With a text delegate attached, repeats of the editing keys reach it (escape only on its
// press) and characters arrive as UTF-8.
TEST_F(InputCallbacksTest, AttachedTextDelegateGetsEditingKeysAndRepeats) {
    RecordingIme ime;
    setImeDispatcher(&ime);
    key(GLFW_KEY_BACKSPACE, GLFW_PRESS);
    key(GLFW_KEY_BACKSPACE, GLFW_REPEAT);
    key(GLFW_KEY_ESCAPE, GLFW_PRESS);
    key(GLFW_KEY_ESCAPE, GLFW_REPEAT);
    key(GLFW_KEY_ENTER, GLFW_REPEAT);
    key(GLFW_KEY_F2, GLFW_REPEAT);
    onCharCallback(nullptr, 0xE9);
    setImeDispatcher(nullptr);
    EXPECT_EQ(ime.calls, (std::vector<std::string>{"back", "back", "key:6", "text:\n", "key:113", "text:\xC3\xA9"}));
    EXPECT_TRUE(hooks[static_cast<int>(DirectorHookKind::KeyPressed)]->calls.empty());
}

TEST_F(InputCallbacksTest, CapsLockCountsAsDownWhileToggledOn) {
    key(GLFW_KEY_CAPS_LOCK, GLFW_PRESS, GLFW_MOD_CAPS_LOCK);
    EXPECT_TRUE(WndInputManager::getInstance()->isKeyDown(kVirtualKeyCapital));
    key(GLFW_KEY_A, GLFW_PRESS, 0);
    EXPECT_FALSE(WndInputManager::getInstance()->isKeyDown(kVirtualKeyCapital));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(AppViewRecord, SkipsItsFortyBytes) {
    registerAppViewRecord();
    registerCommandHandlers();
    const std::uint8_t record[40] = {71};
    ASSERT_NE(findCommandHandler(71), nullptr);
    EXPECT_EQ(findCommandHandler(71)(record), 40u);
}

}  // namespace
}  // namespace engine
