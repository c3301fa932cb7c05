/*
 * Holds a texture rectangle in both points and pixels, and keeps the frame's place in the frame
 * LRU in step with its reference count. The factories build an autoreleased frame through the init
 * methods, which take a reference on the texture and derive one geometry form from the other by
 * the content scale factor. Retaining through lruRetain and releasing through release refile the
 * LRU node when the number of holders changes. If the texture has been dropped, getTexture loads
 * it again by file name and refiles the node.
 */
#include "engine/2d/SpriteFrame.h"

#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/TextureCacheLru.h"

namespace engine {

namespace {

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

Rect scaled(const Rect& r, float f) {
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

// A texture still loading is not taken.
Texture2D* fetchTexture(const std::string& name) {
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    return texture && texture->getResState() != Texture2D::kResLoading ? texture : nullptr;
}

}  // namespace

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                                 const Size& originalSizeInPixels) {
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPoints) {
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rectInPoints);
    frame->autorelease();
    return frame;
}

// The frame is first built as a plain rectangle, then its polygon data is filled in from the same
// origin and size.
SpriteFrame* SpriteFrame::createWithPolyData(Texture2D* texture, Size size, const std::vector<int>& vertices,
                                             const std::vector<int>& uvs, const std::vector<int>& triangles,
                                             const Vec2& origin) {
    if (!texture) return nullptr;
    const TextureSize content = texture->getContentSize();
    const Size textureSize(content.width, content.height);
    // Only a size that is zero in both directions is replaced; 0 by 50 is kept as given.
    if (size.width == 0 && size.height == 0) size = textureSize;
    SpriteFrame* frame = create(texture, Rect(origin.x, origin.y, size.width, size.height));
    initializePolygonInfo(textureSize, Rect(origin.x, origin.y, size.width, size.height), size, vertices, uvs,
                          triangles, frame->polygonInfo_, texture->isETC());
    return frame;
}

SpriteFrame::~SpriteFrame() {
    // The node is owned by the frame, so it is unlinked before it is deleted; otherwise the list
    // would keep a dangling pointer. After a last release() the pointer is already null here.
    if (lruNode_) {
        FrameLru::ownerOf(lruNode_)->unlink(lruNode_);
        delete lruNode_;
    }
    if (texture_) texture_->release();
}

// The count is read before Ref::release lowers it, so 2 means one holder will remain and 1 means
// none will. The LRU work must come first, since the frame may no longer exist after the base
// call.
void SpriteFrame::release() {
    if (LruNode* node = lruNode_) {
        FrameLru* lru = FrameLru::ownerOf(node);
        switch (getReferenceCount()) {
            case 2: lru->refile(node, true); break;  // only the cache holds it now
            case 1:
                // The weight is set to zero while the node is still linked, and only then is the
                // node taken out and deleted.
                if (node->item) lru->setWeight(node, 0);
                lru->unlink(node);
                delete node;
                lruNode_ = nullptr;
                break;
            default: lru->refile(node, false); break;
        }
    }
    Ref::release();
}

void SpriteFrame::lruRetain() {
    // A count of 1 before the retain means the frame is about to gain a second holder, so the node
    // is refiled with false, the reverse of case 2 in release().
    if (lruNode_ && getReferenceCount() == 1) FrameLru::ownerOf(lruNode_)->refile(lruNode_, false);
    retain();
}

Texture2D* SpriteFrame::getTexture() {
    if (texture_) return texture_;
    // Loading again needs a stored file name, an LRU node and the texture LRU switched on; if one
    // is missing the result is null.
    if (textureFilename_.empty() || !lruNode_ || !TextureCacheLru::isEnableTextureLru()) return nullptr;
    Texture2D* texture = fetchTexture(textureFilename_);
    if (!texture) return nullptr;
    texture->lruRetain();
    texture_ = texture;
    // The flag follows the same rule as in release(): true when a single reference is left.
    FrameLru::ownerOf(lruNode_)->refile(lruNode_, getReferenceCount() == 1);
    return texture_;
}

void SpriteFrame::dropTexture() {
    if (texture_) texture_->release();
    texture_ = nullptr;
}

void SpriteFrame::takeTexturePath() {
    // With no texture, or the texture LRU off, the earlier file name is kept.
    if (texture_ && TextureCacheLru::isEnableTextureLru()) textureFilename_ = texture_->getPath();
}

// Pixels are stored as given and points are derived by division: at scale 2 a rectangle 100 pixels
// wide becomes 50 points.
void SpriteFrame::setPixelGeometry(const Rect& rectInPixels, const Vec2& offsetInPixels,
                                   const Size& originalSizeInPixels) {
    const float f = contentScale();
    rectInPixels_ = rectInPixels;
    rect_ = scaled(rectInPixels, 1 / f);
    offsetInPixels_ = offsetInPixels;
    offset_ = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
    originalSizeInPixels_ = originalSizeInPixels;
    originalSize_ = Size(originalSizeInPixels.width / f, originalSizeInPixels.height / f);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    // The new texture is retained before the old one is released, so passing the texture already
    // held cannot destroy it in between.
    if (texture) texture->lruRetain();
    if (texture_) texture_->release();
    texture_ = texture;
    takeTexturePath();
    setPixelGeometry(rectInPixels, offsetInPixels, originalSizeInPixels);
    rotated_ = rotated;
    hasAnchorPoint_ = false;
    return true;
}

// Converts to pixels and lets the pixel version divide back: at scale 2, 50 x 40 points become 100
// x 80 pixels. The original size equals the rectangle, so the frame counts as untrimmed.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPoints) {
    const Rect pixels = scaled(rectInPoints, contentScale());
    return initWithTexture(texture, pixels, false, Vec2(), pixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    texture_ = nullptr;
    textureFilename_ = filename;
    if (!filename.empty()) {
        setTexture(fetchTexture(filename));
        takeTexturePath();
    }
    setPixelGeometry(rectInPixels, offsetInPixels, originalSizeInPixels);
    rotated_ = rotated;
    hasAnchorPoint_ = false;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new SpriteFrame();
    copy->initWithTextureFilename(textureFilename_, rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
    // Makes the copy hold exactly the texture this frame holds, null included, whatever the file
    // name lookup returned.
    copy->setTexture(texture_);
    copy->autorelease();
    return copy;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture != texture_) {
        if (texture) texture->lruRetain();
        if (texture_) texture_->release();
        texture_ = texture;
    }
    takeTexturePath();
}

void SpriteFrame::setOffset(const Vec2& offset) {
    offset_ = offset;
    const float f = contentScale();
    offsetInPixels_ = Vec2(offset.x * f, offset.y * f);
}

void SpriteFrame::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    hasAnchorPoint_ = true;
}

// Offset and original size are not touched, so getTrimmedRect() changes with the new size.
void SpriteFrame::setRect(const Rect& rect) {
    rect_ = rect;
    rectInPixels_ = scaled(rect, contentScale());
}

// Centres the rectangle in the original size, then shifts it by the offset, whose y axis is
// flipped. With original 100 x 80, rectangle 60 x 40 and offset (5, 10), the origin is (20 + 5, 20
// - 10) = (25, 10).
Rect SpriteFrame::getTrimmedRect() const {
    return Rect((originalSize_.width - rect_.size.width) / 2 + offset_.x,
                (originalSize_.height - rect_.size.height) / 2 - offset_.y, rect_.size.width, rect_.size.height);
}

}  // namespace engine
