/*
 * Runs a text edit node that shows a label while idle and a drawn edit widget while focused.
 * Taking focus loads text_ into buffer_, keys and typed characters then change the buffer, and
 * giving focus back copies the result to text_ and rebuilds the label. Typing, pasting and cutting
 * first ask a script delegate, which can refuse the change, and report afterwards. One global
 * pointer names the focused edit, so focusing another hands back the former first. The window
 * rectangle is recomputed from the node's transform whenever the widget is drawn.
 */
#include "text/EditText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputWindowState.h"
#include "engine/window/Touch.h"
#include "script/Call.h"
#include "script/HeldReference.h"
#include "text/EditWidgetView.h"
#include "text/LabelTTF.h"
#include "text/SystemFontText.h"
#include "text/TextUnicode.h"
#include "utils/UTF8String.h"

namespace engine {
namespace {

// Holds no reference; the destructor clears it when the focused edit dies.
EditText* g_focused = nullptr;

struct ViewScale {
    float x = 1, y = 1;
};

// Without a view the scale is 1, so the divisions by it still work.
ViewScale viewScale() {
    const GLView* view = GLViewImpl::getInstance();
    return view ? ViewScale{view->getScaleX(), view->getScaleY()} : ViewScale{};
}

// Scene points to window pixels (top-left origin): the view's scale and its viewport's
// offset in the frame (the border of the show-all policy).
struct WindowMapping {
    float sx = 1, sy = 1, left = 0, bottom = 0, frameHeight = 0;
};

WindowMapping windowMapping() {
    const ViewScale scale = viewScale();
    WindowMapping map{scale.x, scale.y, 0, 0, 0};
    if (const GLViewImpl* view = GLViewImpl::getInstance()) {
        map.left = view->getViewPortRect().x;
        map.bottom = view->getViewPortRect().y;
        map.frameHeight = view->getFrameSize().height;
    }
    return map;
}

// The cast gives the largest unsigned index, beyond the end of the text, so the answer serves as
// its length in UTF-16 units.
int unitCount(const std::string& text) { return UTF8String(text).getUTF16Pos(static_cast<unsigned>(-1)); }

}  // namespace

EditText* EditText::create(const std::string& text, Size size, int horizontalAlignment, int verticalAlignment,
                           const std::string& fontName, float fontSize, bool multiLine, bool /*deleteButton*/,
                           bool useLabelSprite) {
    return makeNode<EditText>([&](EditText* node) {
        return node->init(text, size, horizontalAlignment, verticalAlignment, fontName, fontSize, multiLine,
                          useLabelSprite);
    });
}

EditText* EditText::focused() { return g_focused; }

EditText::EditText() {
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

EditText::~EditText() {
    if (g_focused == this) {
        // Cleared directly instead of through returnFocusToGame, which would rebuild the label and
        // call the delegate for a node being destroyed.
        g_focused = nullptr;
        IMEDispatcher::sharedDispatcher()->setFocusedEdit(nullptr);
    }
    // Balances the retain in refreshDisplayLabel.
    if (displayLabel_) displayLabel_->release();
    // The node may outlive the interpreter (the delete queue's last purge).
    Python::dropHeldReference(delegate_);
}

bool EditText::init(const std::string& text, Size size, int horizontalAlignment, int verticalAlignment,
                    const std::string& fontName, float fontSize, bool multiLine, bool useLabelSprite) {
    horizontalAlignment_ = horizontalAlignment;
    verticalAlignment_ = verticalAlignment;
    multiLine_ = multiLine;
    useLabelSprite_ = useLabelSprite;
    enabled_ = true;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    Node::setColor(Color3B(0, 0, 0));
    setContentSize(size);
    setAnchorPoint(Vec2(0, 0));
    // The buffer is filled without focus too, because an edit without a label sprite is drawn from
    // it even when idle.
    buffer_.setText(utf8ToUtf16(text_));
    if (useLabelSprite_) refreshDisplayLabel();
    return true;
}

bool EditText::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

std::string EditText::widgetText() const { return utf16ToUtf8(buffer_.text()); }

// During editing the buffer holds the current text and text_ is brought up to date here; otherwise
// text_ is the answer.
std::string EditText::getString() {
    if (isFocused()) text_ = widgetText();
    return text_;
}

void EditText::setString(const std::string& text) {
    text_ = text;
    if (isFocused()) {
        // setText sends the caret to 0, so it is read first and put back; moveCaret clamps it if
        // the new text is shorter. A selection collapses to its start.
        const int caret = getCursorPos();
        buffer_.setText(utf8ToUtf16(text));
        buffer_.moveCaret(caret, false);
        return;
    }
    buffer_.setText(utf8ToUtf16(text));
    refresh();
    const int units = unitCount(text_);
    // A negative cursorPos_ means no position has been set yet, which stands for the end of the
    // text.
    cursorPos_ = cursorPos_ < 0 ? units : std::min(cursorPos_, units);
}

void EditText::setPrompt(const std::string& prompt) {
    prompt_ = prompt;
    refresh();
}

void EditText::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    if (isFocused()) updateWindowRect();
    else refresh();
}

void EditText::setPassword(bool on) {
    password_ = on;
    refresh();
}

void EditText::setAlignment(int horizontal, int vertical) {
    horizontalAlignment_ = horizontal;
    verticalAlignment_ = vertical;
    refresh();
}

void EditText::setLimit(int limit) {
    // Kept here as well as in the buffer, since applyFocus hands it over again.
    limit_ = limit;
    buffer_.setLimit(limit);
}

// Does nothing during editing: detach rebuilds the label from the current fields when focus
// leaves.
void EditText::refresh() {
    if (!isFocused() && useLabelSprite_) refreshDisplayLabel();
}

void EditText::setColor(const Color3B& colour) {
    Node::setColor(colour);
    if (!isFocused() && displayLabel_) updateDisplayLabelColor();
}

void EditText::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    if (!isFocused() && displayLabel_) updateDisplayLabelColor();
}

