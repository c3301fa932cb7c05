#pragma once
// The text of an edit widget as the native edit control keeps it: UTF-16 units with a caret
// and an anchor (the selection lies between them), and a limit on the units it accepts.
// Positions are units; a surrogate pair is never split by a position, a cut or a limit.
#include <string>
#include <string_view>

namespace engine {

class EditBuffer {
public:
    const std::u16string& text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    // The whole text replaced; the caret goes to its start.
    void setText(std::u16string text);

    int caret() const { return caret_; }
    int anchor() const { return anchor_; }
    int selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::u16string selectedText() const;
    // Both ends clamped to the text and moved off the middle of a surrogate pair.
    void select(int anchor, int caret);
    // The caret moves there; extend keeps the anchor (Shift held), else the selection collapses.
    void moveCaret(int position, bool extend);

    // At most this many units (0 or less: no limit); the text already held is kept.
    void setLimit(int limit) { limit_ = limit; }
    int limit() const { return limit_; }
    // As much of the text as the limit leaves room for in place of the selection, cut at a
    // character boundary.
    std::u16string_view fitting(std::u16string_view inserted) const;
    // The selection becomes the fitting part of the text; the caret follows it. Answers the
    // units inserted.
    int replaceSelection(std::u16string_view inserted);
    // Units [start, start + count) removed (clamped); the caret stays at start.
    void erase(int start, int count);

    // The character boundary before or after a position (the ends stay where they are).
    int previousBoundary(int position) const;
    int nextBoundary(int position) const;
    // The start and end of the line (line feeds only) holding the position.
    int lineStart(int position) const;
    int lineEnd(int position) const;

private:
    int clampToBoundary(int position) const;

    std::u16string text_;
    int caret_ = 0;
    int anchor_ = 0;
    int limit_ = 0;
};

// True for the second unit of a surrogate pair.
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace engine
