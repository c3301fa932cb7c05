/*
 * Keeps the typed text as UTF-8 in inputText_ and derives from it what the label shows: the text
 * itself, bullets, a cursor mark or the placeholder. Insertions and deletions end in setString,
 * which rebuilds the shown string and picks its colour. Cursor positions and counts are in
 * characters, so they are turned into byte offsets before a string is cut. charCount_ links the
 * steps: edits at the cursor set it before calling setString, which takes a differing count as
 * replaced text and moves the cursor to the end. Delegate questions are phrased so that true means
 * refuse.
 */
#include "text/TextFieldTTF.h"

#include <cstdarg>
#include <cstring>

#include "engine/base/Director.h"
#include "files/FileUtils.h"
#include "script/Call.h"
#include "script/HeldReference.h"
#include "text/FontAtlasCache.h"

namespace engine {
namespace {

constexpr const char* kBullet = "\xe2\x80\xa2";

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Counts the bytes that start a character, so "a" followed by a three-byte bullet gives 2, not 4.
int characterCount(std::string_view text) {
    int count = 0;
    for (const char c : text) count += !isContinuation(static_cast<unsigned char>(c));
    return count;
}

// The byte offset where the character with the given index starts (the end past the last).
std::size_t offsetOfCharacter(const std::string& text, int index) {
    // For "éa" (bytes C3 A9 61) and index 1, the lead byte C3 is character 0, A9 is skipped and
    // offset 2 is returned.
    std::size_t at = 0;
    for (int seen = 0; at < text.size(); ++at) {
        if (isContinuation(static_cast<unsigned char>(text[at]))) continue;
        if (seen++ == index) return at;
    }
    return text.size();
}

// The bytes of the character starting at offset.
std::size_t characterLength(const std::string& text, std::size_t offset) {
    std::size_t end = offset + 1;
    while (end < text.size() && isContinuation(static_cast<unsigned char>(text[end]))) ++end;
    return end - offset;
}

}  // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize) {
    auto* field = new TextFieldTTF;
    // Starts with an empty placeholder; the real one is set once both init steps have succeeded. A
    // failed field is deleted here, as it is not yet in the autorelease pool.
    if (!field->initProxy() || !field->initWithPlaceHolder("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty()) field->setPlaceHolder(placeholder);
    return field;
}

TextFieldTTF::TextFieldTTF() : Label(kLeft, kVCenter) {}

TextFieldTTF::~TextFieldTTF() { Python::dropHeldReference(scriptDelegate_); }

// A font name that is an existing file is tried as a TTF font; if there is no such file or it
// fails to load, the name is used as a system font.
bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize) {
    placeHolder_ = placeholder;
    bool ttf = false;
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config;
        config.fontFilePath = fontName;
        config.fontSize = fontSize;
        ttf = setTTFConfig(config);
    }
    if (!ttf) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    // The base class methods are called directly so that the placeholder never lands in inputText_
    // as if it had been typed.
    Label::setTextColor(colorSpaceHolder_);
    Label::setString(placeHolder_);
    // The blinking in update works on a single letter of the label, and the cursor is switched on
    // here for TTF labels alone.
    if (getLabelType() == kTTF && !cursorEnabled_) setCursorEnabled(true);
    return true;
}

void TextFieldTTF::setCursorEnabled(bool enabled) {
    // Returning on an unchanged state keeps the cursor position and avoids scheduling the update
    // twice.
    if (enabled == cursorEnabled_) return;
    cursorEnabled_ = enabled;
    if (enabled) {
        cursorPosition_ = charCount_;
        scheduleUpdate();
    } else {
        cursorPosition_ = 0;
        unscheduleUpdate();
    }
}

void TextFieldTTF::setDelegate(PyObject* delegate) {
    // The new reference is taken before the old one is dropped, so setting the same delegate again
    // cannot free it in between.
    Py_XINCREF(delegate);
    Py_XDECREF(scriptDelegate_);
    scriptDelegate_ = delegate;
}

// Answers true when the delegate refuses. A missing delegate, a missing method or a failed call
// all count as consent.
bool TextFieldTTF::askDelegate(const char* method, const char* format, ...) {
    auto* self = static_cast<PyObject*>(getPyObject());
    // A delegate without the method does not object.
    if (!self || !scriptDelegate_ || !PyObject_HasAttrString(scriptDelegate_, method)) return false;
    unsigned char answer = 0;
    va_list args;
    va_start(args, format);
    const int result = Python::callMethodV(scriptDelegate_, method, "B", &answer, format, args);
    va_end(args);
    // A Python exception left pending would surface in some later, unrelated call.
    if (result != 0) PyErr_Clear();
    return result == 0 && answer != 0;
}

bool TextFieldTTF::askHoldingLock(const char* method) {
    Director* director = Director::getInstance();
    // The lock is released below only if it was taken here, so a caller that already holds it
    // keeps it.
    const bool take = !director->isPythonLockHeld();
    if (take) director->acquirePythonLock();
    const bool refused = askDelegate(method, "(O)", getPyObject());
    if (take) director->releasePythonLock();
    return !refused;
}

