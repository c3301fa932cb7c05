#pragma once
// A node showing one posed skeleton built from shared skeleton data. Its draw step poses every
// visible region and mesh into coloured, textured triangles and writes one skeleton-triangles
// record per attachment (SkeletonBatch.h); it never calls GL. Game thread.
#include <vector>

#include "engine/2d/Node.h"
#include "spine/Skeleton.h"
#include "spine/SkeletonClipping.h"

namespace spine {

class SpineData;

struct BlendFactors {
    std::uint32_t src = 1;    // GL_ONE
    std::uint32_t dst = 771;  // GL_ONE_MINUS_SRC_ALPHA
};

// The blend factors of a slot's blend mode. Inline: asked for every drawn attachment.
inline BlendFactors blendFactorsFor(spBlendMode mode, bool premultipliedAlpha) {
    const std::uint32_t source = premultipliedAlpha ? 1u : 770u;  // GL_ONE, GL_SRC_ALPHA
    switch (mode) {
        case SP_BLEND_MODE_ADDITIVE: return {source, 1};
        case SP_BLEND_MODE_MULTIPLY: return {774, 771};
        case SP_BLEND_MODE_SCREEN: return {1, 769};
        default: return {source, 771};
    }
}

class SkeletonRenderer : public engine::Node {
public:
    SkeletonRenderer() = default;
    ~SkeletonRenderer() override;

    // Null or empty data: an error line, the node keeps what it had.
    void setSpineData(SpineData* data);
    SpineData* getSpineData() const { return spineData_; }
    virtual void initialize();

    void update(float dt) override;
    void draw(const engine::Mat4& transform, std::uint32_t flags) override;
    engine::Rect getBoundingBox() const override;

    spSkeleton* getSkeleton() const { return skeleton_; }
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    // True when the skin exists (or for null, which removes the skin).
    bool setSkin(const char* name);
    void setOpacityModifyRGB(bool on) override { premultipliedAlpha_ = on; }
    bool isOpacityModifyRGB() const override { return premultipliedAlpha_; }
    void setBlendFunc(BlendFactors blend) { blend_ = blend; }
    BlendFactors getBlendFunc() const { return blend_; }

protected:
    // World x, y pairs of a region (4 vertices) or vertex attachment, into the scratch.
    const float* worldVerticesOf(const spSlot* slot, const spAttachment* attachment, int* vertexCount) const;

    SpineData* spineData_ = nullptr;
    spSkeleton* skeleton_ = nullptr;
    spSkeletonClipping* clipper_ = nullptr;
    BlendFactors blend_;
    bool premultipliedAlpha_ = true;
    float timeScale_ = 1;
    // Grows to the largest attachment seen.
    mutable std::vector<float> worldVertices_;

private:
    // What every attachment of one draw shares, fetched once.
    struct DrawPass {
        const engine::Mat4& transform;
        std::uint32_t flags;
        spColor tint;  // the node's colour times the skeleton's
        engine::ZQCommandBuffer* buffer;
        float globalZ;
        bool premultipliedAlpha;
    };
    // A region outside clipping, nearly every attachment drawn, inline in the draw loop.
    inline void drawRegion(const DrawPass& pass, const spSlot* slot, const spRegionAttachment* region);
    void drawAttachment(const DrawPass& pass, const spSlot* slot, const spAttachment* attachment);
};

}  // namespace spine
