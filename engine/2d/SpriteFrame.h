#pragma once
// A rectangle of a texture with what drawing it untrimmed needs: offset of the trimmed
// rectangle, original size, rotation in the sheet, an optional anchor and optional polygon
// triangles. A frame the cache tracks in its frame LRU can lose its texture under memory
// pressure; it keeps the file name and fetches the texture again when next asked. Game thread.
#include <string>

#include "engine/2d/FrameLru.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    using LruNode = FrameLru::Node;

    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                               const Size& originalSizeInPixels);
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPoints);
    // Null without texture; a zero size takes the texture's. The lists are in sheet form.
    static SpriteFrame* createWithPolyData(Texture2D* texture, Size size, const std::vector<int>& vertices,
                                           const std::vector<int>& uvs, const std::vector<int>& triangles,
                                           const Vec2& origin);
    SpriteFrame() = default;
    ~SpriteFrame() override;

    void release() override;
    virtual Texture2D* getTexture();
    // The cache takes its reference this way, keeping the LRU lists in step.
    virtual void lruRetain();
    // Rectangular, without anchor.
    virtual SpriteFrame* clone() const;

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPoints);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    void setTexture(Texture2D* texture);
    // The texture as held, without fetching a dropped one again.
    Texture2D* peekTexture() const { return texture_; }
    // Drops the texture (the frame LRU's eviction); the file name stays.
    void dropTexture();
    const std::string& getTextureFilename() const { return textureFilename_; }

    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const Vec2& anchor);
    bool hasAnchorPoint() const { return hasAnchorPoint_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return rectInPixels_; }
    bool isRotated() const { return rotated_; }
    void setLowRes(bool lowRes) { lowRes_ = lowRes; }
    bool isLowRes() const { return lowRes_; }
    Rect getTrimmedRect() const;

    bool hasPolygonInfo() const { return polygonInfo_.vertCount != 0; }
    const PolygonInfo& getPolygonInfo() const { return polygonInfo_; }
    PolygonInfo& polygonInfo() { return polygonInfo_; }

    LruNode* getLruNode() const { return lruNode_; }
    void setLruNode(LruNode* node) { lruNode_ = node; }
    void clearLruNode() { lruNode_ = nullptr; }

protected:
    // For frames built from another frame: the points form alone, the pixel form stays.
    void setRotated(bool rotated) { rotated_ = rotated; }
    void setOriginalSizeInPoints(const Size& size) { originalSize_ = size; }

private:
    void setPixelGeometry(const Rect& rectInPixels, const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    void takeTexturePath();

    Vec2 offset_;
    Vec2 anchorPoint_;
    Size originalSize_;
    Rect rectInPixels_;
    bool rotated_ = false;
    bool hasAnchorPoint_ = false;
    bool lowRes_ = false;
    Rect rect_;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
    Texture2D* texture_ = nullptr;
    std::string textureFilename_;
    PolygonInfo polygonInfo_;
    LruNode* lruNode_ = nullptr;
};

}  // namespace engine