bool TextFieldTTF::attachWithIME() {
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) IMEDispatcher::sharedDispatcher()->setKeyboardState(true);
    return attached;
}

bool TextFieldTTF::detachWithIME() {
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) IMEDispatcher::sharedDispatcher()->setKeyboardState(false);
    return detached;
}

bool TextFieldTTF::canAttachWithIME() { return askHoldingLock("OnAttachWithIME"); }

bool TextFieldTTF::canDetachWithIME() { return askHoldingLock("OnDetachWithIME"); }

void TextFieldTTF::didAttachWithIME() {
    if (isAttachWithIME_) return;
    // Set before setString, which adds the cursor mark only while this flag is true.
    isAttachWithIME_ = true;
    if (cursorEnabled_) {
        cursorPosition_ = charCount_;
        cursorShowingTime_ = 1.0f;
    }
    setString(inputText_);
}

void TextFieldTTF::didDetachWithIME() {
    if (!isAttachWithIME_) return;
    isAttachWithIME_ = false;
    // Rebuilds the shown text without the cursor mark, or brings the placeholder back when nothing
    // was typed.
    setString(inputText_);
}

// Takes the text up to the first line feed, then handles that line feed by itself; whatever
// follows it is dropped. "ab\ncd" inserts "ab" and then reports "\n". If the delegate refuses
// "ab", the line feed is not reported either and the field stays attached.
void TextFieldTTF::insertText(const char* text, std::size_t length) {
    std::string insert(text, length);
    const std::size_t lineFeed = insert.find('\n');
    if (lineFeed != std::string::npos) insert.resize(lineFeed);
    if (!insert.empty()) {
        // The delegate sees the text as handed in, with the length of the part taken.
        if (askDelegate("OnInsertText", "(Osi)", getPyObject(), text, static_cast<int>(insert.size()))) return;
        // Raised before setString, which would otherwise see a changed count and throw the cursor
        // to the end of the text.
        charCount_ += characterCount(insert);
        if (cursorEnabled_) {
            std::string next = inputText_;
            next.insert(offsetOfCharacter(next, cursorPosition_), insert);
            const int moved = cursorPosition_ + characterCount(insert);
            if (moved <= charCount_) {
                cursorPosition_ = moved;
                cursorShowingTime_ = 1.0f;
            }
            setString(next);
        } else {
            setString(inputText_ + insert);
        }
    }
    if (lineFeed == std::string::npos) return;
    // A true answer keeps the field attached; false, or no such method, ends the input.
    const bool keep = askDelegate("OnInsertText", "(Osi)", getPyObject(), "\n", 1);
    if (supportEnterChar_) {
        charCount_ += 1;
        setString(inputText_ + "\n");
    }
    if (!keep) detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (inputText_.empty()) {
        askDelegate("OnDeleteBackwardNotify", "(O)", getPyObject());
        return;
    }
    // Steps back over continuation bytes to the lead byte: "a" plus a three-byte character is 4
    // bytes long, start stops at 1 and 3 bytes are deleted.
    std::size_t start = inputText_.size() - 1;
    while (start > 0 && isContinuation(static_cast<unsigned char>(inputText_[start]))) --start;
    const std::size_t deleted = inputText_.size() - start;
    if (askDelegate("OnDeleteBackward", "(Osi)", getPyObject(), inputText_.c_str() + start,
                    static_cast<int>(deleted)))
        return;
    if (deleted >= inputText_.size()) {
        inputText_.clear();
        charCount_ = 0;
        if (cursorEnabled_) {
            cursorPosition_ = 0;
            cursorShowingTime_ = 1.0f;
        }
        setString(inputText_);
        return;
    }
    if (cursorEnabled_) {
        if (cursorPosition_ <= 0) return;
        // The character before the cursor goes: in "abc" with the cursor at 2, the position
        // becomes 1, "b" is erased and the cursor stands between "a" and "c".
        --cursorPosition_;
        cursorShowingTime_ = 1.0f;
        std::string next = inputText_;
        const std::size_t at = offsetOfCharacter(next, cursorPosition_);
        next.erase(at, characterLength(next, at));
        // Counted first, so the shorter text keeps the cursor where the deletion was.
        charCount_ = characterCount(next);
        setString(next);
    } else {
        setString(inputText_.substr(0, start));
    }
}

// Puts two characters, "\b" and the cursor character, at the cursor. "abc" with the cursor at 1
// becomes "a", "\b", "|", "bc", which leaves the visible mark at index 2; update relies on that
// offset of one.
std::string TextFieldTTF::withCursor(std::string shown) const {
    const std::string mark = std::string("\b") + cursorChar_;
    if (shown.empty()) return mark;
    shown.insert(offsetOfCharacter(shown, std::min(cursorPosition_, characterCount(shown))), mark);
    return shown;
}

