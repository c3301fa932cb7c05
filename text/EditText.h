#pragma once
// A text-entry node. Unfocused it shows its text (or its prompt at half opacity, or "*" per
// character for a password) with a display label in the scene; focused, an edit widget of our
// own sits over the node's window rectangle and takes the window's typed text and editing
// keys. Each typed character, paste, cut, Backspace and clear is first offered to a script
// delegate (weakly held) whose False refuses it. Positions and lengths exchanged with scripts
// and the delegate are UTF-16 units. One widget of the view has the focus. Game thread.
#include <memory>
#include <string>

#include "engine/2d/Node.h"
#include "script/PythonApi.h"
#include "text/EditBuffer.h"
#include "text/EditWidgetView.h"
#include "text/IMEDispatcher.h"

namespace engine {

class LabelTTF;

class EditText : public Node, public EditKeyTarget {
public:
    static EditText* create(const std::string& text, Size size, int horizontalAlignment, int verticalAlignment,
                            const std::string& fontName, float fontSize, bool multiLine, bool deleteButton,
                            bool useLabelSprite);
    EditText();
    ~EditText() override;

    // The widget that has the focus, or null.
    static EditText* focused();

    bool isVisibleInTree() const;
    std::string getString();
    void setString(const std::string& text);
    const std::string& getPrompt() const { return prompt_; }
    void setPrompt(const std::string& prompt);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontName() const { return fontName_; }
    void setFont(const std::string& name, float size);
    bool isPassword() const { return password_; }
    void setPassword(bool on);
    bool isMenuVisible() const { return menuVisible_; }
    void setMenuVisible(bool on) { menuVisible_ = on; }
    int getHorizontalAlignment() const { return horizontalAlignment_; }
    int getVerticalAlignment() const { return verticalAlignment_; }
    void setAlignment(int horizontal, int vertical);
    int getLimit() const { return limit_; }
    void setLimit(int limit);
    bool getRealTimeCheck() const { return realTimeCheck_; }
    void setRealTimeCheck(bool on) { realTimeCheck_ = on; }
    int getReturnType() const { return returnType_; }
    void setReturnType(int type) { returnType_ = type; }
    int getKeyboardType() const { return keyboardType_; }
    void setKeyboardType(int type) { keyboardType_ = type; }
    bool isMultiLine() const { return multiLine_; }
    const Color3B& getBackgroundColor() const { return backgroundColor_; }
    void setBackgroundColorPC(const Color3B& colour) { backgroundColor_ = colour; }

    // Inside event dispatch the change waits for the next run of the game thread's functions.
    void setFocus(bool on);
    bool isFocused() const;
    bool isEnable() const { return enabled_; }
    void setEnable(bool on);
    // A weak reference to the object (null or None: no delegate).
    void setDelegate(PyObject* delegate);

    int getCursorPos();
    void setCursorPos(int characters);
    void setMarkRange(int start, int end);
    std::pair<int, int> getMarkRange() const;
    float getTextHeight();
    void updateContentSize(Size size);

    void setColor(const Color3B& colour) override;
    void setOpacity(std::uint8_t opacity) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    // The edit messages of the focused widget: a typed character (UTF-8 of one code point,
    // or Backspace "\b" and Enter "\r"), a key, and the cut, paste and clear commands.
    void editTypeText(const char* text, std::size_t length) override;
    void editKey(int glfwKey, int action, int modifiers) override;
    void cut();
    void copy();
    void paste();
    void clear();

    // The widget's window rectangle in pixels, top-left origin (x, y, width, height), and
    // the pixel size of its font, as the last focus or transform change laid them out.
    const Rect& getWindowRect() const { return windowRect_; }
    int getWidgetFontSize() const { return widgetFontSize_; }
    LabelTTF* getDisplayLabel() const { return displayLabel_; }
    const EditBuffer& buffer() const { return buffer_; }

private:
    using Node::init;  // the overload below must not hide the plain one
    bool init(const std::string& text, Size size, int horizontalAlignment, int verticalAlignment,
              const std::string& fontName, float fontSize, bool multiLine, bool useLabelSprite);
    void applyFocus(bool on);
    void attach();
    void detach();
    void returnFocusToGame();
    void refreshDisplayLabel();
    void updateDisplayLabelColor();
    void updateDisplayLabelPosition();
    // The refresh rule: a focused widget shows changes itself; else the display label is made anew.
    void refresh();
    void updateWindowRect();
    // A scene point in window pixels from the top left (the view's scale and show-all border),
    // and back.
    Vec2 windowPixelOf(Vec2 world) const;
    Vec2 worldOfWindowPixel(Vec2 pixel) const;
    EditWidgetLook widgetLook() const;
    void drawWidget();
    // The text the widget holds, as UTF-8.
    std::string widgetText() const;

    // The delegate's method with the arguments: true unless it answered False. Skipped (true)
    // without a wrapper, a live delegate or the method.
    bool ask(const char* method, const char* format, ...);
    void typeUnits(const std::u16string& units, const std::string& utf8);
    // Offers the text (typed or pasted) for the selection; inserts it when allowed.
    void offer(const std::u16string& units, const std::string& utf8);
    void removeAsked(int start, int count, bool toClipboard);

    LabelTTF* displayLabel_ = nullptr;
    std::unique_ptr<EditWidgetView> view_;
    EditBuffer buffer_;
    bool useLabelSprite_ = true;
    std::string text_;
    std::string fontName_;
    float fontSize_ = 0;
    Color3B backgroundColor_{255, 255, 255};
    std::string prompt_;
    int limit_ = -1;
    bool enabled_ = true;
    bool password_ = false;
    bool multiLine_ = false;
    bool menuVisible_ = true;
    bool realTimeCheck_ = true;
    int returnType_ = 0;
    int keyboardType_ = 0;
    PyObject* delegate_ = nullptr;  // a weak reference
    int verticalAlignment_ = 0;
    int horizontalAlignment_ = 0;
    int cursorPos_ = -1;
    Rect windowRect_;
    int widgetFontSize_ = 0;
};

}  // namespace engine
