/*
 * Forwards the settings of two wrapper nodes to the Label inside them and keeps the wrapper's own
 * content size equal to the label's. LabelTTF works lazily: its setters change the label and mark
 * the size as stale, and the next visit takes the size and, for an asynchronous label, gives the
 * completion notice. LabelBMFont works at once: its text and layout setters change the label and
 * copy its size straight away. Both make the label in the constructor, and the other methods use
 * it without a null test, so objects have to come from create, which fails when there is no label.
 */
#include "text/LabelTTF.h"

#include <cstdio>

namespace engine {

namespace {

// The anchor at (0, 0) puts the label's corner on the wrapper's, so a content size copied from the
// label covers exactly the text. The child list keeps the label alive; label_ is a plain pointer
// to it.
Label* makeInnerLabel(Node& wrapper) {
    Label* label = Label::create();
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2(0, 0));
    wrapper.addChild(label);
    return label;
}

}  // namespace

// ---- LabelTTF ----

LabelTTF::LabelTTF() {
    label_ = makeInnerLabel(*this);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF::~LabelTTF() = default;

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                           int hAlignment, int vAlignment, bool multiLine) {
    return makeNode<LabelTTF>([&](LabelTTF* node) {
        Label* label = node->label_;
        if (!label) return false;
        label->setString(text);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setAlignment(hAlignment, vAlignment);
        label->setSystemFontName(fontName);
        label->setSystemFontMultiLine(multiLine);
        // Makes the first visit take the size and, when asynchronous, watch for the finished
        // image.
        node->rearm();
        return true;
    });
}

std::string LabelTTF::getDescription() const {
    // snprintf cuts a longer description at 511 bytes.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                  label_->getSystemFontName().c_str(), label_->getSystemFontSize(), label_->getString().c_str());
    return buffer;
}

// Changes only the wrapper's own marks; visit acts on them. Until then getResState reports 0
// again.
void LabelTTF::rearm() {
    contentDirty_ = true;
    asyncState_ = 0;
}

void LabelTTF::setString(const std::string& text) {
    label_->setString(text);
    rearm();
}

void LabelTTF::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
    contentDirty_ = true;
}

void LabelTTF::setFontSize(float size) {
    label_->setSystemFontSize(size);
    rearm();
}

void LabelTTF::setDimensions(float width, float height) {
    label_->setDimensions(width, height);
    rearm();
}

// Goes to the label's text colour and not to the node colour, and sets the text alpha to 255 each
// time.
void LabelTTF::setColor(const Color3B& colour) {
    label_->setTextColor(Color4B(colour.r, colour.g, colour.b, 255));
    rearm();
}

Color3B LabelTTF::getTextColor() const {
    const Color4B& c = label_->getTextColor();
    return Color3B(c.r, c.g, c.b);
}

void LabelTTF::enableShadow(Size offset, const Color4B& colour, float blur) {
    // The blur loses its fraction: 2.7 becomes 2.
    label_->enableShadow(colour, offset, static_cast<float>(static_cast<int>(blur)));
    contentDirty_ = true;
}

void LabelTTF::disableShadow() {
    label_->disableShadow();
    contentDirty_ = true;
}

void LabelTTF::setStroke(const Color3B& colour, float size) {
    label_->enableOutline(Color4B(colour.r, colour.g, colour.b, 255), size);
    rearm();
}

void LabelTTF::disableStroke() {
    label_->disableOutline();
    rearm();
}

void LabelTTF::enableUnderline(bool on) {
    // Without a font atlas the underline is drawn into the system-font image; with one the label
    // has its own underline calls.
    if (!label_->getFontAtlas()) {
        label_->setSystemFontUnderline(on);
        return;
    }
    if (on)
        label_->enableUnderline();
    else
        label_->disableUnderline();
}

void LabelTTF::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    label_->setGlobalZOrder(z);
}

void LabelTTF::setSecondDrawOrder(int order) {
    Node::setSecondDrawOrder(order);
    label_->setSecondDrawOrder(order);
}

// Moving also resets asyncState_, so an asynchronous label whose image is ready gives its notice
// again at the next visit.
void LabelTTF::setPosition(float x, float y) {
    Node::setPosition(x, y);
    rearm();
}

void LabelTTF::setPositionZ(float z) {
    Node::setPositionZ(z);
    rearm();
}

void LabelTTF::setVisible(bool visible) {
    Node::setVisible(visible);
    rearm();
}

