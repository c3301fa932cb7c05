// CTextFieldTTF driven the way a player drives it: the window layer's key and character
// callbacks reach the attached field through the input-method dispatcher, and the script
// delegate hears (and may refuse) every step.
#include "RecordingDelegate.h"
#include "ResourceGLHost.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/window/InputCallbacks.h"
#include "engine/window/KeyboardCodes.h"
#include "script/RefObject.h"
#include "text/FontAtlasCache.h"
#include "text/TextFieldTTF.h"
#include "text/TextServices.h"

namespace engine::testing {
namespace {

class TextFieldBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        installTextServices();
        ResourceBindingGLTest::SetUp();
        run(kRecordingDelegate);
        run("font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
            "class Delegate(Recorder):\n"
            "    def OnAttachWithIME(self, f): return self.answer('attach')\n"
            "    def OnDetachWithIME(self, f): return self.answer('detach')\n"
            "    def OnInsertText(self, f, text, n): return self.answer('insert', text, n)\n"
            "    def OnDeleteBackward(self, f, text, n): return self.answer('delete', text, n)\n"
            "    def OnDeleteBackwardNotify(self, f): self.answer('notify')\n"
            "    def OnKeyPressed(self, code): self.answer('key', code)\n"
            "    def OnKeyboardWillShow(self, f, info): self.answer('willShow', info)\n"
            "    def OnKeyboardDidShow(self, f, info): self.answer('didShow', info)\n"
            "    def OnKeyboardWillHide(self, f, info): self.answer('willHide', info)\n"
            "    def OnKeyboardDidHide(self, f, info): self.answer('didHide', info)\n"
            "d = Delegate()\n"
            "f = CTextFieldTTF('name', font, 20)\n"
            "f.SetDelegate(d)\n");
    }
    void TearDown() override {
        run("f.DetachWithIME()\ndel f, d\nimport gc; gc.collect()");
        frames(1);
        FontAtlasCache::purgeCachedData();
        ResourceBindingGLTest::TearDown();
    }
    TextFieldTTF& field() { return *dynamic_cast<TextFieldTTF*>(Python::liveRef(eval("f").get())); }
    void type(const std::u32string& text) {
        for (const char32_t c : text) onCharCallback(nullptr, static_cast<unsigned>(c));
    }
    void press(int key) { onKeyCallback(nullptr, key, 0, GLFW_PRESS, 0); }
    std::string calls() {
        const std::string text = evalText("calls");
        run("calls[:] = []");
        return text;
    }
};

TEST_F(TextFieldBinding, TypingWithTheCursorAndTheKeyboardNotifications) {
    ASSERT_NE(Python::liveRef(eval("f").get()), nullptr);
    EXPECT_EQ(field().getString(), "name");
    EXPECT_TRUE(field().isCursorEnabled());
    EXPECT_EQ(evalText("f.AttachWithIME()"), "1");
    const std::string info = "((0.0, 0.0, 640.0, 480.0), (0.0, 0.0, 640.0, 480.0), 0.009999999776482582)";
    EXPECT_EQ(calls(), "[('attach',), ('willShow', " + info + "), ('didShow', " + info + ")]");
    type(U"ab");
    EXPECT_EQ(calls(), "[('insert', 'a', 1), ('insert', 'b', 1)]");
    EXPECT_EQ(evalText("f.GetCharCount()"), "2");
    EXPECT_EQ(field().getCursorPosition(), 2);
    EXPECT_EQ(field().getString(), "ab\b|");
    EXPECT_EQ(field().getContentText(), "ab");
    // Keys the field does not edit with arrive as key presses, with the key code alone.
    for (int key : {GLFW_KEY_ESCAPE, GLFW_KEY_TAB, GLFW_KEY_UP, GLFW_KEY_LEFT, GLFW_KEY_F1}) press(key);
    EXPECT_EQ(calls(), "[('key', " + std::to_string(engineKeyCode(GLFW_KEY_ESCAPE)) +
                           "), ('key', 9), ('key', 38), ('key', 37), ('key', 112)]");
    // Enter offers the line feed; the delegate's True keeps the field attached, else it detaches.
    run("Delegate.answers = {'insert': True}");
    press(GLFW_KEY_ENTER);
    EXPECT_EQ(calls(), "[('insert', '\\n', 1)]");
    EXPECT_TRUE(field().isAttachedWithIME());
    run("Delegate.answers = {}");
    press(GLFW_KEY_ENTER);
    EXPECT_EQ(calls(), "[('insert', '\\n', 1), ('detach',), ('willHide', " + info + "), ('didHide', " + info + ")]");
    EXPECT_FALSE(field().isAttachedWithIME());
    EXPECT_EQ(field().getString(), "ab");
    // Detached, typing reaches nobody.
    type(U"c");
    EXPECT_EQ(calls(), "[]");
    EXPECT_EQ(field().getContentText(), "ab");
}