// --- display label ---

void EditText::refreshDisplayLabel() {
    if (displayLabel_) {
        // Removal drops the parent's hold on the label, and the release after it gives up this
        // node's own.
        displayLabel_->removeFromParentAndCleanup(true);
        displayLabel_->release();
        displayLabel_ = nullptr;
    }
    const ViewScale scale = viewScale();
    const Size size = getContentSize();
    // The label is made at window resolution and scaled back below, which keeps the glyphs sharp.
    // At scale 2, a single-line edit 100 wide with font size 20 asks for 200 by 48.8 at size 40,
    // then shows it at half scale.
    const Size dimensions = multiLine_ ? Size(size.width * scale.x, size.height * scale.y)
                                       : Size(size.width * scale.x, fontSize_ * scale.y * 1.22f);
    std::string shown = prompt_;
    // The mask has one asterisk per code point, not per byte or UTF-16 unit. An empty password
    // field still shows its prompt in plain text.
    if (!text_.empty()) shown = password_ ? std::string(utf8ToUtf32(text_).size(), '*') : text_;
    LabelTTF* label = LabelTTF::create(shown, fontName_, fontSize_ * scale.x, dimensions, horizontalAlignment_,
                                       verticalAlignment_, multiLine_);
    if (!label) return;
    label->setScale(1 / scale.x);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(0, 0);
    // This extra reference keeps displayLabel_ valid independently of the child list, until the
    // next refresh or the destructor.
    label->retain();
    addChild(label, INT_MIN);
    displayLabel_ = label;
    updateDisplayLabelColor();
    updateDisplayLabelPosition();
}

void EditText::updateDisplayLabelColor() {
    // An empty text means the prompt is showing, drawn at half opacity: 255 becomes 127.
    displayLabel_->setOpacity(text_.empty() ? getOpacity() >> 1 : getOpacity());
    displayLabel_->setColor(getColor());
}

void EditText::updateDisplayLabelPosition() {
    const float height = getContentSize().height;
    const float shown = displayLabel_->getContentSize().height * displayLabel_->getScaleY();
    // Vertical alignment 0 is top, 1 middle, and other values bottom. With a node height of 40 and
    // a label 24 high, y is 16, 8 or 0.
    const float y = verticalAlignment_ == 0 ? height - shown : verticalAlignment_ == 1 ? (height - shown) * 0.5f : 0;
    displayLabel_->setPosition(0, y);
}

// --- focus ---

bool EditText::isFocused() const { return g_focused == this && enabled_; }

// A focus change runs script callbacks and adds or removes children, so during event dispatch it
// is put off to the scheduler. The state therefore may not have changed yet when this returns.
void EditText::setFocus(bool on) {
    if (EventDispatcher::getInstance()->isDispatching()) {
        // Keeps the node alive until the queued function has run and released it.
        retain();
        Director::getInstance()->getScheduler()->performFunctionInGameThread([this, on] {
            applyFocus(on);
            release();
        });
        return;
    }
    applyFocus(on);
}

