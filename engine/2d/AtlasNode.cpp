/*
 * Keeps the game-thread state of a node drawn as a grid of texture cells and writes one draw
 * record per draw call. initWithTexture builds the atlas first, takes blend mode and cell counts
 * from its texture, and then makes the render twin, which gets its atlas and program in a posted
 * task. Colour, opacity and premultiplied alpha are tied together: colorUnmodified_ holds the
 * colour as set, while the base node holds the one shown. Without an atlas or a twin, draw does
 * nothing.
 */
#include "engine/2d/AtlasNode.h"

#include "engine/2d/AtlasNodeProxy.h"
#include "engine/2d/AtlasNodeRecords.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

AtlasNode::~AtlasNode() {
    if (atlas_) atlas_->release();
}

void AtlasNode::onRelease() {
    // The twin's release goes first and the fence after it; isSafeToDelete reports that fence.
    releaseTwin(proxy_, &AtlasNodeProxy::node);
    fence_.post();
}

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender) {
    // A cell of no size would divide by zero in the cell counts.
    if (!texture || itemWidth <= 0 || itemHeight <= 0) return false;
    ensureAtlasNodeCommandHandler();
    itemWidth_ = itemWidth, itemHeight_ = itemHeight;
    colorUnmodified_ = Color3B(255, 255, 255);
    opacityModifyRGB_ = true;
    blend_ = {1, 771};
    if (atlas_) atlas_->release();
    atlas_ = new TextureAtlas();
    if (!atlas_->initWithTexture(texture, itemsToRender, false)) return false;
    // This and the cell counts read the texture through atlas_, so they have to follow the atlas's
    // initialisation.
    updateBlendFunc();
    opacityModifyRGB_ = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    quadsToDraw_ = itemsToRender;
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->node);
    proxy_ = new AtlasNodeProxy();
    proxy_->node = this;
    // The task runs later on the render thread, so it captures the two twins as local pointers
    // instead of reading this node's fields there.
    AtlasNodeProxy* twin = proxy_;
    TextureAtlasProxy* atlasTwin = atlas_->getProxy();
    ThreadTaskManager::getInstance()->postRenderTask([twin, atlasTwin] {
        twin->setAtlas(atlasTwin);
        twin->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionTextureColor_noMVP));
    });
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    if (!texture || itemWidth_ <= 0 || itemHeight_ <= 0) return;
    const TextureSize size = ignoreContentScaleFactor_ ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Rounds down, so a partial cell at the edge does not count: width 100 with cells of 32 gives
    // 3 per row.
    itemsPerColumn_ = static_cast<int>(size.height / float(itemHeight_));
    itemsPerRow_ = static_cast<int>(size.width / float(itemWidth_));
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        blend_ = {1, 771};
        setOpacityModifyRGB(true);
    } else {
        blend_ = {770, 771};
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::setColor(const Color3B& color) {
    // The colour as set is kept apart because scaling loses precision; each opacity change starts
    // from it again instead of darkening an already scaled colour.
    colorUnmodified_ = color;
    Color3B shown = color;
    if (opacityModifyRGB_) {
        // Red 200 at displayed opacity 128 becomes 200 * 128 / 255, cut to 100.
        shown.r = static_cast<std::uint8_t>(shown.r * displayedOpacity_ / 255);
        shown.g = static_cast<std::uint8_t>(shown.g * displayedOpacity_ / 255);
        shown.b = static_cast<std::uint8_t>(shown.b * displayedOpacity_ / 255);
    }
    Node::setColor(shown);
}

Color3B AtlasNode::getAtlasColor() const { return opacityModifyRGB_ ? colorUnmodified_ : getColor(); }

void AtlasNode::setOpacity(std::uint8_t opacity) {
    // Comes first because setColor scales by the displayed opacity.
    Node::setOpacity(opacity);
    if (opacityModifyRGB_) setColor(colorUnmodified_);
}

void AtlasNode::setOpacityModifyRGB(bool on) {
    // Read before the flag changes: getAtlasColor depends on it, and after switching off it would
    // return the scaled colour as if it were the one set.
    const Color3B colour = getAtlasColor();
    opacityModifyRGB_ = on;
    setColor(colour);
}

Texture2D* AtlasNode::getTexture() const { return atlas_ ? atlas_->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
    if (!atlas_) return;
    atlas_->setTexture(texture);
    updateBlendFunc();
    opacityModifyRGB_ = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::draw(const Mat4& transform, std::uint32_t flags) {
    if (!atlas_ || !proxy_) return;
    // Quads are posted only after a change, and ahead of the record that draws them.
    if (atlas_->isDirty()) atlas_->postQuads();
    using R = AtlasNodeDrawRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    if (!record) return;
    // The record carries the twin and the draw values, not the node itself.
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kGlobalZ, globalZOrder_);
    writeCommandField(record, R::kOrderKey, drawOrderKey_);
    writeCommandField(record, R::kQuadsToDraw, std::int32_t(quadsToDraw_));
    writeCommandField(record, R::kBlendSrc, blend_.src);
    writeCommandField(record, R::kBlendDst, blend_.dst);
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kFlags, flags);
}

}  // namespace engine
