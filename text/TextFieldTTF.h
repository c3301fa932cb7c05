#pragma once
// A label fed by the input method: typed text goes in at a blinking cursor, Backspace takes
// the last character, an empty field shows its placeholder in its own colour. A script
// delegate is asked before each attach, detach, insertion and deletion and may refuse it.
#include <string>

#include "script/PythonApi.h"
#include "text/IMEDispatcher.h"
#include "text/Label.h"

namespace engine {

class TextFieldTTF : public Label, public IMEDelegate {
public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    TextFieldTTF();
    ~TextFieldTTF() override;
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Holds a strong reference to the script object, dropping the previous one.
    virtual void setDelegate(PyObject* delegate);
    PyObject* getDelegate() const { return scriptDelegate_; }
    virtual const Color4B& getColorSpaceHolder() const { return colorSpaceHolder_; }
    virtual void setColorSpaceHolder(const Color4B& colour);
    virtual void setColorSpaceHolder(const Color3B& colour);
    virtual void appendString(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return placeHolder_; }
    virtual void setSecureTextEntry(bool secure);
    virtual bool isSecureTextEntry() const { return secureTextEntry_; }
    virtual void onTextExtra();

    void setTextColor(const Color4B& colour) override;
    void setString(const std::string& text) override;
    void update(float delta) override;

    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return cursorEnabled_; }
    void setCursorPosition(int position);
    int getCursorPosition() const { return cursorPosition_; }
    int getCharCount() const { return charCount_; }
    void setSupportEnterChar(bool support) { supportEnterChar_ = support; }
    bool getSupportEnterChar() const { return supportEnterChar_; }

    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    void didAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, std::size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return inputText_; }
    void keyboardWillShow(const IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(const IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(const IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(const IMEKeyboardNotificationInfo& info) override;
    void onKeyPressed(int keyCode) override;

private:
    // The delegate's "B" answer: true only for a call that answered true.
    bool askDelegate(const char* method, const char* format, ...);
    // The question with the interpreter lock held, taken for it when the game thread lacks it.
    bool askHoldingLock(const char* method);
    void notifyKeyboard(const char* method, const IMEKeyboardNotificationInfo& info);
    std::string withCursor(std::string shown) const;

    int charCount_ = 0;
    std::string inputText_;
    std::string placeHolder_;
    Color4B colorSpaceHolder_{127, 127, 127, 255};
    Color4B colorText_{255, 255, 255, 255};
    bool secureTextEntry_ = false;
    bool cursorEnabled_ = false;
    int cursorPosition_ = 0;
    char cursorChar_ = '|';
    float cursorShowingTime_ = 0;
    bool isAttachWithIME_ = false;
    bool supportEnterChar_ = false;
    PyObject* scriptDelegate_ = nullptr;
};

}  // namespace engine
