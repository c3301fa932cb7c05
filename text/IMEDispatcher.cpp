/*
 * Routes typed text, keys and keyboard notices from the window layer to the focused edit or to the
 * delegates. Delegates register in their constructor and unregister in their destructor, which
 * keeps the raw pointers in delegates_ usable without owning them. Attaching and detaching first
 * ask the delegate, then change attached_, then notify. Keyboard notices go to the registered
 * delegates whether attached or not.
 */
#include "text/IMEDispatcher.h"

#include <algorithm>

#include "engine/base/Director.h"

namespace engine {

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

bool IMEDelegate::isAttachedWithIME() const { return IMEDispatcher::sharedDispatcher()->attachedDelegate() == this; }

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // The static's initialiser runs once, so the dispatcher is installed a single time, before any
    // caller gets the pointer.
    static IMEDispatcher* dispatcher = [] {
        auto* made = new IMEDispatcher;
        setImeDispatcher(made);
        return made;
    }();
    return dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) delegates_.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
    // No didDetachWithIME is sent here: this also runs from the delegate's base destructor, when
    // its derived part is already gone.
    if (attached_ == delegate) attached_ = nullptr;
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) return false;
    if (attached_ == delegate) return true;
    if (attached_) {
        if (!attached_->canDetachWithIME()) return false;
        IMEDelegate* previous = attached_;
        // Cleared before the callback, so isAttachedWithIME() already answers false inside it. If
        // the new delegate then refuses below, the previous one is not put back.
        attached_ = nullptr;
        previous->didDetachWithIME();
    }
    if (!delegate->canAttachWithIME()) return false;
    attached_ = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || attached_ != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    attached_ = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::setKeyboardState(bool shown) {
    dispatchKeyboardShown(shown, Director::getInstance()->getWinSize().width);
}

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t length) {
    if (!text || !length) return;
    // A focused edit takes the text alone; the attached delegate sees it just when no edit has the
    // focus.
    if (focusedEdit_) focusedEdit_->editTypeText(text, length);
    else if (attached_) attached_->insertText(text, length);
}

void IMEDispatcher::dispatchEditKey(int glfwKey, int action, int modifiers) {
    if (focusedEdit_) focusedEdit_->editKey(glfwKey, action, modifiers);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (attached_) attached_->deleteBackward();
}

void IMEDispatcher::dispatchKeyPressed(int keyCode) {
    if (attached_) attached_->onKeyPressed(keyCode);
}

void IMEDispatcher::dispatchKeyboardShown(bool shown, float width) {
    IMEKeyboardNotificationInfo info;
    info.begin = info.end = Rect(0, 0, width, Director::getInstance()->getWinSize().height);
    info.duration = 0.01f;
    // Every registered delegate hears it (a hidden keyboard follows a detach); a receiver may
    // remove delegates, so each is looked up again before it is called.
    for (const bool will : {true, false}) {
        // The copy is taken anew for each pass, so a delegate added during the "will" pass misses
        // that call but gets the "did" one.
        const std::vector<IMEDelegate*> receivers = delegates_;
        for (IMEDelegate* delegate : receivers) {
            if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) continue;
            if (shown) will ? delegate->keyboardWillShow(info) : delegate->keyboardDidShow(info);
            else will ? delegate->keyboardWillHide(info) : delegate->keyboardDidHide(info);
        }
    }
}

}  // namespace engine
