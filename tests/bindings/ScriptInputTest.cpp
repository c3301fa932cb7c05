// The scripts' native key path (interface.CharInput, the frame run), C_win32, and the
// controller delegate's method calls.
#include <GLFW/glfw3.h>

#include "BindingTestHost.h"
#include "engine/window/Controller.h"
#include "engine/window/ImeInput.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "script/BuiltinModules.h"
#include "script/ScriptControllerManager.h"
#include "script/ScriptInputModule.h"

namespace engine::testing {
namespace {

class ScriptInputTest : public InputBindingTest {
protected:
    void SetUp() override {
        InputBindingTest::SetUp();
        // The window's one key queue keeps what earlier tests typed with the window input open.
        wndKeyInput().releaseAllKeys();
        // Hands the leftover keys to a function that ignores them, so they are dropped before the
        // recording CharInput exists.
        wndKeyInput().flush([](int) {});
        run("import sys, types\n"
            "calls = []\n"
            "interface = types.ModuleType('interface')\n"
            "interface.CharInput = lambda value: calls.append(value)\n"
            "sys.modules['interface'] = interface\n");
    }
    void TearDown() override {
        // Closes the window input again, as otherwise keys typed by later tests would go on
        // filling the shared queue.
        WndInputManager::getInstance()->setIsOpenWndInput(false);
        EventDispatcher::getInstance()->removeAllEventListeners();
        BindingTest::TearDown();
    }
};

// The key queue is emptied into CharInput before the frame function runs. Pressing A gives -65,
// the negated key code, the character gives 97, and the release adds nothing. The frame's integer
// is the result, while None or an exception gives 0 and leaves no error pending.
TEST_F(ScriptInputTest, FrameRunDeliversTheKeyQueueFirstAndAnswersTheFramesInteger) {
    WndInputManager::getInstance()->setIsOpenWndInput(true);
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    onCharCallback(nullptr, 'a');
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    Python::PyRef frame = eval("lambda dt: calls.append(('frame', dt)) or 7");
    EXPECT_EQ(Python::runScriptLoop(frame.get(), 0.5), 7);
    EXPECT_EQ(evalText("calls"), "[-65, 97, ('frame', 0.5)]");
    Python::PyRef none = eval("lambda dt: None");
    EXPECT_EQ(Python::runScriptLoop(none.get(), 0.1), 0);
    Python::PyRef failing = eval("lambda dt: 1 / 0");
    EXPECT_EQ(Python::runScriptLoop(failing.get(), 0.1), 0);
    EXPECT_EQ(takeError(), "");
}

// The callable is a temporary lambda that the script doesn't keep, so the module's own reference
// is what holds it until the call with 0.
TEST_F(ScriptInputTest, EnableEditTSFKeepsTheCallableUntilDisabled) {
    ASSERT_NE(Python::installModule("C_win32", Python::PyInit_C_win32), nullptr);
    run("import C_win32\nC_win32.EnableEditTSF(1, lambda *a: None)");
    EXPECT_NE(Python::getCandidateCallable(), nullptr);
    run("C_win32.EnableEditTSF(0, None)");
    EXPECT_EQ(Python::getCandidateCallable(), nullptr);
}

// W acts as an axis, -1.0 when pressed and 0.0 when released, and J as a button that goes down and
// up. The repeats add no calls.
TEST_F(ScriptInputTest, ControllerDelegateHearsConnectionAxesAndButtons) {
    run("class Delegate(object):\n"
        "    def OnConnectController(self, id, name): calls.append(('connect', id, name))\n"
        "    def OnAxisEvent(self, id, name, axis, value): calls.append(('axis', axis, value))\n"
        "    def OnButtonDown(self, id, name, key): calls.append(('down', key))\n"
        "    def OnButtonUp(self, id, name, key): calls.append(('up', key))\n"
        "d = Delegate()\n");
    ControllerManager* manager = ControllerManager::create();
    manager->retain();
    manager->setDelegate(eval("d").get());
    // Comes after setDelegate, so that the delegate is there to hear the connection, which is the
    // first entry in calls.
    Controller::startDiscoveryController();
    for (int key : {GLFW_KEY_W, GLFW_KEY_J}) {
        onKeyCallback(nullptr, key, 0, GLFW_PRESS, 0);
        onKeyCallback(nullptr, key, 0, GLFW_REPEAT, 0);
        onKeyCallback(nullptr, key, 0, GLFW_RELEASE, 0);
    }
    EXPECT_EQ(evalText("calls"), "[('connect', 0, 'win32_keyboard'), ('axis', 1001, -1.0), ('axis', 1001, 0.0), "
                                 "('down', 1004), ('up', 1004)]");
    // The delegate is held weakly: once the script drops its last reference, the next key press
    // calls nothing.
    run("del d\ncalls[:] = []");
    onKeyCallback(nullptr, GLFW_KEY_J, 0, GLFW_PRESS, 0);
    EXPECT_EQ(evalText("calls"), "[]");
    Controller::stopDiscoveryController();
    // Balances the retain above, and comes after discovery has been stopped.
    manager->release();
}

}  // namespace
}  // namespace engine::testing
