// CEditText driven the way a player drives it: touches, the window layer's key and character
// callbacks and the clipboard reach the focused widget, and the script delegate hears (and
// may refuse) every edit with positions in UTF-16 units.
#include "RecordingDelegate.h"
#include "ResourceGLHost.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputListeners.h"
#include "engine/window/KeyboardCodes.h"
#include "script/RefObject.h"
#include "text/EditText.h"
#include "text/FontAtlasCache.h"
#include "text/LabelTTF.h"
#include "text/TextServices.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

class EditTextBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        installTextServices();
        ResourceBindingGLTest::SetUp();
        // The scene's 640 x 480 points on the 64 x 48 window: one pixel is ten points.
        GLViewImpl::getInstance()->setDesignResolutionSize(640, 480, kExactFit);
        installInput(GLViewImpl::getInstance());
        run(kRecordingDelegate);
        run("font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
            "class Delegate(Recorder):\n"
            "    def OnEditAttach(self, e): self.answer('attach')\n"
            "    def OnEditDetach(self, e, n): self.answer('detach', n)\n"
            "    def OnEditInsert(self, e, text, at, n): return self.answer('insert', text, at, n)\n"
            "    def OnEditModify(self, e, text, at, length, n): return self.answer('modify', text, at, length, n)\n"
            "    def OnEditRemove(self, e, text, at, n): return self.answer('remove', text, at, n)\n"
            "    def OnEditReturn(self, e): self.answer('return')\n"
            "    def OnEditChanged(self, e): self.answer('changed')\n"
            "d = Delegate()\n"
            "scene = CScene(); CDisplayLinkDirector.GetInstance().RunWithScene(scene)\n"
            "e = CEditText('', font, 20, 200, 40)\n"
            "e.SetPos(100, 100)\n"
            "scene.AddChild(e)\n"
            "e.SetDelegate(d)\n");
    }
    void TearDown() override {
        run("e.SetFocus(0)\nscene.RemoveAllChildrenWithCleanup(1)\ndel e, d\nimport gc; gc.collect()");
        frames(1);
        EventDispatcher::getInstance()->removeAllEventListeners();
        FontAtlasCache::purgeCachedData();
        ResourceBindingGLTest::TearDown();
    }
    EditText& edit() { return *dynamic_cast<EditText*>(Python::liveRef(eval("e").get())); }
    void type(const std::u32string& text) {
        for (const char32_t c : text) onCharCallback(nullptr, static_cast<unsigned>(c));
    }
    void key(int glfwKey, int action = GLFW_PRESS, int modifiers = 0) {
        onKeyCallback(nullptr, glfwKey, 0, action, modifiers);
    }
    void control(int glfwKey) {
        key(GLFW_KEY_LEFT_CONTROL);
        key(glfwKey, GLFW_PRESS, GLFW_MOD_CONTROL);
        key(glfwKey, GLFW_RELEASE, GLFW_MOD_CONTROL);
        key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL);
    }
    void focus(const std::string& text = "") {
        run("e.SetString('" + text + "')\ne.SetFocus(1)");
        calls();
    }
    std::string calls() {
        const std::string text = evalText("calls");
        run("calls[:] = []");
        return text;
    }
    // A click at a design point (the window's top-left origin).
    void click(double x, double y) {
        onCursorPosCallback(nullptr, x, y);
        onMouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        onMouseButtonCallback(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }
};

