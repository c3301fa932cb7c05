#pragma once
// The older label interfaces kept on top of the engine Label: each wrapper is a node with one
// inner Label child (left out of what scripts see of its children) to which it forwards text,
// font, layout, colour and drawing order; the wrapper itself draws nothing. LabelTTF shows
// system-font text and announces an asynchronous text image once per content change
// ("OnAsyncDone"); LabelBMFont shows a bitmap font. Game thread.
#include <string>

#include "engine/2d/Node.h"
#include "text/Label.h"

namespace engine {

class LabelTTF : public Node {
public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                            int hAlignment, int vAlignment, bool multiLine = true);
    LabelTTF();
    ~LabelTTF() override;

    int getResState() override { return asyncState_; }
    std::string getDescription() const override;
    Label* getInnerLabel() const { return label_; }

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return label_->getSystemFontName(); }
    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    void setDimensions(float width, float height);
    Size getDimensions() const { return label_->getDimensions(); }
    void setColor(const Color3B& colour) override;
    Color3B getTextColor() const;
    void enableShadow(Size offset, const Color4B& colour, float blur);
    void disableShadow();
    void setStroke(const Color3B& colour, float size);
    void disableStroke();
    void enableUnderline(bool on);
    void setGradualChangeColor(const Color4B& start, const Color4B& end) { label_->setGradualChangeColor(start, end); }
    void setGradualChangeHorizontal(bool horizontal) { label_->setGradualChangeHorizontal(horizontal); }
    void setFlippedX(bool flipped) { label_->setScaleX(flipped ? -1.0f : 1.0f); }
    void setFlippedY(bool flipped) { label_->setScaleY(flipped ? -1.0f : 1.0f); }
    Texture2D* getTexture() const { return label_->getTextSpriteTexture(); }
    void setBlendFunc(const SpriteBlendFunc& blend) { label_->setBlendFunc(blend); }
    const SpriteBlendFunc& getBlendFunc() const { return label_->getBlendFunc(); }

    void setGlobalZOrder(float z) override;
    void setSecondDrawOrder(int order) override;
    void setPosition(float x, float y) override;
    using Node::setPosition;
    void setPositionZ(float z) override;
    void setVisible(bool visible) override;
    Size getContentSize() const override;
    Rect getBoundingBox() const override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

private:
    // Content changed: the size is taken again and the completion notice re-armed.
    void rearm();

    Label* label_ = nullptr;
    bool contentDirty_ = false;
    int asyncState_ = 0;
};

class LabelBMFont : public Node {
public:
    // Null when the font file cannot be set.
    static LabelBMFont* create(const std::string& text, const std::string& fontFile, float width = 0,
                               int hAlignment = Label::kLeft, Vec2 imageOffset = {});
    LabelBMFont();
    ~LabelBMFont() override;

    std::string getDescription() const override;
    Label* getInnerLabel() const { return label_; }
    const std::string& getFontFile() const { return fontFile_; }

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setAlignment(int hAlignment);
    void setWidth(float width);
    void setLineBreakWithoutSpace(bool on);
    LabelLetter* getLetter(int index) { return label_->getLetter(index); }
    Node* getChildByTag(int tag) const override;
    void setColor(const Color3B& colour) override { label_->setColor(colour); }
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return label_->isOpacityModifyRGB(); }
    void setBlendFunc(const SpriteBlendFunc& blend) { label_->setBlendFunc(blend); }
    const SpriteBlendFunc& getBlendFunc() const { return label_->getBlendFunc(); }

    void setGlobalZOrder(float z) override;
    void setSecondDrawOrder(int order) override;
    Size getContentSize() const override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;

private:
    using Node::init;  // the overload below must not hide the plain one
    bool init(const std::string& text, const std::string& fontFile, float width, int hAlignment, Vec2 imageOffset);
    void takeSize();

    std::string fontFile_;
    Label* label_ = nullptr;
};

}  // namespace engine
