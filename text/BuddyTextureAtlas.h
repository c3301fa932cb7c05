#pragma once
// A square divided into power-of-two blocks by a two-dimensional buddy allocator: a block
// splits into four quadrants and four free quadrants merge back into their parent. The whole
// quadtree is built up front, so allocating and freeing only change node states and never
// allocate. Each block holds one record of type T (a glyph, a script region).
//
// A used block stays used while somebody besides the atlas holds its node: a release that
// brings the count back to the atlas's own reference frees it. The atlas must outlive every
// such holder.
//
// Lookups go through an index of the used blocks, so a key never matches a free block's
// cleared record. Records provide getWidth/getHeight/getBitmap/reset, key() and a KeyHash.
//
// Game thread only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/image/PixelFormat.h"

namespace engine {

class Texture2D;

class BuddyFramePool {
public:
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual const std::uint8_t* getBitmap() const = 0;
    virtual void reset() = 0;

protected:
    ~BuddyFramePool() = default;
};

namespace buddy {
enum State : int { kFree = 0, kUsed = 1, kSplit = 2 };
// The next power of two by bit smearing (an exact power stays; 0 gives 0).
std::uint32_t nextPowerOfTwo(std::uint32_t v);
// The level a block of that side lives on (the smallest blocks for sides below the minimum).
int levelForSide(std::uint32_t side, int minimumBlock, int maximumLevel);
void reportAllocTooLarge(std::uint32_t side, int atlasSize);
Texture2D* createAtlasTexture(int atlasSize, PixelFormat format);
void releaseTexture(Texture2D* texture);
// Writes the glyph with a transparent border of padding pixels at the block's corner (pixel
// rows from the texture's first row).
bool uploadPaddedBitmap(Texture2D* texture, const std::uint8_t* bitmap, int width, int height, int x, int y,
                        int padding);
}  // namespace buddy

template <class T>
class BuddyTextureAtlas;

template <class T>
class BuddyFrame {
public:
    BuddyFrame(const BuddyFrame&) = delete;
    BuddyFrame& operator=(const BuddyFrame&) = delete;

    void retain() { ++references_; }
    // Back to the atlas's own reference: the block is freed and free buddies merge upwards.
    void release();
    int getReferenceCount() const { return references_; }

    BuddyFrame* parent() const { return parent_; }
    BuddyFrame* child(int quadrant) const { return children_[quadrant - 1]; }
    int id() const { return id_; }
    int state() const { return state_; }
    int quadrant() const { return quadrant_; }
    std::uint16_t x() const { return x_; }
    std::uint16_t y() const { return y_; }
    std::uint8_t level() const { return level_; }
    std::uint16_t side() const { return side_; }
    const T& record() const { return record_; }
    // Bottom-left, bottom-right, top-left, top-right (u, v) pairs.
    const float* texCoords() const { return texCoords_; }

private:
    friend class BuddyTextureAtlas<T>;
    BuddyFrame() = default;

    BuddyTextureAtlas<T>* atlas_ = nullptr;
    BuddyFrame* parent_ = nullptr;
    BuddyFrame* children_[4] = {};
    int id_ = 0;
    int state_ = buddy::kFree;
    int quadrant_ = 1;
    std::uint16_t x_ = 0, y_ = 0;
    std::uint8_t level_ = 0;
    std::uint16_t side_ = 0;
    T record_{};
    float texCoords_[8] = {};
    int references_ = 1;
};

// Owned by one object (font, label, quadtree), deleted with it.
template <class T>
class BuddyTextureAtlas {
public:
    using Frame = BuddyFrame<T>;
    using Key = typename T::Key;

    BuddyTextureAtlas(std::uint16_t atlasSize, std::uint16_t minimumBlock, std::uint8_t padding)
        : atlasSize_(atlasSize), minimumBlock_(minimumBlock), padding_(padding) {}
    ~BuddyTextureAtlas();
    BuddyTextureAtlas(const BuddyTextureAtlas&) = delete;
    BuddyTextureAtlas& operator=(const BuddyTextureAtlas&) = delete;

    // Builds every level once; answers the maximum level.
    int buildTree();
    // A new texture of atlas size in that format (8-bit intensity for glyphs).
    bool createTexture(PixelFormat format);
    // Reserves a block for the record and copies the record in; null when the atlas has no
    // tree, the block would be larger than the atlas (reported) or no block is free. The node
    // comes back with the atlas's reference only: a caller that keeps it retains it.
    Frame* allocBuddyFrame(const T& record);
    // Writes the node's bitmap with its padding into the texture and sets its texture
    // coordinates. Without a texture only the coordinates are set.
    bool updateBuddyFrame(Frame* node);
    // The used block holding a record with that key, or null.
    Frame* findFrame(const Key& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : it->second;
    }

    Texture2D* getTexture() const { return texture_; }
    const Frame* root() const { return nodes_ ? &nodes_[0] : nullptr; }
    std::uint16_t atlasSize() const { return atlasSize_; }
    std::uint16_t minimumBlock() const { return minimumBlock_; }
    std::uint8_t padding() const { return padding_; }
    int maximumLevel() const { return maximumLevel_; }
    int nodeCount() const { return nodeCount_; }
    std::size_t usedCount() const { return index_.size(); }

private:
    friend class BuddyFrame<T>;
    void buildChildren(Frame& node, int& next);
    Frame* findFree(Frame* node, int wantedLevel);
    void freeNode(Frame& node);

