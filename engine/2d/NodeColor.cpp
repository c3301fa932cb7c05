// Node: cascaded colour and opacity.
#include "engine/2d/Node.h"

namespace engine {

// Keeps two values each for opacity and colour: the real one a caller set, and the displayed one
// with the parent's share multiplied in. A setter stores the real value, reads the parent's
// displayed value if that parent cascades, and recomputes this node, then its children while
// cascading is on. The parent's displayed value must therefore be current before a child reads it.
void Node::setOpacity(std::uint8_t opacity) {
    displayedOpacity_ = realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is taken in int and the division truncates: a real 128 under a parent's 128
    // gives 16384 / 255 = 64. A node that disables the parent's cascade shows its real value, but
    // still hands that down to its own children.
    displayedOpacity_ = disableParentCascadeOpacity_
                            ? realOpacity_
                            : static_cast<std::uint8_t>(realOpacity_ * parentOpacity / 255);
    updateColor();
    if (cascadeOpacityEnabled_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (on == cascadeOpacityEnabled_) return;
    cascadeOpacityEnabled_ = on;
    if (on)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    std::uint8_t parentOpacity = 255;
    if (parent_ && parent_->isCascadeOpacityEnabled()) parentOpacity = parent_->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    displayedOpacity_ = realOpacity_;
    // 255 is the neutral factor: real * 255 / 255 gives each child its own opacity back.
    for (Node* child : children_) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    displayedColor_ = realColor_ = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    if (disableParentCascadeColor_) {
        displayedColor_ = realColor_;
    } else {
        displayedColor_.r = static_cast<std::uint8_t>(realColor_.r * parentColor.r / 255);
        displayedColor_.g = static_cast<std::uint8_t>(realColor_.g * parentColor.g / 255);
        displayedColor_.b = static_cast<std::uint8_t>(realColor_.b * parentColor.b / 255);
    }
    updateColor();
    if (cascadeColorEnabled_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool on) {
    if (on == cascadeColorEnabled_) return;
    cascadeColorEnabled_ = on;
    if (on)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    // White is the neutral colour, so without a cascading parent the real colour comes through
    // unchanged.
    Color3B parentColor = Color3B::white();
    if (parent_ && parent_->isCascadeColorEnabled()) parentColor = parent_->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    displayedColor_ = realColor_;
    for (Node* child : children_) child->updateDisplayedColor(Color3B::white());
}

void Node::setDisableParentCascadeColor(bool on) {
    if (on == disableParentCascadeColor_) return;
    disableParentCascadeColor_ = on;
    updateCascadeColor();
}

void Node::setDisableParentCascadeOpacity(bool on) {
    if (on == disableParentCascadeOpacity_) return;
    disableParentCascadeOpacity_ = on;
    updateCascadeOpacity();
}

}  // namespace engine
