// Script listeners: CEventListener kinds with their call formats, weakly held bound methods,
// the interpreter lock, custom events with user objects, hot keys refused by the platform.
#include <GLFW/glfw3.h>

#include "BindingTestHost.h"
#include "bindings/TouchBindings.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorScriptHost.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

using Python::PyRef;

// Target.On adds two entries per call: the arguments after the event, then the type name of the
// event's wrapper. One key press therefore shows up as a tuple followed by a string.
class ListenerBindingTest : public InputBindingTest {
protected:
    void SetUp() override {
        InputBindingTest::SetUp();
        run("import gc\n"
            "calls = []\n"
            "class Target(object):\n"
            "    def On(self, *args):\n"
            "        calls.append(args[1:])\n"
            "        calls.append(type(args[0]).__name__)\n");
    }
    // The event dispatcher is a singleton, so a listener left in it would keep its callable and
    // react to the events of later tests.
    void TearDown() override {
        EventDispatcher::getInstance()->removeAllEventListeners();
        BindingTest::TearDown();
    }
    // Adds the listener held by the script variable with fixed priority 1.
    void add(const std::string& variable) {
        // The wrapper reference is kept in a local while the native listener is looked up and
        // registered. A kind that made no listener fails the check with the variable's name, but
        // that ends only this helper, not the calling test.
        Python::PyRef wrapper = eval(variable);
        auto* listener = dynamic_cast<EventListener*>(Python::liveRef(wrapper.get()));
        ASSERT_NE(listener, nullptr) << variable;
        EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
    }
};

TEST_F(ListenerBindingTest, KeyboardListenerCallsTheBoundMethodUntilItsInstanceDies) {
    run("t = Target()\nl = CEventListener(3, t.On)");
    add("l");
    // The window callback is called directly, with no window. Scripts receive the pressed flag
    // first and then the engine's own key code, so GLFW_KEY_A arrives as 124.
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(evalText("calls"), "[(1, 124), 'CEventTouch', (0, 124), 'CEventTouch']");
    // The listener stays registered but holds the method weakly. With "t" gone the key press must
    // be dropped silently, which is why the error text is checked as well as the calls.
    run("del t\ngc.collect()\ncalls = []");
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    EXPECT_EQ(evalText("calls"), "[]");
    EXPECT_EQ(takeError(), "");
}

TEST_F(ListenerBindingTest, AMethodReplacedByANumberIsNotCalled) {
    // The attribute on the instance hides the class's method after the listener was made. That
    // nothing is called shows the listener looks the name up again at call time instead of keeping
    // the function.
    run("t = Target()\nl = CEventListener(3, t.On)\nt.On = 5");
    add("l");
    onKeyCallback(nullptr, GLFW_KEY_B, 0, GLFW_PRESS, 0);
    EXPECT_EQ(evalText("calls"), "[]");
}

