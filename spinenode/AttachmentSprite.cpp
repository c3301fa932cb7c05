/*
 * Creates attachment sprites from a cached frame or an atlas region, and gives callers a polygon
 * they may write to. Writers go through polygon() or replacePolygon(), so that the vertices belong
 * to this sprite and not to a shared frame.
 */
#include "spinenode/AttachmentSprite.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "spritex/MaterialRecords.h"

namespace spine {

AttachmentSprite* AttachmentSprite::createWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return nullptr;
    engine::ensureMaterialCommandHandlers();
    return engine::makeNode<AttachmentSprite>([frame](AttachmentSprite* s) { return s->initWithSpriteFrame(frame); });
}

AttachmentSprite* AttachmentSprite::createWithAtlasRegion(const spAtlasRegion& region) {
    if (!region.page) return nullptr;
    auto* texture = static_cast<engine::Texture2D*>(region.page->rendererObject);
    // The page has no texture yet, so its image is loaded through the cache; the page itself is
    // not updated.
    if (!texture)
        texture = engine::TextureCache::getInstance()->addImage(
            engine::FileUtils::getInstance()->fullPathForFilename(region.page->path));
    if (!texture) return nullptr;
    const float width = float(region.width), height = float(region.height);
    const engine::Size original(float(region.originalWidth), float(region.originalHeight));
    // The atlas measures the trim from the lower left corner, a frame from the middle.
    const engine::Vec2 offset(float(region.offsetX) + (width - original.width) / 2,
                              float(region.offsetY) + (height - original.height) / 2);
    engine::SpriteFrame* frame = engine::SpriteFrame::create(texture, engine::Rect(float(region.x), float(region.y), width, height),
                                                             region.rotate, offset, original);
    if (!frame) return nullptr;
    engine::ensureMaterialCommandHandlers();
    return engine::makeNode<AttachmentSprite>([frame](AttachmentSprite* s) { return s->initWithSpriteFrame(frame); });
}

engine::PolygonInfo& AttachmentSprite::polygon() {
    if (polygon_.vertCount == 0) {
        engine::PolygonInfo quad;
        // The temporary polygon points into the sprite's quad, so polygon_ must not keep it as it
        // is.
        quad.setQuad(&quad_.tl);
        polygon_ = quad;  // an owned copy
        polygon_.rect = rect_;
        polygonDirty_ = true;
    } else if (!polygon_.ownsData) {
        // Copying a polygon that borrows its data gives this sprite its own, so writes do not
        // reach the lender.
        polygon_ = engine::PolygonInfo(polygon_);
    }
    return polygon_;
}

void AttachmentSprite::replacePolygon(engine::PolygonInfo& polygon) {
    polygon_.moveFrom(&polygon);
    // Marks the polygon after the move, since the dirty flag is part of the polygon just taken
    // over.
    polygonChanged();
}

}  // namespace spine