void TextFieldTTF::setString(const std::string& text) {
    std::string shown;
    int count = 0;
    if (!text.empty()) {
        inputText_ = text;
        count = characterCount(text);
        if (secureTextEntry_) {
            // One bullet per character keeps cursor positions valid for the hidden text too.
            for (int i = 0; i < count; ++i) shown += kBullet;
        } else {
            shown = text;
        }
    } else {
        inputText_.clear();
    }
    // Must run before withCursor, which reads cursorPosition_. A new text with the same number of
    // characters leaves the cursor where it was.
    if (cursorEnabled_ && count != charCount_) {
        cursorPosition_ = count;
        removeAllChildrenWithCleanup(false);
    }
    // An empty field that is attached with its cursor on shows the bare cursor mark instead of the
    // placeholder.
    if (inputText_.empty() && !(cursorEnabled_ && isAttachWithIME_)) {
        Label::setTextColor(colorSpaceHolder_);
        Label::setString(placeHolder_);
    } else {
        if (cursorEnabled_ && isAttachWithIME_) shown = withCursor(shown);
        Label::setTextColor(colorText_);
        Label::setString(shown);
    }
    // Stored last, because the comparison above needs the previous count.
    charCount_ = count;
}

void TextFieldTTF::update(float delta) {
    if (!cursorEnabled_ || !isAttachWithIME_) return;
    cursorShowingTime_ -= delta;
    // After an edit the timer starts at 1.0, so the cursor stays visible for a second; from then
    // on it runs from 0.5 down to -0.5, half a second shown and half a second hidden.
    if (cursorShowingTime_ < -0.5f) cursorShowingTime_ = 0.5f;
    // The mark's "\b" sits at cursorPosition_, so the visible cursor character is one further on.
    if (LabelLetter* cursor = getLetter(cursorPosition_ + 1)) {
        cursor->setOpacity(cursorShowingTime_ >= 0 ? 255 : 0);
        cursor->updateColor();
    }
}

void TextFieldTTF::setCursorPosition(int position) {
    // charCount_ itself is accepted, being the place after the last character.
    if (!cursorEnabled_ || position > charCount_) return;
    cursorPosition_ = position;
    cursorShowingTime_ = 1.0f;
}

void TextFieldTTF::appendString(const std::string& text) { insertText(text.c_str(), text.size()); }

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    placeHolder_ = text;
    if (inputText_.empty()) {
        Label::setTextColor(colorSpaceHolder_);
        Label::setString(placeHolder_);
    }
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& colour) {
    colorSpaceHolder_ = colour;
    // Applied at once only while the field is empty; otherwise setString picks the stored colour
    // up when the placeholder returns.
    if (inputText_.empty()) Label::setTextColor(colorSpaceHolder_);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& colour) {
    setColorSpaceHolder(Color4B(colour.r, colour.g, colour.b, 255));
}

void TextFieldTTF::setTextColor(const Color4B& colour) {
    colorText_ = colour;
    if (!inputText_.empty()) Label::setTextColor(colorText_);
}

void TextFieldTTF::setSecureTextEntry(bool secure) {
    if (secure == secureTextEntry_) return;
    secureTextEntry_ = secure;
    // inputText_ keeps the plain text either way, so the same text is simply shown again as
    // bullets or as itself.
    setString(inputText_);
}

void TextFieldTTF::onTextExtra() { askDelegate("OnTextExtra", "(O)", getPyObject()); }

void TextFieldTTF::notifyKeyboard(const char* method, const IMEKeyboardNotificationInfo& info) {
    auto* self = static_cast<PyObject*>(getPyObject());
    if (!self || !scriptDelegate_) return;
    const Rect& b = info.begin;
    const Rect& e = info.end;
    // The delegate gets one tuple: the begin and end rectangles, each as x, y, width and height,
    // then the duration.
    PyObject* tuple = Py_BuildValue("((ffff)(ffff)f)", b.origin.x, b.origin.y, b.size.width, b.size.height, e.origin.x,
                                    e.origin.y, e.size.width, e.size.height, info.duration);
    if (!tuple) {
        PyErr_Clear();
        return;
    }
    Python::callMethod(scriptDelegate_, method, nullptr, nullptr, "(OO)", self, tuple);
    // The "O" format takes its own reference for the call, so the one made by Py_BuildValue is
    // still ours to drop.
    Py_DECREF(tuple);
}

void TextFieldTTF::keyboardWillShow(const IMEKeyboardNotificationInfo& info) { notifyKeyboard("OnKeyboardWillShow", info); }
void TextFieldTTF::keyboardDidShow(const IMEKeyboardNotificationInfo& info) { notifyKeyboard("OnKeyboardDidShow", info); }
void TextFieldTTF::keyboardWillHide(const IMEKeyboardNotificationInfo& info) { notifyKeyboard("OnKeyboardWillHide", info); }
void TextFieldTTF::keyboardDidHide(const IMEKeyboardNotificationInfo& info) { notifyKeyboard("OnKeyboardDidHide", info); }

void TextFieldTTF::onKeyPressed(int keyCode) {
    // Unlike the other notifications, this one passes the key code without the field.
    if (getPyObject() && scriptDelegate_) Python::callMethod(scriptDelegate_, "OnKeyPressed", nullptr, nullptr, "(i)", keyCode);
}

}  // namespace engine