TEST_F(EditTextBinding, TypedCharactersAskOnEditInsertAndOnlyFalseRefuses) {
    run("e.SetFocus(1)");
    EXPECT_EQ(calls(), "[('attach',)]");
    EXPECT_EQ(evalText("e.GetFocus()"), "1");
    run("Delegate.answers = {'insert': False}");
    type(U"a");
    EXPECT_EQ(calls(), "[('insert', 'a', 0, 1)]");
    EXPECT_EQ(evalText("e.GetString()"), "");
    for (const char* answer : {"None", "0", "'raise'"}) {
        run(std::string("Delegate.answers = {'insert': ") + answer + "}");
        type(U"b");
    }
    EXPECT_EQ(evalText("calls[-2:]"), "[('insert', 'b', 2, 1), ('changed',)]");
    EXPECT_EQ(evalText("e.GetString()"), "bbb");
    // A character past U+FFFF is one insertion counting two units.
    run("calls[:] = []\nDelegate.answers = {}");
    type(U"\U0001F600x");
    EXPECT_EQ(calls(), "[('insert', '\U0001F600', 3, 2), ('changed',), ('insert', 'x', 5, 1), ('changed',)]");
    EXPECT_EQ(evalText("(e.GetCursorPos(), e.GetMarkRange())"), "(6, (6, 6))");
    // With Ctrl or Alt held, typed characters edit nothing.
    key(GLFW_KEY_LEFT_CONTROL);
    type(U"z");
    key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL);
    key(GLFW_KEY_LEFT_ALT);
    type(U"z");
    key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE, GLFW_MOD_ALT);
    EXPECT_EQ(calls(), "[]");
    // Unfocused, typing reaches nobody; the text is the widget's.
    run("e.SetFocus(0)");
    type(U"q");
    EXPECT_EQ(calls(), "[('detach', 0)]");
    EXPECT_EQ(evalText("(e.GetString(), e.GetCursorPos(), e.GetMarkRange())"),
              "('bbb\U0001F600x', 6, (-1, -1))");
}

TEST_F(EditTextBinding, SelectionsBackspaceCutPasteAndClear) {
    focus("h\U0001F600llo");
    // A replaced selection asks OnEditModify with its start and length.
    run("e.SetMarkRange(1, 3)");
    EXPECT_EQ(evalText("e.GetMarkRange()"), "(1, 3)");
    type(U"E");
    EXPECT_EQ(calls(), "[('modify', 'E', 1, 2, 1), ('changed',)]");
    // Backspace removes the character before the caret (a pair whole) or the selection, and the
    // delegate hears what it removes.
    key(GLFW_KEY_BACKSPACE);
    run("e.SetString('a\U0001F600b')\ne.SetCursorPos(2)");
    key(GLFW_KEY_BACKSPACE);
    run("e.SetMarkRange()");
    key(GLFW_KEY_BACKSPACE, GLFW_REPEAT);
    EXPECT_EQ(calls(), "[('remove', 'E', 1, 1), ('changed',), ('remove', '\U0001F600', 1, 2), ('changed',), "
                       "('remove', 'ab', 0, 2), ('changed',)]");
    EXPECT_EQ(evalText("e.GetString()"), "");
    // Backspace at the start asks nothing; so does an empty text.
    key(GLFW_KEY_BACKSPACE);
    run("e.SetString('xy')\ne.SetCursorPos(0)");
    key(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(calls(), "[]");
    // Cut asks OnEditRemove and fills the clipboard; a refused cut leaves both alone.
    GLViewImpl::getInstance()->setClipboardString("before");
    run("e.SetMarkRange(0, 1)\nDelegate.answers = {'remove': False}");
    control(GLFW_KEY_X);
    EXPECT_EQ(GLViewImpl::getInstance()->getClipboardString(), "before");
    run("Delegate.answers = {}");
    control(GLFW_KEY_X);
    EXPECT_EQ(GLViewImpl::getInstance()->getClipboardString(), "x");
    EXPECT_EQ(calls(), "[('remove', 'x', 0, 1), ('remove', 'x', 0, 1), ('changed',)]");
    // Paste inserts at the caret, or replaces the selection.
    key(GLFW_KEY_END);
    control(GLFW_KEY_V);
    control(GLFW_KEY_A);
    control(GLFW_KEY_V);
    EXPECT_EQ(calls(), "[('insert', 'x', 1, 1), ('changed',), ('modify', 'x', 0, 2, 1), ('changed',)]");
    EXPECT_EQ(evalText("e.GetString()"), "x");
    // While SetMenuVisible(False) holds, Ctrl+V is refused before the delegate hears of it.
    run("e.SetMenuVisible(0)");
    control(GLFW_KEY_V);
    EXPECT_EQ(calls(), "[]");
    // Clear asks for the whole text.
    edit().clear();
    EXPECT_EQ(calls(), "[('remove', 'x', 0, 1), ('changed',)]");
    EXPECT_EQ(evalText("e.GetString()"), "");
}

TEST_F(EditTextBinding, CaretKeysAskNoDelegateAndUpDownGoToTheGame) {
    std::vector<int> pressed;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&pressed](int code, Event*) { pressed.push_back(code); };
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
    focus("abcd");
    key(GLFW_KEY_HOME);
    key(GLFW_KEY_RIGHT);
    key(GLFW_KEY_RIGHT, GLFW_PRESS, GLFW_MOD_SHIFT);
    EXPECT_EQ(evalText("e.GetMarkRange()"), "(1, 2)");
    key(GLFW_KEY_DELETE);
    key(GLFW_KEY_UP);
    key(GLFW_KEY_DOWN);
    EXPECT_EQ(evalText("(e.GetString(), e.GetMarkRange())"), "('acd', (1, 1))");
    EXPECT_EQ(calls(), "[]");
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), engineKeyCode(GLFW_KEY_UP)), 1);
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), engineKeyCode(GLFW_KEY_DOWN)), 1);
    // Enter on one line is not inserted: the focus goes back to the game, then OnEditReturn.
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(calls(), "[('detach', 0), ('return',)]");
    EXPECT_EQ(evalText("(e.GetFocus(), e.GetString())"), "(0, 'acd')");
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), engineKeyCode(GLFW_KEY_ENTER)), 1);
    // On several lines Enter is a line feed like any character.
    run("m = CEditText('', font, 20, 200, 80, multiline=1)\nm.SetDelegate(d)\nm.SetFocus(1)");
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(calls(), "[('attach',), ('insert', '\\n', 0, 1), ('changed',)]");
    EXPECT_EQ(evalText("(m.IsMultiLine(), m.GetString(), m.GetFocus())"), "(1, '\\n', 1)");
    run("m.SetFocus(0)\ndel m");
}