TEST_F(ListenerBindingTest, KeyboardCallTakesTheInterpreterLockWhenItIsNotHeld) {
    // Supplies the director with CPython's real save and restore calls, so releasing the lock
    // below truly gives up the interpreter.
    struct Host : DirectorScriptHost {
        void* saveThread() override { return PyEval_SaveThread(); }
        void restoreThread(void* state) override { PyEval_RestoreThread(static_cast<PyThreadState*>(state)); }
    } host;
    run("t = Target()\nl = CEventListener(3, t.On)");
    add("l");
    Director* director = Director::getInstance();
    // Host and threading must be in place before the lock is released. While it is released no
    // script helper may run, so the state is put back before evalText. The host lives on the stack
    // and has to be detached before the test returns.
    director->setScriptHost(&host);
    director->setThreadsEnabled(true);
    director->releasePythonLock();
    ASSERT_FALSE(director->isPythonLockHeld());
    onKeyCallback(nullptr, GLFW_KEY_C, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(director->isPythonLockHeld());
    director->acquirePythonLock();
    director->setThreadsEnabled(false);
    director->setScriptHost(nullptr);
    EXPECT_EQ(evalText("calls"), "[(1, 126), 'CEventTouch']");
}

TEST_F(ListenerBindingTest, MouseListenerGetsTheKindAndAListOfValues) {
    run("l = CEventListener(4, lambda e, kind, values: calls.append((kind, values)))");
    add("l");
    // The mouse belongs to the view: the window's callbacks reach it there.
    GLViewImpl* view = GLViewImpl::create();
    // The test holds its own reference while the callbacks use the view, and gives it back at the
    // end.
    view->retain();
    installInput(view);
    onCursorPosCallback(nullptr, 12, 20);
    onScrollCallback(nullptr, 0, 1);
    EXPECT_EQ(evalText("calls[0][0]"), "3");
    EXPECT_EQ(evalText("len(calls[0][1])"), "3");
    // Kind 3 is a move and kind 4 a scroll. The scroll of +1 reaches the script as -1.0, so the
    // vertical sign is turned round on the way.
    EXPECT_EQ(evalText("calls[1][0]"), "4");
    EXPECT_EQ(evalText("calls[1][1][0]"), "-1");
    EXPECT_EQ(evalText("calls[1][1][3:]"), "[0.0, -1.0]");
    view->release();
}

TEST_F(ListenerBindingTest, AccelerationAndGyroscopeFormats) {
    run("a = CEventListener(5, lambda *args: calls.append(args[1:]))\n"
        "g = CEventListener(9, lambda *args: calls.append(args[1:]))");
    add("a");
    add("g");
    // The third value, 9.0, is left out of the script's arguments, while the gyroscope passes all
    // four of its values. The test owns the event it made and releases it after the dispatch.
    auto* acceleration = new EventAcceleration({0.5, 0.25, 9.0, 3.5});
    EventDispatcher::getInstance()->dispatchEvent(acceleration);
    acceleration->release();
    auto* gyro = new EventGyro({1, 2, 3, 4});
    EventDispatcher::getInstance()->dispatchEvent(gyro);
    gyro->release();
    EXPECT_EQ(evalText("calls"), "[(0.5, 0.25, 3.5), (1.0, 2.0, 3.0, 4.0)]");
}

TEST_F(ListenerBindingTest, CustomListenerGetsTheUserObjectOrNone) {
    run("c = CEventListener(8, lambda e, data: calls.append(data), 'game_ready')\n"
        "none = CEventListener(8, lambda e, data: None)");
    EXPECT_EQ(evalText("none.IsEnabled()"), "None");  // no event name: no listener
    // None is passed on as a real argument, not as a missing one. The last dispatch comes after
    // the removal, so its 1 must not appear in "calls".
    run("director = CDisplayLinkDirector.GetInstance()\n"
        "director.AddEventListenerWithFixPriority(c, 1)\n"
        "director.DispatchCustomEvent('game_ready', {'level': 3})\n"
        "director.DispatchCustomEvent('game_ready', None)\n"
        "director.RemoveEventListener(c)\n"
        "director.DispatchCustomEvent('game_ready', 1)\n");
    EXPECT_EQ(evalText("calls"), "[{'level': 3}, None]");
}

TEST_F(ListenerBindingTest, KindsMakeTheirListeners) {
    // Kind 8 is absent because it also needs an event name; the custom listener test covers it.
    const std::pair<int, EventListener::Type> cases[] = {
        {1, EventListener::Type::TouchAllAtOnce}, {2, EventListener::Type::TouchOneByOne},
        {3, EventListener::Type::Keyboard},       {4, EventListener::Type::Mouse},
        {5, EventListener::Type::Acceleration},   {6, EventListener::Type::Focus},
        {7, EventListener::Type::Controller},     {9, EventListener::Type::Gyro}};
    for (const auto& [kind, type] : cases) {
        Python::PyRef wrapper = eval("CEventListener(" + std::to_string(kind) + ", lambda *a: None)");
        auto* listener = dynamic_cast<EventListener*>(Python::liveRef(wrapper.get()));
        ASSERT_NE(listener, nullptr) << kind;
        EXPECT_EQ(listener->getType(), type) << kind;
    }
    Python::PyRef unknown = eval("CEventListener(12, lambda *a: None)");
    EXPECT_EQ(Python::liveRef(unknown.get()), nullptr);
    // A callable that is not callable still makes a working listener, only without a script
    // target. An unknown kind such as 12 makes no listener at all.
    run("k = CEventListener(3, 7)\nk.SetEnabled(0)");
    EXPECT_EQ(evalLong("k.IsEnabled()"), 0);
    Python::PyRef keyboard = eval("k");
    EXPECT_EQ(static_cast<EventListener*>(Python::liveRef(keyboard.get()))->getScriptTarget(), nullptr);
}

// A listener whose callable reaches back to its owner is freed with it once nothing else
// holds the owner; a registered listener keeps its callable.
TEST_F(ListenerBindingTest, ACycleThroughAListenersCallableIsCollected) {
    // The cycle runs from the owner to its listener, on to the lambda and back through the
    // captured "o". Reference counting alone cannot free it, so the collector has to see through
    // the native listener.
    run("import weakref\n"
        "class Owner: pass\n"
        "def owned(kind):\n"
        "    o = Owner()\n"
        "    o.listener = CEventListener(kind, lambda *a: calls.append(o))\n"
        "    return o\n"
        "kept = owned(3)\n"
        "probes = [weakref.ref(owned(3)), weakref.ref(owned(4)), weakref.ref(kept)]");
    add("kept.listener");
    // References still waiting in the autorelease pool would make the listeners look held from
    // outside, and the collector would leave the cycles alone. The pool is therefore emptied
    // first.
    PoolManager::getInstance()->getCurrentPool()->clear();
    run("del kept\ngc.collect()");
    // The third owner survives although its script name is deleted, because the dispatcher holds
    // its listener and through it the callable.
    EXPECT_EQ(evalText("[p() is None for p in probes]"), "[True, True, False]");
}

TEST_F(ListenerBindingTest, HotKeysAreRefusedWithTheFailureLine) {
    run("h = CEventListenerHotKey(lambda *a: calls.append(a))\n"
        "h.RegisterHotKey('help', 2, 47)\n"
        "h.UnregisterHotKey('never')\n"
        "h.UnregisterAllHotKeys()");
    EXPECT_EQ(logCount("EventListenerHotKey RegisterHotKey failed!"), 1);
    add("h");
    // With registration refused, the event is dispatched by hand to show that the callable and its
    // argument format work all the same. The slice drops the event object.
    auto* event = new EventHotKey(1, 2, 47);
    EventDispatcher::getInstance()->dispatchEvent(event);
    event->release();
    EXPECT_EQ(evalText("calls[0][1:]"), "('', 2, 47)");
}

}  // namespace
}  // namespace engine::testing