// Refreshes the stored node size on each call, hence the const_cast. contentDirty_ stays set, so
// visit still does its own pass.
Size LabelTTF::getContentSize() const {
    auto* self = const_cast<LabelTTF*>(this);
    if (contentDirty_) label_->setAsyncCallback(isAsyncEnabled(), getAsyncArgument());
    self->Node::setContentSize(label_->getContentSize());
    return Node::getContentSize();
}

Rect LabelTTF::getBoundingBox() const {
    // Called for its side effect: the node's box is worked out from the stored size.
    getContentSize();
    return Node::getBoundingBox();
}

void LabelTTF::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // The label gets the mask even when applyChildren is false, since it does all the drawing.
    label_->setCameraMask(mask, true);
}

// The size is taken before Node::visit so that the anchor works with the new size. When
// drawTextSprite swaps an image in during that visit, the state test here sees it at the next one.
void LabelTTF::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (contentDirty_) {
        label_->setAsyncCallback(isAsyncEnabled(), getAsyncArgument());
        Node::setContentSize(label_->getContentSize());
        contentDirty_ = false;
    }
    if (isAsyncEnabled() && asyncState_ == 0) {
        const int state = label_->getResState();
        // A text image that cannot be made ends failed and is announced once as well.
        if (state == 2 || state == 3) {
            // Set before the notice: a callback that calls setString sets it back to 0, and a
            // later assignment here would lose that. The size comes first as well, so the callback
            // reads the new one.
            asyncState_ = state;
            Node::setContentSize(label_->getContentSize());
            notifyAsyncDone();
        }
    }
    Node::visit(parentTransform, parentFlags);
}

// ---- LabelBMFont ----

LabelBMFont::LabelBMFont() {
    label_ = makeInnerLabel(*this);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
}

LabelBMFont::~LabelBMFont() = default;

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fontFile, float width, int hAlignment,
                                 Vec2 imageOffset) {
    return makeNode<LabelBMFont>(
        [&](LabelBMFont* node) { return node->init(text, fontFile, width, hAlignment, imageOffset); });
}

bool LabelBMFont::init(const std::string& text, const std::string& fontFile, float width, int hAlignment,
                       Vec2 imageOffset) {
    // The font comes first, so a file that cannot be set fails the creation before any text is
    // laid out.
    if (!label_ || !label_->setBMFontFilePath(fontFile, imageOffset, 0)) return false;
    fontFile_ = fontFile;
    label_->setMaxLineWidth(width);
    // Only the horizontal part is the caller's; the label's vertical alignment is passed back
    // unchanged.
    label_->setAlignment(hAlignment, label_->getVerticalAlignment());
    label_->setString(text);
    takeSize();
    return true;
}

std::string LabelBMFont::getDescription() const {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "<LabelBMFont | Tag = %d, Label = '%s'>", getTag(), label_->getString().c_str());
    return buffer;
}

// Has to follow each change to the label that can alter its layout.
void LabelBMFont::takeSize() { Node::setContentSize(label_->getContentSize()); }

void LabelBMFont::setString(const std::string& text) {
    label_->setString(text);
    takeSize();
}

void LabelBMFont::setAlignment(int hAlignment) {
    label_->setAlignment(hAlignment, label_->getVerticalAlignment());
    takeSize();
}

void LabelBMFont::setWidth(float width) {
    label_->setMaxLineWidth(width);
    takeSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool on) {
    label_->setLineBreakWithoutSpace(on);
    takeSize();
}

// Tags are taken as letter indices, so this finds letters and not the inner label.
Node* LabelBMFont::getChildByTag(int tag) const { return label_->getLetter(tag); }

void LabelBMFont::setOpacityModifyRGB(bool on) {
    label_->setOpacityModifyRGB(on);
    for (Node* child : getChildren()) child->setOpacityModifyRGB(on);
}

void LabelBMFont::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    label_->setGlobalZOrder(z);
}

void LabelBMFont::setSecondDrawOrder(int order) {
    Node::setSecondDrawOrder(order);
    label_->setSecondDrawOrder(order);
}

// Measures again on each read, because the label can also be changed directly through
// getInnerLabel.
Size LabelBMFont::getContentSize() const {
    const_cast<LabelBMFont*>(this)->takeSize();
    return Node::getContentSize();
}

void LabelBMFont::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    label_->setCameraMask(mask, true);
}

}  // namespace engine