TEST_F(TextFieldBinding, DeletingWholeCharactersAndTheEmptyField) {
    run("f.AttachWithIME()");
    press(GLFW_KEY_BACKSPACE);
    run("calls[:] = calls[3:]");  // past the attach and its notifications
    EXPECT_EQ(calls(), "[('notify',)]");
    type(U"x\u4e2d");
    run("Delegate.answers = {'delete': True}");
    press(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(field().getContentText(), "x\xe4\xb8\xad");
    run("Delegate.answers = {}");
    press(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(calls(), "[('insert', 'x', 1), ('insert', '\u4e2d', 3), ('delete', '\u4e2d', 3), ('delete', '\u4e2d', 3)]");
    EXPECT_EQ(field().getContentText(), "x");
    EXPECT_EQ(evalText("f.GetCharCount()"), "1");
    press(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(field().getContentText(), "");
    // Attached with the cursor, the empty field shows the cursor rather than the placeholder.
    EXPECT_EQ(field().getString(), "\b|");
    run("f.DetachWithIME()");
    EXPECT_EQ(field().getString(), "name");
}

TEST_F(TextFieldBinding, LineFeedsRefusalsAndErrors) {
    run("f.AttachWithIME()\nf.SetSupportEnterChar(1)\ncalls[:] = []\nDelegate.answers = {'insert': True}");
    // The text is handed over whole, with the length of the part before the line feed; a
    // refusal ends the insertion, line feed and all.
    field().insertText("x\ny", 3);
    EXPECT_EQ(calls(), "[('insert', 'x\\ny', 1)]");
    EXPECT_EQ(field().getContentText(), "");
    run("Delegate.answers = {'insert': 'raise'}");
    field().insertText("x\ny", 3);
    EXPECT_EQ(evalText("calls[:3]"), "[('insert', 'x\\ny', 1), ('insert', '\\n', 1), ('detach',)]");
    EXPECT_EQ(field().getContentText(), "x\n");
    EXPECT_FALSE(field().isAttachedWithIME());
    EXPECT_EQ(evalText("(f.GetSupportEnterChar(), f.GetCharCount())"), "(1, 2)");
    // None lets the text in; the count is the whole number of characters.
    run("f.SetString('')\nDelegate.answers = {'attach': None}\nf.AttachWithIME()");
    type(std::u32string(300, U'\u00e9'));
    EXPECT_EQ(evalText("f.GetCharCount()"), "300");
    // True refuses attaching; a delegate without the question does not.
    run("f.DetachWithIME()\nDelegate.answers = {'attach': True}");
    EXPECT_EQ(evalText("f.AttachWithIME()"), "0");
    run("class Quiet(object): pass\nf.SetDelegate(Quiet())");
    EXPECT_EQ(evalText("f.AttachWithIME()"), "1");
}

TEST_F(TextFieldBinding, SecureEntryPlaceholderAndColours) {
    run("f.SetSecureTextEntry(1)\nf.SetString('abc')");
    EXPECT_EQ(field().getString(), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");
    EXPECT_EQ(evalText("(f.IsSecureTextEntry(), f.GetPlaceHolder())"), "(1, 'name')");
    run("f.SetSecureTextEntry(0)");
    EXPECT_EQ(field().getString(), "abc");
    run("f.SetTextColor(0, 255, 0, 255)\nf.SetColor3BSpaceHolder(255, 0, 0)");
    EXPECT_EQ(field().getTextColor(), Color4B(0, 255, 0, 255));
    run("f.SetString('')");
    EXPECT_EQ(field().getTextColor(), Color4B(255, 0, 0, 255));
    run("f.SetColor4BSpaceHolder(1, 2, 3, 4)\nf.SetPlaceHolder('other')");
    EXPECT_EQ(field().getTextColor(), Color4B(1, 2, 3, 4));
    EXPECT_EQ(field().getString(), "other");
    EXPECT_EQ(raised("f.SetColor3BSpaceHolder(1, 2)"), "TypeError");
    run("bad = CTextFieldTTF('x', 3, 4)\nanswer = bad.GetCharCount()");
    EXPECT_EQ(evalText("answer"), "None");
}

}  // namespace
}  // namespace engine::testing