void EditText::applyFocus(bool on) {
    if (!on) {
        if (g_focused == this) returnFocusToGame();
        return;
    }
    // Focusing the focused edit again must not reload the buffer, which would discard what has
    // been typed since text_ was last stored.
    if (!enabled_ || g_focused == this) return;
    const int units = unitCount(text_);
    // The remembered caret may lie past the end if the text became shorter meanwhile, hence the
    // minimum.
    const int caret = cursorPos_ < 0 ? units : std::min(cursorPos_, units);
    buffer_.setLimit(limit_);
    buffer_.setText(utf8ToUtf16(text_));
    buffer_.select(caret, caret);
    // The former edit must go first: returnFocusToGame returns at once for an edit that g_focused
    // no longer names, and its text would not be stored.
    if (g_focused) g_focused->returnFocusToGame();
    updateWindowRect();
    g_focused = this;
    IMEDispatcher::sharedDispatcher()->setFocusedEdit(this);
    attach();
}

void EditText::returnFocusToGame() {
    if (g_focused != this) return;
    // Saved so that the next focus puts the caret back here.
    cursorPos_ = buffer_.selectionStart();
    // Cleared before detach, so the delegate sees an unfocused edit in OnEditDetach, and getString
    // there answers the text_ that detach has just stored.
    g_focused = nullptr;
    IMEDispatcher::sharedDispatcher()->setFocusedEdit(nullptr);
    detach();
}

void EditText::attach() {
    // Hidden because the widget now draws the text in the same place; detach replaces it with a
    // fresh label.
    if (displayLabel_) displayLabel_->setVisible(false);
    ask("OnEditAttach", "(O)", getPyObject());
}

void EditText::detach() {
    // Must precede the label's rebuild, which reads text_.
    text_ = widgetText();
    if (useLabelSprite_) refreshDisplayLabel();
    ask("OnEditDetach", "(Oi)", getPyObject(), 0);
}

void EditText::setEnable(bool on) {
    enabled_ = on;
    if (!on) {
        // Compares g_focused directly because enabled_ is already false here, and isFocused would
        // answer false even for the edit holding the focus.
        if (g_focused == this) returnFocusToGame();
        setTouchEnabled(false);
    } else if (!isTouchEnabled()) {
        setTouchEnabled(true);
    }
}

// While editing, a touch inside the widget's window rectangle is kept, and one elsewhere ends the
// editing and returns the base class's answer. Otherwise a touch strictly inside the node's
// content size takes the focus; its edges don't count.
bool EditText::onTouchBegan(Touch* touch, Event* event) {
    const bool handled = Node::onTouchBegan(touch, event);
    if (!isVisibleInTree()) return false;
    const dmath::Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    if (isFocused()) {
        // The widget over the node keeps its own touches; one elsewhere ends the editing.
        if (windowRect_.containsPoint(windowPixelOf(Vec2(gl.x, gl.y)))) return true;
        setFocus(false);
        return handled;
    }
    const Vec2 local = convertToNodeSpace(Vec2(gl.x, gl.y));
    const Size size = getContentSize();
    if (local.x > 0 && local.x < size.width && local.y > 0 && local.y < size.height) {
        setFocus(true);
        return true;
    }
    return false;
}

// --- cursor, selection, size ---

int EditText::getCursorPos() {
    if (isFocused()) cursorPos_ = buffer_.selectionStart();
    // With no position set, the end of the text becomes the position and is remembered.
    if (cursorPos_ >= 0) return cursorPos_;
    cursorPos_ = unitCount(getString());
    return cursorPos_;
}

// Takes a character index but stores a UTF-16 position, so a character outside the basic plane
// counts as two units. A negative index turns into a huge unsigned one, as in unitCount.
void EditText::setCursorPos(int characters) {
    cursorPos_ = UTF8String(getString()).getUTF16Pos(static_cast<unsigned>(characters));
    if (isFocused()) buffer_.moveCaret(cursorPos_, false);
}

void EditText::setMarkRange(int start, int end) {
    if (!isFocused()) return;
    // A negative end selects through to the end of the text; select clamps the rest.
    buffer_.select(std::max(start, 0), end < 0 ? buffer_.length() : end);
}

std::pair<int, int> EditText::getMarkRange() const {
    if (!isFocused()) return {-1, -1};
    return {buffer_.selectionStart(), buffer_.selectionEnd()};
}

