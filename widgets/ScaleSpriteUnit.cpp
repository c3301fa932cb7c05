/*
 * Builds autoreleased sprite pieces from a file, a sprite frame or a texture region, and gives
 * null when the init fails. The factories share makeUnit, while setTextureCoords turns a rectangle
 * in points into coordinates on the whole texture.
 */
#include "widgets/ScaleSpriteUnit.h"

#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/MaterialRecords.h"

namespace engine {
namespace {

// A piece whose init failed goes with the pool, which lets its twin go too.
template <class Init>
ScaleSpriteUnit* makeUnit(Init init) {
    ensureMaterialCommandHandlers();
    auto* unit = new ScaleSpriteUnit();
    unit->autorelease();
    return init(unit) ? unit : nullptr;
}

}  // namespace

ScaleSpriteUnit* ScaleSpriteUnit::create(const std::string& file, bool async) {
    return makeUnit([&](ScaleSpriteUnit* s) {
        // Set before the init, since initWithFile starts the load that the flag governs.
        s->setAsyncCallback(async, nullptr);
        return s->initWithFile(file);
    });
}

ScaleSpriteUnit* ScaleSpriteUnit::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return makeUnit([&](ScaleSpriteUnit* s) { return s->initWithSpriteFrame(frame); });
}

ScaleSpriteUnit* ScaleSpriteUnit::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

ScaleSpriteUnit* ScaleSpriteUnit::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeUnit([&](ScaleSpriteUnit* s) { return s->initWithTexture(texture, rect, rotated); });
}

void ScaleSpriteUnit::setTextureCoords(const Rect& points) {
    Texture2D* texture = batchNode_ ? batchNode_->getTexture() : texture_;
    if (!texture) return;
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float x = points.origin.x * scale, y = points.origin.y * scale;
    const float w = points.size.width * scale, h = points.size.height * scale;
    const float W = static_cast<float>(texture->getPixelsWide()), H = static_cast<float>(texture->getPixelsHigh());
    // An empty texture would divide by zero below; the old coordinates stay.
    if (W <= 0 || H <= 0) return;
    // A rotated region lies on its side in the sheet: one of 20 by 8 covers 8 texels across and 20
    // down.
    const float across = rectRotated_ ? h : w, down = rectRotated_ ? w : h;
    // Both ends move in by half a texel: x 10 and width 20 on a texture 100 wide give 10.5/100 to
    // 29.5/100.
    const float left = (2 * x + 1) / (2 * W), top = (2 * y + 1) / (2 * H);
    setQuadTexCoords(left, left + (2 * across - 2) / (2 * W), top, top + (2 * down - 2) / (2 * H));
}

}  // namespace engine
