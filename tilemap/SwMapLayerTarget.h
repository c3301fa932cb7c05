#pragma once
// The drawing node of one loaded tile: a sprite of the tile texture, skipped while the tile's
// linked visible extents show less than a whole tile edge (256). Game thread.
#include <cstdint>

#include "engine/2d/Node.h"

namespace engine {

class Sprite;
class Texture2D;

class SwMapLayerTarget : public Node {
public:
    static SwMapLayerTarget* create(Texture2D* texture);
    bool initWithTexture(Texture2D* texture);

    void linkExtents(const std::int32_t* visibleWidth, const std::int32_t* visibleHeight) {
        visibleWidth_ = visibleWidth;
        visibleHeight_ = visibleHeight;
    }
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    std::uint32_t getTargetId() const { return id_; }
    Sprite* getSprite() const { return sprite_; }

private:
    std::uint32_t id_ = 0;
    const std::int32_t* visibleWidth_ = nullptr;
    const std::int32_t* visibleHeight_ = nullptr;
    Sprite* sprite_ = nullptr;
};

}  // namespace engine