float EditText::getTextHeight() {
    const std::string text = getString();
    if (text.empty()) return 0;
    int lines = 1;
    if (multiLine_) {
        // The layout below needs the current rectangle width and the widget font size, and both
        // are set by this call.
        updateWindowRect();
        float lineHeight = 0;
        lines = static_cast<int>(layOutEditText(utf8ToUtf16(text), widgetLook(),
                                                windowRect_.size.width - EditWidgetView::kLeftMargin, lineHeight)
                                     .size());
    }
    // Each line counts as the height of a space at the font size cut to a whole number, so 20.7 is
    // measured as 20. The unscaled font is used, which keeps the result in the node's own units.
    return static_cast<float>(lines) *
           Device::getSizeWithText(" ", fontName_, static_cast<float>(static_cast<int>(fontSize_))).height;
}

void EditText::updateContentSize(Size size) {
    setContentSize(size);
    // The rebuilt label starts visible; restoring the old state stops it from appearing under the
    // widget during editing.
    const bool visible = !displayLabel_ || displayLabel_->isVisible();
    refreshDisplayLabel();
    if (displayLabel_) displayLabel_->setVisible(visible);
    updateWindowRect();
}

// The axis-aligned window rectangle of the node's corners, in pixels from the window's top
// left, and the font scaled with it.
Vec2 EditText::windowPixelOf(Vec2 world) const {
    const WindowMapping map = windowMapping();
    // Scene y grows upwards and window y downwards, hence the subtraction from the frame height.
    // With scale 2, offsets 10 and 20 and height 720, (100, 50) maps to (210, 600);
    // worldOfWindowPixel takes it back.
    return Vec2(world.x * map.sx + map.left, map.frameHeight - (world.y * map.sy + map.bottom));
}

Vec2 EditText::worldOfWindowPixel(Vec2 pixel) const {
    const WindowMapping map = windowMapping();
    return Vec2((pixel.x - map.left) / map.sx, (map.frameHeight - pixel.y - map.bottom) / map.sy);
}

void EditText::updateWindowRect() {
    const Size size = getContentSize();
    float left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    // All four corners are needed because a rotated or mirrored node may have any of them leftmost
    // or topmost.
    for (const Vec2 corner : {Vec2(0, 0), Vec2(size.width, 0), Vec2(0, size.height), Vec2(size.width, size.height)}) {
        const Vec2 pixel = windowPixelOf(convertToWorldSpace(corner));
        left = first ? pixel.x : std::min(left, pixel.x);
        right = first ? pixel.x : std::max(right, pixel.x);
        top = first ? pixel.y : std::min(top, pixel.y);
        bottom = first ? pixel.y : std::max(bottom, pixel.y);
        first = false;
    }
    // The font follows the node's scale along its own width, whatever the rotation.
    const ViewScale scale = viewScale();
    const Vec2 origin = convertToWorldSpace(Vec2(0, 0)), along = convertToWorldSpace(Vec2(size.width, 0));
    const float shownLength = std::hypot(along.x - origin.x, along.y - origin.y) + 1;
    // The font grows by the ratio of shown to own width. A node 200 wide shown 400 long with size
    // 16 gives 401 / 200 * 16 = 32.08, the 1 coming from the line above.
    const float scaledFont = size.width > 0 ? shownLength / size.width * fontSize_ : 0;
    const float extra = multiLine_ ? scaledFont * 0.5f * scale.x : 0;
    // Truncated as whole pixels, past the float noise of the transforms.
    auto whole = [](float v) { return std::floor(v + 1e-3f); };
    windowRect_ = Rect(whole(left), whole(top), whole(right - left + scale.x + extra), whole(bottom - top));
    // A node without width leaves the last usable font size in place.
    if (scaledFont * scale.x > 0)
        widgetFontSize_ = static_cast<int>(scaledFont * scale.x * Director::getInstance()->getContentScaleFactor());
}

void EditText::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    Node::visit(parentTransform, parentFlags);
    // Drawn after the node's own visit, so the widget lies over its children. Edits without a
    // label sprite use it when idle too.
    if (isFocused() || !useLabelSprite_) drawWidget();
}

EditWidgetLook EditText::widgetLook() const {
    return EditWidgetLook{fontName_, widgetFontSize_, getColor(), getOpacity(), backgroundColor_,
                          horizontalAlignment_, password_, multiLine_, isFocused()};
}