TEST_F(EditTextBinding, FocusByTouchWaitsForTheSchedulerAndMovesBetweenWidgets) {
    frames(1);  // the scene starts running
    // The node covers points x 100-300, y 100-140: pixels 10-30 across, 34-38 from the top.
    click(15, 36);
    EXPECT_EQ(evalText("e.GetFocus()"), "0");  // asked inside touch dispatch
    frames(1);
    EXPECT_EQ(evalText("e.GetFocus()"), "1");
    EXPECT_EQ(calls(), "[('attach',)]");
    // Another widget taking the focus takes it from this one.
    run("o = CEditText('', font, 20, 100, 40)\no.SetDelegate(d)\no.SetFocus(1)");
    EXPECT_EQ(evalText("(e.GetFocus(), o.GetFocus())"), "(0, 1)");
    EXPECT_EQ(calls(), "[('detach', 0), ('attach',)]");
    // Disabled, a widget drops the focus and takes none.
    run("o.SetEnable(0)\nflag = o.IsEnable()\no.SetFocus(1)");
    EXPECT_EQ(evalText("(flag, o.GetFocus())"), "(0, 0)");
    EXPECT_EQ(calls(), "[('detach', 0)]");
    run("del o");
    // A click outside the node while it has the focus gives the focus back to the game.
    click(15, 36);
    frames(1);
    click(50, 10);
    frames(1);
    EXPECT_EQ(evalText("e.GetFocus()"), "0");
    EXPECT_EQ(calls(), "[('attach',), ('detach', 0)]");
}

