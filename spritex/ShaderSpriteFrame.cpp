/*
 * Wraps an existing sprite frame: initFrom copies its rectangle, offset, rotation, anchor,
 * original size and texture once, so later changes to the source do not reach the copy. The source
 * stays retained until the destructor releases it along with the palette texture.
 */
#include "spritex/ShaderSpriteFrame.h"

#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {
constexpr int kUsageShaderFrame = 4;
}  // namespace

ShaderSpriteFrame* ShaderSpriteFrame::create(SpriteFrame* source) {
    if (!source) return nullptr;
    auto* frame = new ShaderSpriteFrame();
    frame->initFrom(source);
    frame->autorelease();
    return frame;
}

void ShaderSpriteFrame::initFrom(SpriteFrame* source) {
    source->retain();
    source_ = source;
    Texture2D* texture = source->getTexture();
    if (texture) texture->setUsageType(kUsageShaderFrame, true);
    setRect(source->getRect());
    setOffset(source->getOffset());
    setRotated(source->isRotated());
    // Counts as having an anchor point even when the source has none.
    setAnchorPoint(source->getAnchorPoint());
    setOriginalSizeInPoints(source->getOriginalSize());
    setTexture(texture);
}

ShaderSpriteFrame::~ShaderSpriteFrame() {
    if (source_) source_->release();
    if (palTexture_) palTexture_->release();
}

void ShaderSpriteFrame::setPalTexture(Texture2D* texture) {
    // Setting the held texture again changes no reference; null drops the held palette and leaves
    // the frame without one.
    if (texture == palTexture_) return;
    if (texture) texture->lruRetain();
    if (palTexture_) palTexture_->release();
    palTexture_ = texture;
}

}  // namespace engine