// The widget follows the node's window rectangle in every visit, as the view draws it.
void EditText::drawWidget() {
    updateWindowRect();
    // A rectangle under one pixel has nothing to show.
    if (windowRect_.size.width < 1 || windowRect_.size.height < 1) return;
    if (!view_) view_ = std::make_unique<EditWidgetView>();
    const WindowMapping map = windowMapping();
    // The rectangle's largest y is its lower edge on screen, since window pixels count downwards.
    const Vec2 bottomLeft = worldOfWindowPixel(Vec2(windowRect_.origin.x, windowRect_.getMaxY()));
    view_->draw(buffer_, widgetLook(), windowRect_, bottomLeft, Vec2(1 / map.sx, 1 / map.sy));
}

// --- delegate ---

void EditText::setDelegate(PyObject* delegate) {
    Py_CLEAR(delegate_);
    if (!delegate || delegate == Py_None) return;
    // A weak reference leaves the delegate's lifetime to its other owners. An object that can't be
    // weakly referenced raises an error, which is cleared, and the edit then has no delegate.
    delegate_ = PyWeakref_NewRef(delegate, nullptr);
    if (!delegate_) PyErr_Clear();
}

// Calls a delegate method and answers false just when it returns Python's False. No delegate, a
// dead one, a missing method, a failed call or a None result all count as consent, so a delegate
// needs to define just the callbacks it cares about.
bool EditText::ask(const char* method, const char* format, ...) {
    auto* self = static_cast<PyObject*>(getPyObject());
    if (!self || !delegate_) return true;
    Director* director = Director::getInstance();
    // The lock is taken, and later released, just when it isn't already held, since an edit method
    // called from a script can lead here with the lock in place.
    const bool take = !director->isPythonLockHeld();
    if (take) director->acquirePythonLock();
    bool allowed = true;
    if (PyObject* target = Python::getWeakRefTarget(delegate_); target && target != Py_None) {
        PyObject* answer = nullptr;
        va_list args;
        va_start(args, format);
        PyObject* function = PyObject_GetAttrString(target, method);
        if (!function) PyErr_Clear();  // a missing method is skipped
        else if (Python::callObjectV(function, "O", &answer, format, args) == 0) allowed = answer != Py_False;
        va_end(args);
        Py_XDECREF(answer);
        Py_XDECREF(function);
    }
    if (take) director->releasePythonLock();
    return allowed;
}

// --- the widget's edit messages ---

void EditText::editTypeText(const char* text, std::size_t length) {
    const InputWindowState& keys = inputWindowState();
    // Characters that arrive with Control or Alt down aren't typed; Control shortcuts are handled
    // in editKey.
    if (keys.controlHeld || keys.altHeld) return;
    const std::string utf8(text, length);
    typeUnits(utf8ToUtf16(utf8), utf8);
}

void EditText::typeUnits(const std::u16string& units, const std::string& utf8) {
    // Backspace and Enter travel as the one-character strings \b and \r, so editKey and typed text
    // share the same handling here.
    if (units == u"\b") {
        if (buffer_.length() == 0) return;
        // previousBoundary makes one backspace remove both units of a surrogate pair.
        const int start = buffer_.selectionStart(), before = buffer_.previousBoundary(start);
        if (buffer_.hasSelection()) removeAsked(start, buffer_.selectionEnd() - start, false);
        else if (start > 0) removeAsked(before, start - before, false);
        return;
    }
    if (units == u"\r") {
        if (!multiLine_) {
            // Focus goes back first, so OnEditDetach arrives before OnEditReturn, and by then
            // text_ holds the finished text.
            returnFocusToGame();
            ask("OnEditReturn", "(O)", getPyObject());
            return;
        }
        // Stored as a line feed because the buffer's line search looks for that alone.
        offer(u"\n", "\n");
        return;
    }
    offer(units, utf8);
}

void EditText::offer(const std::u16string& units, const std::string& utf8) {
    // Only what the limit leaves room for is offered; a full field offers nothing.
    const std::u16string_view part = buffer_.fitting(units);
    if (part.empty()) return;
    // The given UTF-8 is reused when everything fits; a shortened part is converted again so that
    // the delegate sees exactly what would be inserted.
    const std::string offered = part.size() == units.size() ? utf8 : utf16ToUtf8(part);
    auto* self = static_cast<PyObject*>(getPyObject());
    const int start = buffer_.selectionStart(), end = buffer_.selectionEnd();
    const int count = static_cast<int>(part.size());
    // Replacing a selection asks OnEditModify with start, old length and new length; a plain
    // insertion asks OnEditInsert with position and length. Both count UTF-16 units, not bytes.
    const bool allowed = buffer_.hasSelection()
                             ? ask("OnEditModify", "(Osiii)", self, offered.c_str(), start, end - start, count)
                             : ask("OnEditInsert", "(Osii)", self, offered.c_str(), end, count);
    if (!allowed) return;
    // The delegate ran in between and may have changed the buffer, so replaceSelection works out
    // the selection and the room afresh.
    buffer_.replaceSelection(part);
    ask("OnEditChanged", "(O)", self);
}

