#pragma once
// What the edit widget draws over the scene, in its window rectangle (pixels): the background,
// the selection, the visible text ("*" per character for a password) and, while focused, the
// caret. One line scrolls sideways to keep the caret in view; several lines wrap at spaces
// and scroll by whole lines. Layout runs only when the text, caret, look or rectangle change.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "text/EditBuffer.h"

namespace engine {

class DrawNode;
class LabelTTF;
class Node;

struct EditWidgetLook {
    std::string fontName;
    int fontPixels = 0;
    Color3B text{0, 0, 0};
    std::uint8_t opacity = 255;
    Color3B background{255, 255, 255};
    int horizontalAlignment = 0;
    bool password = false;
    bool multiLine = false;
    bool caret = false;
    bool operator==(const EditWidgetLook&) const = default;
};

// A laid-out line: units [start, end) of the text and the x of each unit from the line's
// start (end - start + 1 values, the last one the line's width).
struct EditLine {
    int start = 0, end = 0;
    std::vector<float> x;
};

// The text's lines in the width (one line without wrapping), and the height of one line.
std::vector<EditLine> layOutEditText(const std::u16string& text, const EditWidgetLook& look, float width,
                                     float& lineHeight);

class EditWidgetView {
public:
    static constexpr float kLeftMargin = 2;

    EditWidgetView();
    ~EditWidgetView();
    EditWidgetView(const EditWidgetView&) = delete;
    EditWidgetView& operator=(const EditWidgetView&) = delete;

    // Lays the widget out when anything changed and draws it; bottomLeft is the rectangle's
    // lower left corner in scene points and pixelScale the points per pixel.
    void draw(const EditBuffer& buffer, const EditWidgetLook& look, const Rect& windowRect, Vec2 bottomLeft,
              Vec2 pixelScale);
    // The caret's pixel x from the rectangle's left edge and its line (after the last draw).
    float caretX() const { return caretX_; }
    int caretLine() const { return caretLine_; }
    int firstVisibleLine() const { return firstLine_; }

private:
    void layOut(const EditBuffer& buffer, const EditWidgetLook& look, Size size);

    Node* root_ = nullptr;
    DrawNode* back_ = nullptr;
    LabelTTF* label_ = nullptr;
    DrawNode* caret_ = nullptr;
    // What the last layout was made from.
    std::u16string text_;
    int caretAt_ = -1, anchorAt_ = -1;
    EditWidgetLook look_;
    Size size_;
    float scrollX_ = 0;
    int firstLine_ = 0;
    float caretX_ = 0;
    int caretLine_ = 0;
};

}  // namespace engine
