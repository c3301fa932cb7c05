/*
 * Implements the brother, animation and stretchy sprites. Brother setters find the owning set
 * through the node's user data, combine the given value with the set's current one and pass the
 * result to the base class. The animation sprite splits its brightness between updateColor(),
 * which halves the vertex colours, and its fragment program, which doubles them. The stretchy
 * sprite is a wrapper node that forwards drawing settings to an inner child and rescales it when
 * the target, frame or texture rectangle changes.
 */
#include "animsetnode/AnimSprites.h"

#include <algorithm>

#include "animsetnode/AnimSet.h"
#include "animsetnode/OneAnim.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/renderer/ShaderState.h"
#include "spritex/MaterialRecords.h"

namespace engine::extension {

namespace {

// The cast is unchecked, so the user data of a brother node must be null or point to a COneAnim.
const COneAnim* animOf(const Node& node) { return static_cast<const COneAnim*>(node.getUserData()); }

// Treats 255 as one, and the division truncates: 128 by 255 stays 128, 128 by 100 gives 50. The
// product is computed as int, so it does not overflow a byte.
std::uint8_t scaled(std::uint8_t value, std::uint8_t by) { return static_cast<std::uint8_t>(value * by / 255); }

// Only the projection matrix is applied, so the positions must arrive with the node and view
// transforms already in them.
const char* const kAniVertex =
    "\n#ifdef GL_ES\nattribute highp vec4 a_position;attribute mediump vec2 a_texCoord;attribute lowp vec4 "
    "a_color;varying lowp vec4 v_fragmentColor;varying mediump vec2 v_texCoord;\n#else\nattribute vec4 "
    "a_position;attribute vec2 a_texCoord;attribute vec4 a_color;varying vec4 v_fragmentColor;varying vec2 "
    "v_texCoord;\n#endif\nvoid main(){\tgl_Position = CC_PMatrix * a_position;\tv_fragmentColor = "
    "a_color;\tv_texCoord = a_texCoord;}";
// Only rgb is doubled, after the texture is multiplied in; alpha passes through unchanged.
const char* const kAniFragment =
    "\n#ifdef GL_ES\nvarying lowp vec4 v_fragmentColor;varying mediump vec2 v_texCoord;\n#else\nvarying vec4 "
    "v_fragmentColor;varying vec2 v_texCoord;\n#endif\nvoid main(){\tvec4 t_color = texture2D(CC_Texture0, "
    "v_texCoord);\tgl_FragColor = v_fragmentColor * t_color;\tgl_FragColor.rgb *= 2.0;}";

}  // namespace

CAnimSet* brotherOwner(const Node& node) {
    const COneAnim* anim = animOf(node);
    return anim ? anim->getOwner() : nullptr;
}

int brotherOwnZ(const Node& node) {
    const COneAnim* anim = animOf(node);
    return anim ? anim->getInitialLocalZOrder() : 0;
}

// ---- brothers ----

template <class Base>
Brother<Base>* Brother<Base>::create() {
    // Only the shader sprite variant needs the material command handlers, so they are ensured
    // before the first such node exists.
    if constexpr (std::is_same_v<Base, ShaderSprite>) ensureMaterialCommandHandlers();
    return createNode<Brother<Base>>();
}

// Callers pass the value relative to the set: with the set at 5 and the animation's initial order
// 2, passing 1 stores 8. As in the other setters here, the set's value is read at the time of the
// call, so a later change of the set shows only once the setter is called again.
template <class Base>
void Brother<Base>::setLocalZOrder(int z) {
    if (const CAnimSet* set = brotherOwner(*this)) z += set->getLocalZOrder() + brotherOwnZ(*this);
    Base::setLocalZOrder(z);
}

template <class Base>
void Brother<Base>::setScaleX(float s) {
    if (const CAnimSet* set = brotherOwner(*this)) s *= set->getScaleX();
    Base::setScaleX(s);
}

template <class Base>
void Brother<Base>::setScaleY(float s) {
    if (const CAnimSet* set = brotherOwner(*this)) s *= set->getScaleY();
    Base::setScaleY(s);
}

template <class Base>
void Brother<Base>::setScale(float s) {
    if (const CAnimSet* set = brotherOwner(*this)) s *= set->getScale();
    Base::setScale(s);
}

// The set's position is simply added; its scale and rotation do not alter the offset.
template <class Base>
void Brother<Base>::setPosition(float x, float y) {
    if (const CAnimSet* set = brotherOwner(*this)) x += set->getPosition().x, y += set->getPosition().y;
    Base::setPosition(x, y);
}

template <class Base>
void Brother<Base>::setVisible(bool visible) {
    if (const CAnimSet* set = brotherOwner(*this)) visible = visible && set->isVisible();
    Base::setVisible(visible);
}

template <class Base>
void Brother<Base>::setRotation(float degrees) {
    if (const CAnimSet* set = brotherOwner(*this)) degrees += set->getRotation();
    Base::setRotation(degrees);
}

// The set's opacity counts only while the set cascades opacity; otherwise the given value is
// stored as it is. Colour follows the same rule with its own cascade flag.
template <class Base>
void Brother<Base>::setOpacity(std::uint8_t opacity) {
    const CAnimSet* set = brotherOwner(*this);
    if (set && set->isCascadeOpacityEnabled()) opacity = scaled(set->getOpacity(), opacity);
    Base::setOpacity(opacity);
}

template <class Base>
void Brother<Base>::setColor(const Color3B& color) {
    const CAnimSet* set = brotherOwner(*this);
    Color3B c = color;
    if (set && set->isCascadeColorEnabled()) {
        const Color3B& own = set->getColor();
        c = {scaled(c.r, own.r), scaled(c.g, own.g), scaled(c.b, own.b)};
    }
    Base::setColor(c);
}

// Replaces the composing version for particle systems, so the set's rotation is not added.
template <>
void Brother<ParticleSystemQuad>::setRotation(float degrees) {
    ParticleSystemQuad::setRotation(degrees);
}

// The member bodies live in this source file, so each base class in use needs an explicit
// instantiation here to link.
template class Brother<Sprite>;
template class Brother<ShaderSprite>;
template class Brother<ParticleSystemQuad>;

// ---- animation sprite ----

CAniSprite* CAniSprite::create() {
    return makeNode<CAniSprite>([](CAniSprite* s) { return s->init() && s->installProgram(); });
}

CAniSprite* CAniSprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return makeNode<CAniSprite>([&](CAniSprite* s) { return s->initWithSpriteFrame(frame) && s->installProgram(); });
}

