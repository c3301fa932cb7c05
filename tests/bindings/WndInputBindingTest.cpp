// CWndInputManager and CInputBox through scripts: the singleton, key state from the window
// layer's callbacks, the quiet switch on a dead wrapper, and the input box's parsed stubs.
#include <GLFW/glfw3.h>

#include "BindingTestHost.h"
#include "engine/window/ImeInput.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/KeyboardCodes.h"
#include "platform/NotAvailable.h"
#include "script/RefObject.h"
#include "tests/support/FreshProcess.h"
#include "text/InputBox.h"

namespace engine::testing {
namespace {

// Checks the window input manager and the input box from script, and compares what the script sees
// with the C++ objects behind it. Key state is produced by calling the window layer's key callback
// directly, without a window. The manager is one object for the whole process, so its switch is
// reset after each test. Messages about facilities the platform lacks are collected in this
// vector.
std::vector<std::string> g_notAvailable;

class WndInputBindingTest : public InputBindingTest {
protected:
    void TearDown() override {
        WndInputManager::getInstance()->setIsOpenWndInput(false);
        BindingTest::TearDown();
    }
};

TEST_F(WndInputBindingTest, OneManagerWithTheSwitchAndCapsLockState) {
    run("m = CWndInputManager.GetInstance()\nsame = m is CWndInputManager.GetInstance()");
    EXPECT_EQ(evalText("same"), "True");
    EXPECT_EQ(evalText("m.GetIsOpenWndInput()"), "0");
    run("m.SetIsOpenWndInput(1)");
    EXPECT_TRUE(WndInputManager::getInstance()->getIsOpenWndInput());
    EXPECT_EQ(evalText("m.GetIsOpenWndInput()"), "1");
    // Caps Lock as the window reports it with the lock modifier; no window holds the key.
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, GLFW_MOD_CAPS_LOCK);
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_RELEASE, GLFW_MOD_CAPS_LOCK);
    // Caps Lock, code 20, follows the modifier of the last key event, so it stays on after A is
    // released. A itself, code 65, is up again.
    EXPECT_EQ(evalText("(m.IsKeyDown(20), m.IsKeyDown(65))"), "(1, 0)");
    // An event without the modifier is what turns the state off; no Caps Lock key event is needed.
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    EXPECT_EQ(evalText("m.IsKeyDown(20)"), "0");
    EXPECT_EQ(raised("m.IsKeyDown('a')"), "TypeError");
}

TEST_F(WndInputBindingTest, DeadWrapperSwitchIsQuietAndImeSwitchesReportOnce) {
    // Each facility's line is written once per process: an earlier test may have written these.
    inFreshProcess([this] {
        // A manager made by calling the type is not connected to the real one. Its switch is
        // ignored and reads None without a log line, whereas IsKeyDown below does report.
        run("d = CWndInputManager()\nd.SetIsOpenWndInput(1)\nanswer = d.GetIsOpenWndInput()");
        EXPECT_EQ(evalText("answer"), "None");
        EXPECT_FALSE(WndInputManager::getInstance()->getIsOpenWndInput());
        EXPECT_EQ(logCount("WndInputManager"), 0);
        run("d.IsKeyDown(20)");
        EXPECT_EQ(logCount("WndInputManager"), 1);
        // The lambda captures nothing and writes to the file-level vector.
        platform::setNotAvailableSink([](const char* line) { g_notAvailable.emplace_back(line); });
        // Three rounds switch the IME off, on and off and set the position each time, yet each
        // facility is reported once.
        run("m = CWndInputManager.GetInstance()\n"
            "for i in range(3): m.EnableEditIME(i % 2); m.SetIMEPos(10, 20)\n");
        platform::setNotAvailableSink(nullptr);
        EXPECT_EQ(g_notAvailable,
                  (std::vector<std::string>{"switching the system IME is not available on this platform",
                                            "the IME composition window is not available on this platform"}));
    });
}

TEST_F(WndInputBindingTest, InputBoxParsesEveryMethodAndAnswersItsValues) {
    run("b = CInputBox()\nk = CInputBox(height=10.0, viewSpace=2.0)\n"
        "b.SetBackgroundColor(1, 2, 3)\nb.AddEditor(1, 'text')\n"
        "b.AddEditor(1, 'text', height=1.0, fontSize=2.0, multiline=1, keyboardType=2, returnType=3)\n"
        "b.ChangeEditorBackground('bg.png')\nb.AddBtn(2, 40.0, 'btn.png')\nb.AddBtnWithRenderTexture(3, 40.0, None)\n"
        "b.DoneLayout()\nb.SetDelegate(object())\nb.ShowKeyboard()\nb.SetString('typed')\nb.SetCursorPos(4)\n"
        "b.ReplaceBtnImage(2, 'other.png')\nb.SetPrompt('prompt')\nb.SetLimit(12)\nb.RemoveButtonBySlot(2)\n");
    // The typed text and the cursor position set above are accepted but do not come back from the
    // getters.
    EXPECT_EQ(evalText("(b.GetString(), b.GetCursorPos())"), "('', 0)");
    // The raw pointer stays valid because the script's `b` keeps the wrapper, and with it the box,
    // alive.
    const auto* box = dynamic_cast<InputBox*>(Python::liveRef(eval("b").get()));
    ASSERT_NE(box, nullptr);
    // The limit, in contrast, does reach the box.
    EXPECT_EQ(box->getLimit(), 12);
    // Touch is switched on first, so that the check below shows HideKeyboard turning it off.
    run("b.SetTouchEnabled(True)\nb.HideKeyboard()");
    EXPECT_FALSE(box->isTouchEnabled());
    // These cover a wrong type, a missing argument and one too many. AddBtnWithRenderTexture takes
    // None, as above, but not a number.
    const char* wrong[] = {"b.AddBtn(2, 'wide', 'btn.png')", "b.SetBackgroundColor(1, 2)", "b.AddEditor('slot', 'x')",
                           "b.SetLimit('many')", "b.GetCursorPos(1)", "b.AddBtnWithRenderTexture(1, 2.0)"};
    for (const char* statement : wrong) EXPECT_EQ(raised(statement), "TypeError") << statement;
    // A bad initialiser leaves the wrapper without a box, reported under the type's name.
    run("bad = CInputBox('tall')\nanswer = bad.GetString()");
    // The failed constructor raises nothing, so the script goes on and its calls answer None.
    EXPECT_EQ(evalText("answer"), "None");
    EXPECT_GE(logCount("CInputBox"), 1);
}

}  // namespace
}  // namespace engine::testing
