#pragma once
// The node classes animation sets make for some of their animation types:
//  - brother sprites follow the set owning their animation without being its descendants:
//    every value set on them is composed with the set's (position, scale, rotation, z,
//    visibility, opacity and colour); without an owner they behave as their base;
//  - the animation sprite draws with a program that doubles the colour, so brightness 0 is
//    neutral, -1 black and 1 double; its additive flag makes it add its colour to the frame;
//  - the stretchy sprite scales an inner sprite to a target size.
#include "engine/2d/Sprite.h"
#include "particles2d/ParticleSystemQuad.h"
#include "spritex/ShaderSprite.h"

namespace engine::extension {

class CAnimSet;

// The set that owns the animation of the node (through its user data), or null.
CAnimSet* brotherOwner(const Node& node);
// The node's initial local z order, from its animation's block.
int brotherOwnZ(const Node& node);

template <class Base>
class Brother : public Base {
public:
    static Brother* create();
    using Base::setScale;
    void setLocalZOrder(int z) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setPosition(float x, float y) override;
    void setVisible(bool visible) override;
    void setRotation(float degrees) override;
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Color3B& color) override;
};

using CBroSprite = Brother<Sprite>;
using CBroShaderSprite = Brother<ShaderSprite>;
// A brother particle system keeps the rotation it is given.
using CBroPartSysQuad = Brother<ParticleSystemQuad>;
template <>
void Brother<ParticleSystemQuad>::setRotation(float degrees);

class CAniSprite : public Sprite {
public:
    // The program's cache key.
    static constexpr const char* kProgramKey = "ccAnimation4";
    static CAniSprite* create();
    // Null for a null frame.
    static CAniSprite* createWithSpriteFrame(SpriteFrame* frame);

    void setBrightness(float brightness) { brightness_ = brightness; }
    float getBrightness() const { return brightness_; }
    void setAdditive(bool additive) { additive_ = additive; }
    bool isAdditive() const { return additive_; }

    void setBlendFunc(const SpriteBlendFunc&) override { blendFunc_ = {1, 771}; }
    void updateBlendFunc() override;
    void updateColor() override;
    // Keeps its own program: the texture change posts no program update.
    void syncProxy() override {}

private:
    // Installs the doubling program on the twin.
    bool installProgram();

    bool additive_ = false;
    float brightness_ = 0;
};

// Base is Sprite or ShaderSprite; the inner sprite is of the same class.
template <class Base>
class StretchySprite : public Node {
public:
    static StretchySprite* create();

    bool initInner();
    void setTargetSize(Size size);
    Size getTargetSize() const { return target_; }
    void updateInnerScale();
    Base* getInner() const { return inner_; }

    void setSpriteFrame(SpriteFrame* frame);
    void setTextureRect(const Rect& rect);
    void setTexture(Texture2D* texture);
    void setBlendFunc(const SpriteBlendFunc& blend);
    // Only the inner sprite's anchor changes.
    void setAnchorPoint(Vec2 anchor) override;

private:
    Base* inner_ = nullptr;
    Size target_;
};

using StretchySpriteOverSprite = StretchySprite<Sprite>;
using StretchySpriteOverShader = StretchySprite<ShaderSprite>;

}  // namespace engine::extension
