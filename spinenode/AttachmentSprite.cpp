#include "spinenode/AttachmentSprite.h"

#include "engine/2d/SpriteFrameCache.h"
#include "spritex/MaterialRecords.h"

namespace spine {

AttachmentSprite* AttachmentSprite::createWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return nullptr;
    engine::ensureMaterialCommandHandlers();
    return engine::makeNode<AttachmentSprite>([frame](AttachmentSprite* s) { return s->initWithSpriteFrame(frame); });
}

engine::PolygonInfo& AttachmentSprite::polygon() {
    if (polygon_.vertCount == 0) {
        engine::PolygonInfo quad;
        quad.setQuad(&quad_.tl);
        polygon_ = quad;  // an owned copy
        polygon_.rect = rect_;
        polygonDirty_ = true;
    } else if (!polygon_.ownsData) {
        polygon_ = engine::PolygonInfo(polygon_);
    }
    return polygon_;
}

void AttachmentSprite::replacePolygon(engine::PolygonInfo& polygon) {
    polygon_.moveFrom(&polygon);
    polygonChanged();
}

}  // namespace spine
