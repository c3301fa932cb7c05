#pragma once
// The shader sprite that shows one attachment of an extended Spine node: its polygon is
// rewritten every frame with the attachment's posed vertices and the slot's colour, and sent
// to its render-thread twin like any polygon sprite's. Game thread.
#include <string>

#include "spine/Atlas.h"
#include "spritex/ShaderSprite.h"

namespace spine {

class AttachmentSprite : public engine::ShaderSprite {
public:
    // The sprite of the frame of that name in the sprite-frame cache, or null.
    static AttachmentSprite* createWithSpriteFrameName(const std::string& name);
    // The sprite of the region on its atlas page (the page image loaded when the page has no
    // texture yet), or null when the image gives none.
    static AttachmentSprite* createWithAtlasRegion(const spAtlasRegion& region);

    // The polygon drawn: the frame's, or its quad made into an owned polygon.
    engine::PolygonInfo& polygon();
    // The polygon's vertices changed (sent to the twin at the next draw).
    void polygonChanged() { polygon_.dirty = true, polygonDirty_ = true; }
    // Takes over the polygon without recolouring it.
    void replacePolygon(engine::PolygonInfo& polygon);
};

}  // namespace spine
