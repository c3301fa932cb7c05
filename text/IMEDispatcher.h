#pragma once
// The text side of the window's input method: delegates (text fields) register here, at most
// one is attached at a time, and the window layer's typed text, Backspace, Enter and control
// keys go to it. The dispatcher installs itself as the window layer's ImeDispatcher.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/kit/Math.h"
#include "engine/window/ImeInput.h"

namespace engine {

struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0;
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();
    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, std::size_t length) = 0;
    virtual void deleteBackward() {}
    virtual void controlKey(int) {}
    virtual const std::string& getContentText() = 0;
    virtual void keyboardWillShow(const IMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidShow(const IMEKeyboardNotificationInfo&) {}
    virtual void keyboardWillHide(const IMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidHide(const IMEKeyboardNotificationInfo&) {}
    virtual void onKeyPressed(int) {}

protected:
    IMEDelegate();
};

// The focused edit widget: while there is one it takes the window's typed text (one character
// as UTF-8 per call) and its keys, ahead of any attached delegate.
class EditKeyTarget {
public:
    virtual void editTypeText(const char* text, std::size_t length) = 0;
    virtual void editKey(int glfwKey, int action, int modifiers) = 0;

protected:
    ~EditKeyTarget() = default;
};

class IMEDispatcher : public ImeDispatcher {
public:
    // Made and installed on first use.
    static IMEDispatcher* sharedDispatcher();

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    // Asks the delegate, which then becomes the attached one (the previous one is asked to
    // let go first and may refuse).
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* attachedDelegate() const { return attached_; }
    // The on-screen keyboard shown or hidden: notifications over the whole window, 0.01 s.
    void setKeyboardState(bool shown);

    bool isAnyDelegateAttachedWithIME() override { return attached_ != nullptr; }
    void dispatchInsertText(const char* text, std::size_t length) override;
    void dispatchDeleteBackward() override;
    void dispatchKeyPressed(int keyCode) override;
    void dispatchKeyboardShown(bool shown, float width) override;

    void setFocusedEdit(EditKeyTarget* target) { focusedEdit_ = target; }
    EditKeyTarget* focusedEdit() const { return focusedEdit_; }
    bool isEditFocused() override { return focusedEdit_ != nullptr; }
    void dispatchEditKey(int glfwKey, int action, int modifiers) override;

private:
    std::vector<IMEDelegate*> delegates_;
    IMEDelegate* attached_ = nullptr;
    EditKeyTarget* focusedEdit_ = nullptr;
};

}  // namespace engine
