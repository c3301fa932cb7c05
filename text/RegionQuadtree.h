#pragma once
// Square regions for the scripts: the buddy allocator without a texture. Regions are asked
// for and given back by ids of the scripts' own; corners are in the allocator's coordinates
// (x from the left, y from the bottom edge), moved in by the padding. Game thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"
#include "text/BuddyTextureAtlas.h"

namespace engine {

struct RegionFrame final : BuddyFramePool {
    int id = 0;
    int width = 0;
    int height = 0;

    using Key = int;
    using KeyHash = std::hash<int>;
    Key key() const { return id; }
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    const std::uint8_t* getBitmap() const override { return nullptr; }
    void reset() override { id = width = height = 0; }
};

class RegionQuadtree : public Ref {
public:
    using Atlas = BuddyTextureAtlas<RegionFrame>;

    // Autoreleased, without an atlas until initQuadtree succeeds.
    static RegionQuadtree* create();

    // The side is size rounded up to a power of two and must stay below the maximum texture
    // size; the depth may not pass log2 of the side and the padding not half the smallest block.
    // False (debug-only warning) for a refused set-up, and for a second set-up.
    bool initQuadtree(std::uint16_t size, std::uint16_t treeDepth, std::uint8_t padding);
    // The corner of the id's region, reserving one when the id holds none; (0, 0) without an
    // atlas or when no block is free.
    Vec2 getRegion(int id, int width, int height);
    // Frees the id's region; true whether or not it held one (false without an atlas).
    bool removeRegion(int id);

    const Atlas* atlas() const { return atlas_.get(); }

private:
    Vec2 cornerOf(const Atlas::Frame& node) const;
    std::unique_ptr<Atlas> atlas_;
};

}  // namespace engine
