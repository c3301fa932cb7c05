/*
 * Hands out square blocks by id from a buddy atlas. initQuadtree has to succeed first; until then
 * getRegion answers (0, 0) and removeRegion false. A block is held by one reference, taken in
 * getRegion and dropped in removeRegion.
 */
#include "text/RegionQuadtree.h"

#include <cmath>

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"

namespace engine {

RegionQuadtree* RegionQuadtree::create() {
    auto* tree = new RegionQuadtree();
    tree->autorelease();
    return tree;
}

bool RegionQuadtree::initQuadtree(std::uint16_t size, std::uint16_t treeDepth, std::uint8_t padding) {
    // Size 1000 gives side 1024 and a maximum depth of 10; depth 3 then makes the smallest block
    // 128, with a padding of at most 64.
    const std::uint32_t side = buddy::nextPowerOfTwo(size);
    const auto maximum = static_cast<std::uint32_t>(Configuration::getInstance()->getMaxTextureSize());
    if (side >= maximum) {
        logErrorDebug("Engine: WARNING: initQuadtree (%u ) is more than the supported %u", unsigned(size), maximum);
        return false;
    }
    const auto maximumDepth = side ? static_cast<unsigned>(std::log2(static_cast<double>(side))) : 0u;
    if (treeDepth > maximumDepth) {
        logErrorDebug("Engine: WARNING: initQuadtree treeDepth (%u ) is more than the max depth %u",
                      unsigned(treeDepth), maximumDepth);
        return false;
    }
    const auto minimumBlock = static_cast<std::uint16_t>(side >> treeDepth);
    if (padding > minimumBlock / 2) {
        logErrorDebug("Engine: WARNING: initQuadtree padding (%u ) is too large !", unsigned(padding));
        return false;
    }
    // The first atlas stays, so corners already given out remain valid.
    if (atlas_) return false;
    atlas_ = std::make_unique<Atlas>(static_cast<std::uint16_t>(side), minimumBlock, padding);
    atlas_->buildTree();
    return true;
}

Vec2 RegionQuadtree::cornerOf(const Atlas::Frame& node) const {
    const float block = atlas_->minimumBlock(), padding = atlas_->padding();
    // Node positions count in smallest blocks: block 128, padding 2 and node (1, 3) give (130,
    // 386).
    return Vec2(padding + block * node.x(), padding + block * node.y());
}

Vec2 RegionQuadtree::getRegion(int id, int width, int height) {
    if (!atlas_) return Vec2(0, 0);
    // A held id keeps its block; the new width and height are ignored, and no second reference is
    // taken, so one removeRegion is enough.
    if (const Atlas::Frame* held = atlas_->findFrame(id)) return cornerOf(*held);
    RegionFrame record;
    record.id = id;
    record.width = width;
    record.height = height;
    Atlas::Frame* node = atlas_->allocBuddyFrame(record);
    if (!node) {
        logErrorDebug("RegionQuadtree:getRegion %s", "RegionQuadtree capacity is not enouth!");
        return Vec2(0, 0);
    }
    node->retain();
    return cornerOf(*node);
}

bool RegionQuadtree::removeRegion(int id) {
    if (!atlas_) return false;
    if (Atlas::Frame* node = atlas_->findFrame(id)) node->release();
    return true;
}

}  // namespace engine