    Texture2D* texture_ = nullptr;
    std::unique_ptr<Frame[]> nodes_;
    std::uint16_t blocksPerSide_ = 0;
    std::uint16_t maximumLevel_ = 0;
    int nodeCount_ = 0;
    std::uint16_t atlasSize_;
    std::uint16_t minimumBlock_;
    std::uint8_t padding_;
    std::unordered_map<Key, Frame*, typename T::KeyHash> index_;
};

// ---- implementation ----

template <class T>
void BuddyFrame<T>::release() {
    if (references_ == 2 && state_ == buddy::kUsed) atlas_->freeNode(*this);
    --references_;
}

template <class T>
BuddyTextureAtlas<T>::~BuddyTextureAtlas() {
    buddy::releaseTexture(texture_);
}

template <class T>
int BuddyTextureAtlas<T>::buildTree() {
    blocksPerSide_ = minimumBlock_ ? static_cast<std::uint16_t>(static_cast<float>(atlasSize_) / minimumBlock_) : 0;
    maximumLevel_ = blocksPerSide_ ? static_cast<std::uint16_t>(std::log2(static_cast<float>(blocksPerSide_))) : 0;
    if (nodes_) return maximumLevel_;
    int total = 0;
    for (int level = 0, count = 1; level <= maximumLevel_; ++level, count *= 4) total += count;
    nodes_.reset(new Frame[total]);
    nodeCount_ = total;
    Frame& root = nodes_[0];
    root.atlas_ = this;
    root.quadrant_ = 0;
    root.side_ = static_cast<std::uint16_t>(blocksPerSide_ * minimumBlock_);
    int next = 1;
    if (maximumLevel_ > 0) buildChildren(root, next);
    return maximumLevel_;
}

// Depth first, quadrants 1 to 4: quadrant 1 at (x + h, y + h), 2 at (x, y + h), 3 at (x, y),
// 4 at (x + h, y), y counted from the bottom edge.
template <class T>
void BuddyTextureAtlas<T>::buildChildren(Frame& node, int& next) {
    const int childLevel = node.level_ + 1;
    const std::uint16_t h = static_cast<std::uint16_t>(blocksPerSide_ >> childLevel);
    const std::uint16_t dx[4] = {h, 0, 0, h}, dy[4] = {h, h, 0, 0};
    for (int q = 0; q < 4; ++q) {
        Frame& child = nodes_[next];
        child.atlas_ = this;
        child.id_ = next++;
        child.parent_ = &node;
        child.level_ = static_cast<std::uint8_t>(childLevel);
        child.quadrant_ = q + 1;
        child.x_ = static_cast<std::uint16_t>(node.x_ + dx[q]);
        child.y_ = static_cast<std::uint16_t>(node.y_ + dy[q]);
        child.side_ = static_cast<std::uint16_t>(h * minimumBlock_);
        node.children_[q] = &child;
    }
    if (childLevel < maximumLevel_)
        for (Frame* child : node.children_) buildChildren(*child, next);
}

template <class T>
bool BuddyTextureAtlas<T>::createTexture(PixelFormat format) {
    buddy::releaseTexture(texture_);
    texture_ = buddy::createAtlasTexture(atlasSize_, format);
    return texture_ != nullptr;
}

template <class T>
BuddyFrame<T>* BuddyTextureAtlas<T>::allocBuddyFrame(const T& record) {
    if (!nodes_) return nullptr;
    const auto longer = static_cast<std::uint32_t>(std::max(record.getWidth(), record.getHeight()));
    const std::uint32_t side = buddy::nextPowerOfTwo(longer + 2u * padding_);
    if (side > atlasSize_) {
        buddy::reportAllocTooLarge(side, atlasSize_);
        return nullptr;
    }
    Frame* node = findFree(&nodes_[0], buddy::levelForSide(side, minimumBlock_, maximumLevel_));
    if (!node) return nullptr;
    node->record_ = record;
    node->state_ = buddy::kUsed;
    index_[node->record_.key()] = node;
    return node;
}

template <class T>
BuddyFrame<T>* BuddyTextureAtlas<T>::findFree(Frame* node, int wantedLevel) {
    if (!node || wantedLevel > maximumLevel_) return nullptr;
    if (node->level_ == wantedLevel) return node->state_ == buddy::kFree ? node : nullptr;
    if (node->state_ == buddy::kFree) node->state_ = buddy::kSplit;  // its children are all free
    if (node->state_ != buddy::kSplit) return nullptr;
    for (Frame* child : node->children_)
        if (Frame* found = findFree(child, wantedLevel)) return found;
    return nullptr;
}

template <class T>
void BuddyTextureAtlas<T>::freeNode(Frame& node) {
    index_.erase(node.record_.key());
    node.record_.reset();
    node.state_ = buddy::kFree;
    for (Frame* up = node.parent_; up && up->state_ == buddy::kSplit; up = up->parent_) {
        for (Frame* child : up->children_)
            if (!child || child->state_ != buddy::kFree) return;
        up->state_ = buddy::kFree;
    }
}

template <class T>
bool BuddyTextureAtlas<T>::updateBuddyFrame(Frame* node) {
    const int w = node->record_.getWidth(), h = node->record_.getHeight();
    const int x = minimumBlock_ * node->x_;
    const int y = atlasSize_ - minimumBlock_ * node->y_ - node->side_;
    if (!buddy::uploadPaddedBitmap(texture_, node->record_.getBitmap(), w, h, x, y, padding_)) return false;
    const float s = atlasSize_;
    const float left = (x + padding_) / s, right = (x + padding_ + w) / s;
    const float top = (y + padding_) / s, bottom = (y + padding_ + h) / s;
    const float coords[8] = {left, bottom, right, bottom, left, top, right, top};
    std::copy(coords, coords + 8, node->texCoords_);
    return true;
}

}  // namespace engine