TEST_F(EditTextBinding, AHundredKilobytePasteReachesTheDelegateWhole) {
    std::string big;
    while (big.size() < 100 * 1024) big += "0123456789\xE4\xB8\xAD\xF0\x9F\x98\x80";  // 13 units in 17 bytes
    GLViewImpl::getInstance()->setClipboardString(big);
    run("Delegate.answers = {'insert': True}\ngot = []\n"
        "Delegate.OnEditInsert = lambda self, e, text, at, n: got.append((len(text.encode()), at, n))");
    focus();
    control(GLFW_KEY_V);
    const std::size_t repeats = big.size() / 17;
    EXPECT_EQ(evalText("got"), "[(" + std::to_string(big.size()) + ", 0, " + std::to_string(repeats * 13) + ")]");
    EXPECT_EQ(edit().getString(), big);
    // A limit keeps what fits, cut before a surrogate pair rather than inside it.
    run("e.SetString('')\ne.SetLimit(12)");
    control(GLFW_KEY_V);
    EXPECT_EQ(edit().getString(), "0123456789\xE4\xB8\xAD");
    EXPECT_EQ(evalText("e.GetLimit()"), "12");
}

TEST_F(EditTextBinding, TheUnfocusedDisplayLabel) {
    EXPECT_EQ(evalText("(e.GetChildrenCount(), e.GetChildren(), e.GetTextHeight())"), "(0, (), 0.0)");
    run("e.SetPrompt('name')\ne.SetColor(10, 20, 30)");
    LabelTTF* label = edit().getDisplayLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "name");
    EXPECT_EQ(label->getOpacity(), 127);  // the prompt at half opacity
    EXPECT_EQ(label->getTextColor(), Color3B(10, 20, 30));
    run("e.SetString('abc')\ne.SetPassword(1)");
    label = edit().getDisplayLabel();
    EXPECT_EQ(label->getString(), "***");
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_EQ(evalText("(e.IsPassword(), e.GetString(), e.GetPrompt())"), "(1, 'abc', 'name')");
    // The label is laid out in window pixels (a tenth of a point here) and scaled back; one
    // line is 1.22 font sizes high, placed by the vertical alignment.
    EXPECT_NEAR(label->getDimensions().width, 20.0f, 1e-4f);
    EXPECT_NEAR(label->getDimensions().height, 2.44f, 1e-4f);
    EXPECT_NEAR(label->getFontSize(), 2.0f, 1e-4f);
    EXPECT_NEAR(label->getScaleY(), 10.0f, 1e-4f);
    const float shown = label->getContentSize().height * label->getScaleY();
    EXPECT_GT(shown, 0.0f);
    struct Case {
        int align;
        float y;
    } cases[] = {{0x00, 40 - shown}, {0x10, (40 - shown) / 2}, {0x20, 0}};
    for (const Case& c : cases) {
        run("e.SetAlignment(" + std::to_string(c.align) + ")");
        EXPECT_NEAR(edit().getDisplayLabel()->getPosition().y, c.y, 0.01f) << c.align;
    }
    // The text height: lines times the height of a space in the font.
    EXPECT_GT(std::stof(evalText("e.GetTextHeight()")), 10.0f);
    run("m = CEditText('a\\nb', font, 20, 200, 80, multiline=1)");
    EXPECT_EQ(evalText("(m.GetTextHeight() == 2 * e.GetTextHeight(), m.GetChildrenCount())"), "(True, 0)");
    run("e.UpdateContentSize(300, 60)");
    EXPECT_EQ(edit().getContentSize(), Size(300, 60));
    EXPECT_EQ(evalText("e.GetChildrenCount()"), "0");
    // Focused, the label is hidden; the stored values answer as they were set.
    run("e.SetFocus(1)\ne.SetRealTimeCheck(0)\ne.SetReturnType(3)\ne.SetKeyboardType(4)");
    EXPECT_FALSE(edit().getDisplayLabel()->isVisible());
    EXPECT_EQ(evalText("(e.GetRealTimeCheck(), e.GetReturnType(), e.GetKeyboardType(), e.GetFontName(), "
                       "e.GetFontSize())"),
              "(0, 3, 4, '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20.0)");
    EXPECT_EQ(raised("e.SetColor(1, 2)"), "TypeError");
    run("bad = CEditText('x', 3, 4, 5, 6)\nanswer = bad.GetString()");
    EXPECT_EQ(evalText("answer"), "None");
}

