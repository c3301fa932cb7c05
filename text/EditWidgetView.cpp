/*
 * Draws a text field's widget with nodes of its own that hang in no scene. layOutEditText cuts the
 * UTF-16 text into lines with an x for each unit; layOut scrolls to the caret, picks the part in
 * view and fills the background, label and caret nodes from it; draw() is the way in and visits
 * those nodes by hand. Caret, selection and clipping are all lookups by unit in EditLine::x, so
 * they agree with each other. The scroll offsets outlive a layout, which lets the view move no
 * further than the caret requires.
 */
#include "text/EditWidgetView.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/2d/DrawNode.h"
#include "text/LabelTTF.h"
#include "text/SystemFontText.h"
#include "text/TextUnicode.h"

namespace engine {
namespace {

constexpr float kOnTop = 1.0e6f;
const Color3B kSelection{51, 153, 255};

// Alpha is fixed at 1, so background, selection and caret are opaque whatever the look's opacity,
// which is given to the label alone.
Color4F colourOf(const Color3B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

void fillRect(DrawNode* node, float x0, float y0, float x1, float y1, const Color3B& colour) {
    const Vec2 corners[4] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    node->drawPolygon(corners, 4, colourOf(colour), 0, colourOf(colour));
}

// Code point advances in the font, measured once per code point of a layout.
class Advances {
public:
    // The lock is held for the object's whole life, because the font set here must still be
    // selected when of() measures later. dc_ is declared before lock_ since the lock is taken from
    // it. The line height comes from a space, so an empty text has one too.
    Advances(const EditWidgetLook& look) : dc_(sharedBitmapDC()), lock_(dc_.mutex()) {
        std::string face;
        flags_ = BitmapDC::resolveFontName(face, BitmapDC::getFontPath(look.fontName), std::string());
        dc_.setFont(face, std::max(look.fontPixels, 1), flags_);
        lineHeight_ = dc_.measureText(U" ", text_format::kSingleLine, 0, flags_).height;
    }
    float of(char32_t c) {
        const auto found = known_.find(c);
        if (found != known_.end()) return found->second;
        const float width = dc_.measureText(std::u32string(1, c), text_format::kSingleLine, 0, flags_).width;
        known_.emplace(c, width);
        return width;
    }
    float lineHeight() const { return lineHeight_; }

private:
    BitmapDC& dc_;
    std::lock_guard<std::mutex> lock_;
    int flags_ = 0;
    float lineHeight_ = 0;
    std::unordered_map<char32_t, float> known_;
};

// The units [start, end) moved to a line of their own, measured from its start.
EditLine splitOff(EditLine& line, int start) {
    // With x {0, 10, 20, 30, 40, 50} for units [0, 5) and start 3, the rest becomes [3, 5) with
    // {0, 10, 20} and the line keeps [0, 3) with {0, 10, 20, 30}. Both keep one value more than
    // they have units.
    EditLine rest{start, line.end, {0}};
    const float base = line.x[static_cast<std::size_t>(start - line.start)];
    for (int unit = start + 1; unit <= line.end; ++unit)
        rest.x.push_back(line.x[static_cast<std::size_t>(unit - line.start)] - base);
    line.end = start;
    line.x.resize(static_cast<std::size_t>(start - line.start + 1));
    return rest;
}

// A surrogate pair counts once, by its lead, so a password shows one star for a character that
// takes two units.
std::size_t codePointCount(const std::u16string& units) {
    const auto leads = std::count_if(units.begin(), units.end(), [](char16_t u) { return !isLowSurrogate(u); });
    return static_cast<std::size_t>(leads);
}

// 0 is left, 1 centre, other values right: a 60 pixel line in a width of 100 is shifted by 0, 20
// or 40. A line that fills the width is not shifted, which leaves its place to the scrolling.
float alignmentOffset(const EditLine& line, float width, int alignment) {
    const float free = width - line.x.back();
    if (free <= 0 || alignment == 0) return 0;
    return alignment == 1 ? free * 0.5f : free;
}

}  // namespace

// At least one line comes back, even for an empty text; layOut indexes the caret's line without a
// check. With several lines a newline belongs to none of them: "ab", newline, "cd" gives [0, 2)
// and [3, 5), and a newline at the end leaves an empty last line.
std::vector<EditLine> layOutEditText(const std::u16string& text, const EditWidgetLook& look, float width,
                                     float& lineHeight) {
    Advances advances(look);
    lineHeight = advances.lineHeight();
    std::vector<EditLine> lines;
    EditLine line{0, 0, {0}};
    int afterSpace = -1;
    const int length = static_cast<int>(text.size());
    for (int unit = 0; unit < length;) {
        const char16_t first = text[static_cast<std::size_t>(unit)];
        const bool pair = isHighSurrogate(first) && unit + 1 < length &&
                          isLowSurrogate(text[static_cast<std::size_t>(unit + 1)]);
        const char16_t second = pair ? text[static_cast<std::size_t>(unit + 1)] : 0;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Half a pair on its own is measured
        // as a character by itself.
        const char32_t c = pair ? 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00) : first;
        if (look.multiLine && c == U'\n') {
            line.end = unit;
            lines.push_back(std::move(line));
            line = EditLine{unit + 1, unit + 1, {0}};
            afterSpace = -1;
            ++unit;
            continue;
        }
        const float advance = advances.of(look.password ? U'*' : c);
        // At 10 pixels a character and a width of 50, "ab cdef" overflows at "e": the line becomes
        // [0, 3), and "cd" moves to a new line where "e" follows at x 20. The test for a non-empty
        // line lets a character wider than the whole width take a line instead of leaving an empty
        // one before it.
        if (look.multiLine && line.end > line.start && line.x.back() + advance > width) {
            // Wrap after the line's last space, or before this character in a longer word.
            EditLine rest = splitOff(line, afterSpace > line.start ? afterSpace : unit);
            lines.push_back(std::move(line));
            line = std::move(rest);
            afterSpace = -1;
        }
        const float x = line.x.back();
        // The second unit of a pair gets the x of the first, so x can still be indexed by unit: a
        // pair 10 wide at x 20 adds 20 and 30.
        if (pair) line.x.push_back(x);
        line.x.push_back(x + advance);
        unit += pair ? 2 : 1;
        line.end = unit;
        if (c == U' ') afterSpace = unit;
    }
    lines.push_back(std::move(line));
    return lines;
}

// No scene owns root_, so it is retained here, and onEnter() is called by hand and paired with
// onExit() in the destructor. The global z order is set after the children are added so that it
// reaches them too.
EditWidgetView::EditWidgetView() {
    root_ = Node::create();
    root_->retain();
    root_->setAnchorPoint(Vec2(0, 0));
    back_ = DrawNode::create(1.0f);
    label_ = LabelTTF::create("", "", 12, Size(0, 0), 0, 0, false);
    caret_ = DrawNode::create(1.0f);
    root_->addChild(back_, 0);
    if (label_) {
        label_->setAnchorPoint(Vec2(0, 0));
        root_->addChild(label_, 1);
    }
    root_->addChild(caret_, 2);
    root_->setGlobalZOrderRecursive(kOnTop);
    root_->onEnter();
}

EditWidgetView::~EditWidgetView() {
    root_->onExit();
    root_->release();
}

void EditWidgetView::draw(const EditBuffer& buffer, const EditWidgetLook& look, const Rect& windowRect,
                          Vec2 bottomLeft, Vec2 pixelScale) {
    const Size size = windowRect.size;
    // Only the rectangle's size counts: a moved rectangle needs no new layout, just the new root
    // position below.
    if (buffer.text() != text_ || buffer.caret() != caretAt_ || buffer.anchor() != anchorAt_ || !(look == look_) ||
        size.width != size_.width || size.height != size_.height)
        layOut(buffer, look, size);
    root_->setPosition(bottomLeft.x, bottomLeft.y);
    root_->setScale(pixelScale.x, pixelScale.y);
    root_->visit(Mat4::identity(), 0);
}

void EditWidgetView::layOut(const EditBuffer& buffer, const EditWidgetLook& look, Size size) {
    text_ = buffer.text();
    caretAt_ = buffer.caret();
    anchorAt_ = buffer.anchor();
    look_ = look;
    size_ = size;
    const float width = std::max(size.width - kLeftMargin, 1.0f);
    float lineHeight = 0;
    const std::vector<EditLine> lines = layOutEditText(text_, look, width, lineHeight);
    caretLine_ = 0;
    // The last line that starts at or before the caret wins, so a caret at a wrap point stands at
    // the start of the next line: unit 3 with lines [0, 3) and [3, 5) is on the second.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= caretAt_) caretLine_ = static_cast<int>(i);
    const EditLine& caretLine = lines[static_cast<std::size_t>(caretLine_)];
    const int caretOffset = std::clamp(caretAt_ - caretLine.start, 0, caretLine.end - caretLine.start);
    const float caretInLine = caretLine.x[static_cast<std::size_t>(caretOffset)];

    // Scrolling: sideways on one line, by lines on several, so the caret stays in view.
    int shownLines = 1;
    if (!look.multiLine) {
        const float total = caretLine.x.back();
        if (total <= width) scrollX_ = 0;
        else {
            // With width 100, total 250 and the caret at 180, scrollX_ goes from 0 to 81 and the
            // caret lands at 99, leaving its one pixel inside. The clamp pulls the view back when
            // the text has become shorter.
            if (caretInLine - scrollX_ > width - 1) scrollX_ = caretInLine - width + 1;
            if (caretInLine < scrollX_) scrollX_ = caretInLine;
            scrollX_ = std::clamp(scrollX_, 0.0f, total - width + 1);
        }
    } else {
        scrollX_ = 0;
        shownLines = std::max(1, lineHeight > 0 ? static_cast<int>(size.height / lineHeight) : 1);
        if (caretLine_ < firstLine_) firstLine_ = caretLine_;
        if (caretLine_ >= firstLine_ + shownLines) firstLine_ = caretLine_ - shownLines + 1;
        firstLine_ = std::clamp(firstLine_, 0, static_cast<int>(lines.size()) - 1);
    }

    back_->clear();
    caret_->clear();
    fillRect(back_, 0, 0, size.width, size.height, look.background);
    const int selectionStart = std::min(caretAt_, anchorAt_), selectionEnd = std::max(caretAt_, anchorAt_);
    std::string shown;
    float labelX = kLeftMargin;
    const int firstShown = look.multiLine ? firstLine_ : 0;
    const int last = std::min(static_cast<int>(lines.size()), firstShown + shownLines);
    for (int index = firstShown; index < last; ++index) {
        const EditLine& line = lines[static_cast<std::size_t>(index)];
        const float top = size.height - static_cast<float>(index - firstShown) * lineHeight;
        const float left = kLeftMargin + alignmentOffset(line, width, look.horizontalAlignment) - scrollX_;
        auto xOf = [&](int unit) { return left + line.x[static_cast<std::size_t>(unit - line.start)]; };
        // The units wholly inside the rectangle.
        int from = line.start, to = line.end;
        while (from < to && xOf(from) < kLeftMargin - 0.5f) ++from;
        while (to > from && xOf(to) > size.width + 0.5f) --to;
        if (from < to && isLowSurrogate(text_[static_cast<std::size_t>(from)])) ++from;
        // A cut between the halves of a pair steps back, so no half character reaches utf16ToUtf8.
        // Reading text_[to] at the text's end is allowed and gives a zero unit.
        if (to > from && isLowSurrogate(text_[static_cast<std::size_t>(to)]) && to < line.end) --to;
        if (index == firstShown) labelX = xOf(from);
        const std::u16string part = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        // The break is added for an empty line too, or the label's rows would slip against the
        // selection and caret.
        if (index > firstShown) shown += '\n';
        shown += look.password ? std::string(codePointCount(part), '*') : utf16ToUtf8(part);
        const int s = std::max(selectionStart, from), e = std::min(selectionEnd, to);
        if (s < e) fillRect(back_, xOf(s), top - lineHeight, xOf(e), top, kSelection);
        if (index == caretLine_) {
            caretX_ = left + caretInLine;
            if (look.caret) fillRect(caret_, caretX_, top - lineHeight, caretX_ + 1, top, look.text);
        }
    }
    if (!label_) return;
    label_->setFontName(look.fontName);
    label_->setFontSize(static_cast<float>(std::max(look.fontPixels, 1)));
    label_->setString(shown);
    label_->setColor(look.text);
    label_->setOpacity(look.opacity);
    // Several lines are aligned by the label in the text's width; one line is placed at its x.
    label_->setDimensions(look.multiLine ? width : 0, 0);
    label_->getInnerLabel()->setAlignment(look.multiLine ? look.horizontalAlignment : 0, 0);
    const int rows = last - firstShown;
    // The label is anchored at its lower left, so the rows are counted down from the top: three
    // rows of 20 in a height of 100 put it at y 40.
    label_->setPosition(look.multiLine ? kLeftMargin : labelX, size.height - static_cast<float>(rows) * lineHeight);
}

}  // namespace engine