void EditText::removeAsked(int start, int count, bool toClipboard) {
    auto* self = static_cast<PyObject*>(getPyObject());
    const std::string removed = utf16ToUtf8(std::u16string_view(buffer_.text()).substr(std::size_t(start), std::size_t(count)));
    if (!ask("OnEditRemove", "(Osii)", self, removed.c_str(), start, count)) return;
    // Copying waits for the delegate's consent but must come before the erase, which collapses the
    // selection that copy reads.
    if (toClipboard) copy();
    buffer_.erase(start, count);
    ask("OnEditChanged", "(O)", self);
}

void EditText::cut() {
    if (!buffer_.hasSelection()) return;
    removeAsked(buffer_.selectionStart(), buffer_.selectionEnd() - buffer_.selectionStart(), true);
}

void EditText::copy() {
    // A password control keeps its text off the clipboard.
    if (password_ || !buffer_.hasSelection()) return;
    if (GLViewImpl* view = GLViewImpl::getInstance()) view->setClipboardString(utf16ToUtf8(buffer_.selectedText()));
}

void EditText::paste() {
    // This test also governs the keyboard shortcuts, which call the same method.
    if (!menuVisible_) return;
    GLViewImpl* view = GLViewImpl::getInstance();
    const std::string clip = view ? view->getClipboardString() : std::string();
    if (clip.empty()) return;
    // Pasted text takes the same path as typed text, so the limit and the delegate apply to it.
    offer(utf8ToUtf16(clip), clip);
}

void EditText::clear() {
    if (buffer_.length() > 0) removeAsked(0, buffer_.length(), false);
}

void EditText::editKey(int key, int action, int modifiers) {
    // Presses and repeats both pass, so a held key keeps acting.
    if (action == GLFW_RELEASE) return;
    const bool control = (modifiers & GLFW_MOD_CONTROL) != 0, shift = (modifiers & GLFW_MOD_SHIFT) != 0;
    const bool plain = (modifiers & (GLFW_MOD_CONTROL | GLFW_MOD_ALT)) == 0;
    // The caret is the moving end of the selection, so with Shift held the arrows can shrink a
    // selection as well as extend it.
    const int caret = buffer_.caret();
    switch (key) {
        case GLFW_KEY_BACKSPACE:
            if (plain) typeUnits(u"\b", "\b");
            return;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            if (plain) typeUnits(u"\r", "\r");
            return;
        case GLFW_KEY_LEFT:
            // Without Shift, an arrow key first collapses a selection to its near side instead of
            // moving one character on.
            if (buffer_.hasSelection() && !shift) buffer_.moveCaret(buffer_.selectionStart(), false);
            else buffer_.moveCaret(buffer_.previousBoundary(caret), shift);
            return;
        case GLFW_KEY_RIGHT:
            if (buffer_.hasSelection() && !shift) buffer_.moveCaret(buffer_.selectionEnd(), false);
            else buffer_.moveCaret(buffer_.nextBoundary(caret), shift);
            return;
        case GLFW_KEY_HOME:
            buffer_.moveCaret(control ? 0 : buffer_.lineStart(caret), shift);
            return;
        case GLFW_KEY_END:
            buffer_.moveCaret(control ? buffer_.length() : buffer_.lineEnd(caret), shift);
            return;
        case GLFW_KEY_DELETE:
            if (shift) cut();
            else if (buffer_.hasSelection()) buffer_.replaceSelection(u"");
            else buffer_.erase(caret, buffer_.nextBoundary(caret) - caret);
            return;
        case GLFW_KEY_INSERT:
            if (shift) paste();
            else if (control) copy();
            return;
        default:
            break;
    }
    // The letters below act as shortcuts with Control; without it they reach the buffer as typed
    // characters through editTypeText.
    if (!control) return;
    switch (key) {
        case GLFW_KEY_A: buffer_.select(0, buffer_.length()); break;
        case GLFW_KEY_C: copy(); break;
        case GLFW_KEY_X: cut(); break;
        case GLFW_KEY_V: paste(); break;
        default: break;
    }
}

}  // namespace engine