bool CAniSprite::installProgram() {
    ShaderState* state = ShaderState::createWithByteArrays(kAniVertex, kAniFragment, "", kProgramKey, true, false);
    if (!state) return false;
    setShaderStateToProxy(state);
    blendFunc_ = {1, 771};
    return true;
}

// Puts the fixed blend pair back whatever the texture is, and keeps opacityModifyRGB_ on because
// updateColor() then multiplies the opacity into the colour.
void CAniSprite::updateBlendFunc() {
    opacityModifyRGB_ = true;
    blendFunc_ = {1, 771};
}

// Brightness -1, 0 and 1 give factors 0, 0.5 and 1, which the program doubles to 0, 1 and 2. A
// channel of 200 at brightness 0 and full opacity is written as 100 and drawn as 200. Brightness
// must stay within -1 to 1 for the result to fit a byte. setBrightness() and setAdditive() only
// store their values, which reach the vertices when this runs.
void CAniSprite::updateColor() {
    const float f = (brightness_ + 1) * 0.5f;
    float r = displayedColor_.r, g = displayedColor_.g, b = displayedColor_.b;
    if (opacityModifyRGB_) {
        const float o = displayedOpacity_ / 255.0f;
        r *= o, g *= o, b *= o;
    }
    auto channel = [&](float v) { return static_cast<std::uint8_t>(static_cast<int>(f * v)); };
    // An additive sprite writes zero alpha, yet its opacity still dims it through the colour
    // multiplication above.
    const std::uint8_t alpha = additive_ ? 0 : displayedOpacity_;
    auto paint = [&](V3F_C4B_T2F& v) {
        v.r = channel(r), v.g = channel(g), v.b = channel(b), v.a = alpha;
    };
    // Both the quad and the polygon vertices are painted, so the colour holds whichever geometry
    // is drawn.
    for (V3F_C4B_T2F* v : {&quad_.tl, &quad_.bl, &quad_.tr, &quad_.br}) paint(*v);
    for (int i = 0; i < polygon_.vertCount; ++i) paint(polygon_.verts[i]);
    polygonDirty_ = true;
}

// ---- stretchy sprite ----

template <class Base>
StretchySprite<Base>* StretchySprite<Base>::create() {
    return makeNode<StretchySprite<Base>>([](StretchySprite<Base>* s) {
        if (!s->init()) return false;
        // Cascading lets colour and opacity set on the wrapper reach the inner sprite, which does
        // the drawing.
        s->setCascadeColorEnabled(true);
        s->setCascadeOpacityEnabled(true);
        return s->initInner();
    });
}

// Repeated calls keep the existing sprite. inner_ is a plain pointer, kept alive by the child
// list, so the inner sprite must not be removed while the wrapper still uses it.
template <class Base>
bool StretchySprite<Base>::initInner() {
    if (inner_) return true;
    if constexpr (std::is_same_v<Base, ShaderSprite>) inner_ = ShaderSprite::createEmpty();
    else inner_ = Sprite::create();
    if (!inner_) return false;
    addChild(inner_);
    return true;
}

template <class Base>
void StretchySprite<Base>::setTargetSize(Size size) {
    target_ = size;
    updateInnerScale();
}

template <class Base>
void StretchySprite<Base>::updateInnerScale() {
    if (!inner_) return;
    // A target of zero in both directions means no stretching. Otherwise each axis is scaled on
    // its own: a target of 200 by 50 over content of 100 by 100 gives scales 2 and 0.5.
    if (target_.width == 0 && target_.height == 0) {
        inner_->setScale(1.0f);
        return;
    }
    const Size own = inner_->getContentSize();
    inner_->setScaleX(target_.width / own.width);
    inner_->setScaleY(target_.height / own.height);
}

template <class Base>
void StretchySprite<Base>::setSpriteFrame(SpriteFrame* frame) {
    if (!inner_) return;
    inner_->setSpriteFrame(frame);
    // A new frame can change the content size, so the scale is worked out again to keep the target
    // size.
    updateInnerScale();
}

template <class Base>
void StretchySprite<Base>::setTextureRect(const Rect& rect) {
    if (!inner_) return;
    inner_->setTextureRect(rect);
    updateInnerScale();
}

template <class Base>
void StretchySprite<Base>::setTexture(Texture2D* texture) {
    if (inner_) inner_->setTexture(texture);
}

template <class Base>
void StretchySprite<Base>::setBlendFunc(const SpriteBlendFunc& blend) {
    if (inner_) inner_->setBlendFunc(blend);
}

template <class Base>
void StretchySprite<Base>::setAnchorPoint(Vec2 anchor) {
    if (inner_) inner_->setAnchorPoint(anchor);
}

template class StretchySprite<Sprite>;
template class StretchySprite<ShaderSprite>;

}  // namespace engine::extension
