// Touches reach script nodes: a mouse press through the window's callbacks begins a touch that
// "OnTouchBegan" may claim; all-at-once nodes get tuples of CTouch wrappers.
#include <GLFW/glfw3.h>

#include "BindingTestHost.h"
#include "bindings/TouchBindings.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "script/RefObject.h"
#include "script/BuiltinModules.h"
#include "script/sys/SysModule.h"

namespace engine::testing {
namespace {

// Mouse and touch input is fed to a view without a real window, and a scripted Button records what
// reaches it in the global list calls. A click goes through the window callbacks, while the test
// with several touches calls the view directly. The value in the button's answer decides whether
// it claims a touch, and so whether the end of that touch is reported to it. Touch is off until a
// test enables it on the node.
class TouchBindingTest : public InputBindingTest {
protected:
    void SetUp() override {
        InputBindingTest::SetUp();
        view = GLViewImpl::create();
        // The test keeps its own reference to the view for as long as input is sent, and TearDown
        // gives it back.
        view->retain();
        // Frame and design size are equal, so positions are not scaled: a click at 30, 40 arrives
        // as (30.0, 40.0).
        view->setFrameSize(640, 480);
        view->setDesignResolutionSize(640, 480, kExactFit);
        installInput(view);
        run("calls = []\n"
            "class Button(CNode):\n"
            "    answer = None\n"
            "    def OnTouchBegan(self, touch, event):\n"
            "        calls.append(('began', touch.Index(), touch.GetMode(), touch.GetLocationInView(), type(event).__name__))\n"
            "        self.target = event.GetCurrentTarget()\n"
            "        return self.answer\n"
            "    def OnTouchEnded(self, touch, event):\n"
            "        calls.append(('ended', touch.Index()))\n"
            "    def OnTouchesBegan(self, touches, event):\n"
            "        calls.append(('touches', sorted(t.Index() for t in touches)))\n"
            "b = Button()\n");
        enter("b");
    }
    void TearDown() override {
        // The dispatcher is a shared instance, so listeners left in it would outlast this test.
        EventDispatcher::getInstance()->removeAllEventListeners();
        view->release();
        BindingTest::TearDown();
    }
    // The PyRef is dropped on return and the script global b keeps the node alive. The wrapper
    // must be live and hold a Node, as the cast result is dereferenced directly.
    Node& node() {
        Python::PyRef wrapper = eval("b");
        return *dynamic_cast<Node*>(Python::liveRef(wrapper.get()));
    }
    // Button events carry no position, so the cursor is moved first. Press and release together
    // make one complete touch.
    void click(double x, double y) {
        onCursorPosCallback(nullptr, x, y);
        onMouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        onMouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }
    GLViewImpl* view = nullptr;
};

TEST_F(TouchBindingTest, AMousePressReachesOnTouchBeganAndNoneDoesNotClaim) {
    node().setTouchEnabled(true);
    click(30, 40);
    // The click also released the button, but None from OnTouchBegan left the touch unclaimed, so
    // no 'ended' follows.
    EXPECT_EQ(evalText("calls"), "[('began', 0, 0, (30.0, 40.0), 'CEventTouch')]");
    EXPECT_EQ(evalText("b.target is b"), "True");
}

TEST_F(TouchBindingTest, ATrueAnswerClaimsTheTouchAndItsEnd) {
    // Set on the instance, this hides the class's None, and OnTouchBegan now returns a true value.
    run("b.answer = 1");
    node().setTouchEnabled(true);
    click(5, 6);
    EXPECT_EQ(evalText("[c[0] for c in calls]"), "['began', 'ended']");
}

TEST_F(TouchBindingTest, WithoutOnTouchBeganNothingIsClaimed) {
    // Plain can hear the end of a touch but has no handler to claim its beginning, so the end
    // never reaches it. The fixture's button stays silent because its touch was not enabled.
    run("class Plain(CNode):\n"
        "    def OnTouchEnded(self, touch, event):\n"
        "        calls.append('ended')\n"
        "p = Plain()\n");
    enter("p");
    Python::PyRef wrapper = eval("p");
    dynamic_cast<Node*>(Python::liveRef(wrapper.get()))->setTouchEnabled(true);
    click(5, 6);
    EXPECT_EQ(evalText("calls"), "[]");
}

TEST_F(TouchBindingTest, AllAtOnceGetsOneCallWithEveryTouch) {
    // Mode 0 delivers touches together. The platform ids 7 and 8 become the indexes 0 and 1, and
    // both arrive in a single OnTouchesBegan call.
    node().setTouchMode(0);
    node().setTouchEnabled(true);
    const int ids[] = {7, 8};
    const float xs[] = {10, 20}, ys[] = {10, 20};
    view->handleTouchesBegin(2, ids, xs, ys);
    // Nothing is recorded for the end: the button's OnTouchEnded takes single touches and is not
    // used in this mode.
    view->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_EQ(evalText("calls"), "[('touches', [0, 1])]");
}

TEST_F(TouchBindingTest, DisabledTouchHearsNothing) {
    node().setTouchEnabled(true);
    node().setTouchEnabled(false);
    click(1, 1);
    EXPECT_EQ(evalText("calls"), "[]");
    EXPECT_FALSE(node().isTouchEnabled());
}

TEST_F(TouchBindingTest, AScriptMadeTouchIsBare) {
    // Without input behind it, a touch answers with zeros instead of failing.
    run("t = CTouch()");
    EXPECT_EQ(evalText("(t.Index(), t.GetMode(), t.GetLocationInView())"), "(0, 0, (0.0, 0.0))");
}

TEST_F(TouchBindingTest, AScriptMadeEventIsTheWrappersOwn) {
    // C_sys must be installed before the import below can find it; its GetRefCount shows who owns
    // an event.
    ASSERT_NE(Python::installModule("C_sys", PyInit_C_sys), nullptr);
    run("import C_sys\n"
        "e = CEventTouch(); f = CEventTouch()\n"
        "class Tap(CEventTouch):\n"
        "    def __init__(self):\n"
        "        CEventTouch.__init__(self)\n"
        "        self.label = 'tap'\n"
        "tap = Tap()");
    EXPECT_EQ(evalText("(C_sys.GetRefCount(e), e.GetID() > 0, f.GetID() > e.GetID())"), "(1, True, True)");
    // GetType tolerates extra arguments and ignores them.
    EXPECT_EQ(evalText("(e.GetType(), e.GetType(1, 'ignored'), e.IsStopped(), e.GetCurrentTarget())"), "(0, 0, 0, None)");
    run("e.StopPropagation()");
    // Stopping e leaves f untouched, since each wrapper has an event of its own.
    EXPECT_EQ(evalText("(e.IsStopped(), f.IsStopped())"), "(1, 0)");
    EXPECT_EQ(evalText("(tap.label, tap.GetType(), C_sys.GetRefCount(tap))"), "('tap', 0, 1)");
    // A second __init__ complains and links a fresh event.
    run("first = e.GetID(); e.__init__()");
    // Event e had been stopped above, so the cleared flag and the new id both show a fresh event.
    // The count of 1 shows that the wrapper is its sole holder.
    EXPECT_EQ(evalText("(e.GetID() != first, e.IsStopped(), C_sys.GetRefCount(e))"), "(True, 0, 1)");
    drainLog();
    EXPECT_EQ(logCount("ERROR: Instance is __init__ more than one!"), 1);
    EXPECT_EQ(logCount("inexistence"), 0);
}

TEST_F(TouchBindingTest, ParseQRTextureTakesTexturesOnly) {
    ASSERT_NE(Python::installModule("C_sys", PyInit_C_sys), nullptr);
    run("import C_sys");
    EXPECT_EQ(raised("C_sys.ParseQRTexture(CNode())"), "TypeError");
    EXPECT_EQ(raised("C_sys.ParseQRTexture(CEventTouch())"), "TypeError");
    EXPECT_EQ(evalText("C_sys.ParseQRTexture(CTexture2D())"), "");
    // The repr tells a real None from a text: the string 'None' would come back with quotes.
    EXPECT_EQ(evalText("repr(C_sys.ParseQRTexture(None))"), "None");
}

}  // namespace
}  // namespace engine::testing