// Pixels of the window (bottom-left origin) as a player sees them: the focused widget is drawn
// over the scene on the window rectangle of its node's corners.
class EditTextPixels : public EditTextBinding {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        EditTextBinding::SetUp();
        // Here one point is one pixel.
        Director::getInstance()->setWinSize({64, 48});
        GLViewImpl::getInstance()->setDesignResolutionSize(64, 48, kExactFit);
    }
    static constexpr Pixel kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
    // Frames until the pixel (x from the left, y from the top) has the colour.
    bool showsAt(int x, int yFromTop, Pixel colour) {
        return stepUntil([this] { frames(1); }, [&] { return pixel(x, 48 - 1 - yFromTop) == colour; },
                         std::chrono::seconds(20));
    }
};

TEST_F(EditTextPixels, TheFocusedWidgetCoversTheNodeWithItsCaret) {
    // Points 10-50 across and 10-34 up: pixels 14-38 from the top.
    run("w = CEditText('', font, 20, 40, 24)\nw.SetPos(10, 10)\nscene.AddChild(w)\n"
        "w.SetBackgroundColorPC(0, 0, 255)\nw.SetColor(255, 255, 255)\nw.SetFocus(1)");
    ASSERT_TRUE(showsAt(30, 30, kBlue));
    EXPECT_EQ(edit().getWindowRect().origin.x, 0);  // e stays unfocused and draws no widget
    EXPECT_EQ(pixel(5, 48 - 1 - 30), kBlackPixel);
    EXPECT_EQ(pixel(55, 48 - 1 - 30), kBlackPixel);
    // The caret: one text-coloured column two pixels in, at the top line.
    EXPECT_EQ(pixel(12, 48 - 1 - 20), kWhite);
    EXPECT_EQ(pixel(14, 48 - 1 - 20), kBlue);
    // Typed spaces move it right.
    type(U"   ");
    ASSERT_TRUE(showsAt(12, 20, kBlue));
    EXPECT_EQ(evalText("w.GetCursorPos()"), "3");
    // A selection is drawn behind the text in the highlight colour.
    control(GLFW_KEY_A);
    ASSERT_TRUE(showsAt(13, 20, (Pixel{51, 153, 255, 255})));
    EXPECT_EQ(pixel(40, 48 - 1 - 20), kBlue);  // past the selected spaces
    // Unfocused, the widget is gone and the display label shows the (blank) text.
    run("w.SetFocus(0)");
    ASSERT_TRUE(showsAt(30, 30, kBlackPixel));
    run("scene.RemoveChild(w, True)\ndel w");
}

TEST_F(EditTextPixels, ARotatedAndScaledParentMovesTheWidgetToItsCorners) {
    // Half size and upside down about (32, 24): the node's 20 x 10 points cover x 22-32 and
    // y 19-24, pixels 24-29 from the top.
    run("p = CNode()\np.SetPos(32, 24)\np.SetRotation(180)\np.SetScale(0.5)\nscene.AddChild(p)\n"
        "r = CEditText('', font, 20, 20, 10)\np.AddChild(r)\nr.SetBackgroundColorPC(0, 0, 255)\nr.SetFocus(1)");
    ASSERT_TRUE(showsAt(27, 27, kBlue));
    const Rect rect = dynamic_cast<EditText*>(Python::liveRef(eval("r").get()))->getWindowRect();
    EXPECT_EQ(rect.origin, Vec2(22, 24));
    EXPECT_EQ(rect.size, Size(11, 5));  // a pixel wider, as the native control was placed
    // Where the unrotated or unscaled node would be, the scene shows.
    EXPECT_EQ(pixel(27, 48 - 1 - 33), kBlackPixel);
    EXPECT_EQ(pixel(40, 48 - 1 - 20), kBlackPixel);
    run("r.SetFocus(0)\nscene.RemoveChild(p, True)\ndel r, p");
}

}  // namespace
}  // namespace engine::testing
