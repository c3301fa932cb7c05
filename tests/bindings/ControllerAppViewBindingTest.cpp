// CControllerManager (the delegate, the key map, discovery) and CAppViewManager (every method
// parses and answers its fixed value) as scripts use them.
#include <GLFW/glfw3.h>

#include "BindingTestHost.h"
#include "engine/window/Controller.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputEvents.h"
#include "engine/window/ImeInput.h"

namespace engine::testing {
namespace {

// Runs a script manager whose delegate appends a tuple to calls for each event, led by the event's
// name. Comparing the whole list therefore checks the order, the values and that nothing extra
// arrived.
class ControllerBindingTest : public InputBindingTest {
protected:
    void SetUp() override {
        InputBindingTest::SetUp();
        run("calls = []\n"
            "class Delegate(object):\n"
            "    def OnConnectController(self, id, name): calls.append(('connect', id, name))\n"
            "    def OnAxisEvent(self, id, name, axis, value): calls.append(('axis', axis, value))\n"
            "    def OnButtonDown(self, id, name, key): calls.append(('down', key))\n"
            "    def OnButtonUp(self, id, name, key): calls.append(('up', key))\n"
            "d = Delegate()\n"
            "m = CControllerManager()\n"
            "m.SetDelegate(d)\n");
    }
    void TearDown() override {
        run("m = None");
        // Discovery and the dispatcher are reached through process-wide statics, so what a test
        // leaves there would carry over into the next one.
        Controller::stopDiscoveryController();
        EventDispatcher::getInstance()->removeAllEventListeners();
        BindingTest::TearDown();
    }
    // A key of the engine's numbering, pressed and released.
    void tap(int engineKey) {
        // The press comes first, so a mapped button records a down and then an up.
        for (bool pressed : {true, false}) {
            EventKeyboard event(engineKey, pressed);
            EventDispatcher::getInstance()->dispatchEvent(&event);
        }
    }
};

TEST_F(ControllerBindingTest, KeysDriveAxesAndButtonsThroughTheScriptsMap) {
    run("m.StartDiscoveryController()");
    // GLFW's A is the engine's key 124, the left half of axis 1000.
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    // The press gave axis 1000 the value -1.0; the release brings it back to 0.0.
    onKeyCallback(nullptr, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(evalText("calls"), "[('connect', 0, 'win32_keyboard'), ('axis', 1000, -1.0), ('axis', 1000, 0.0)]");

    // Only button 1004 moves. Key 150 now yields its down and up, while key 133 yields nothing, so
    // calls holds exactly one pair.
    run("calls.clear(); m.ModifyKeyboardKeyCodeMap({1004: 150})");
    tap(150);
    tap(133);  // button 1004's old key
    EXPECT_EQ(evalText("calls"), "[('down', 1004), ('up', 1004)]");
    EXPECT_EQ(Controller::keyboardKeyCodeMap().at(1004), 150);

    // A value that is no number and an argument that is no dict both raise. Button 1005 still has
    // key 134 afterwards, so the failed call changed nothing there.
    EXPECT_EQ(raised("m.ModifyKeyboardKeyCodeMap({1005: 'x'})"), "TypeError");
    EXPECT_EQ(raised("m.ModifyKeyboardKeyCodeMap([1])"), "TypeError");
    EXPECT_EQ(Controller::keyboardKeyCodeMap().at(1005), 134);
    // The key map is the process's: button 1004 gets its own key back for the tests after this one.
    run("m.ModifyKeyboardKeyCodeMap({1004: 133})");
}

TEST_F(ControllerBindingTest, DiscoveryTwiceKeepsOneControllerAndNoneStopsTheDelegate) {
    // The second start reports the connection again, yet the list of controllers still has one
    // entry.
    run("m.StartDiscoveryController(); m.StartDiscoveryController()");
    EXPECT_EQ(Controller::getAllControllers().size(), 1u);
    EXPECT_EQ(evalText("calls"), "[('connect', 0, 'win32_keyboard'), ('connect', 0, 'win32_keyboard')]");
    // Without a delegate neither the new start nor key 124, which would otherwise move axis 1000,
    // leaves a trace in calls.
    run("calls.clear(); m.SetDelegate(None); m.StartDiscoveryController()");
    tap(124);
    EXPECT_EQ(evalText("calls"), "[]");
    // Setting the delegate again is enough to hear keys, with no new discovery. Key 133 means
    // button 1004 here because the test above restores that entry.
    run("m.SetDelegate(d)");
    tap(133);
    EXPECT_EQ(evalText("calls"), "[('down', 1004), ('up', 1004)]");
}

class AppViewBindingTest : public BindingTest {
protected:
    // The manager is a singleton, so it is destroyed before the base teardown and the next test
    // starts with a new one.
    void TearDown() override {
        AppViewManager::destroyInstance();
        BindingTest::TearDown();
    }
};

TEST_F(AppViewBindingTest, OneSingletonWhoseMethodsParseAndAnswerFixedValues) {
    run("v = CAppViewManager.GetInstance()");
    // The is operator compares identity, so two equal but separate objects would fail here.
    EXPECT_EQ(evalLong("v is CAppViewManager.GetInstance()"), 1);
    struct Case {
        const char* call;
        const char* answer;
    } cases[] = {
        {"v.ConvertPointToCoordinate(3.5, -2.0)", "(3.5, -2.0)"},
        {"v.GetUserLocation()", "(0.0, 0.0)"},
        {"v.GetScalePerPixel()", "0.0"},
        {"v.OpenMap()", "None"},
        {"v.OpenMap(1.0, 2.0, designWidth=3.0, designHeight=4.0, mapFilePath='m')", "None"},
        {"v.AddImage(1, 'a.png', originX=5.0)", "None"},
        {"v.AddBtnToDialogWithRenderTexture(2, None, 1.0, 2.0, 3.0, 4.0)", "None"},
        {"v.AddAnnotation(1, 2.0, 3.0, 'a', 'b')", "None"},
        {"v.SetShowZoomControl(True, pos=3)", "None"},
        {"v.AddUILayout(bgImgPath='bg.png')", "None"},
        {"v.SetMapViewCallback(print)", "None"},
        {"v.RemoveAnnotation(4)", "None"},
        {"v.Destroy()", "None"},
        {"v.SetMinAndMaxZoomLevel(1.0, 9.0)", "None"},
        {"v.OpenVideoView()", "None"},
    };
    // With repr a string answer would show its quotes, so the text 'None' could not pass for the
    // value None. The call is streamed to name the failing row.
    for (const Case& c : cases) EXPECT_EQ(evalText(std::string("repr(") + c.call + ")"), c.answer) << c.call;
    // Parsing is real even though the answers are fixed: AddImage accepts originX above but must
    // raise for the unknown keyword colour, not return None.
    for (const char* bad : {"v.AddImage('a.png')", "v.ResetMapFrame(1.0)", "v.SetLogoPos('x')",
                            "v.AddImage(1, 'a', colour=1.0)", "v.SetZoomLevel(1.5)", "v.RemoveDialog(1)"})
        EXPECT_EQ(raised(bad), "TypeError") << bad;
}

}  // namespace
}  // namespace engine::testing
