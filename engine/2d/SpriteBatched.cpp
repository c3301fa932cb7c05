// The sprite's batched path: a sprite in a batch node draws through its quad in the node's
// atlas instead of its own draw record.
#include <cstring>

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

namespace {
void place(V3F_C4B_T2F& out, const V3F_C4B_T2F& in, const Mat4& transform) {
    out = in;
    const Vec3 p = transform.transformPoint(Vec3{in.x, in.y, in.z});
    out.x = p.x, out.y = p.y, out.z = p.z;
}
}  // namespace

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    batchNode_ = batchNode;
    invalidateRetainedRecords();
    transformToBatch_ = Mat4::identity();
    if (!batchNode) atlasIndex_ = -1;
}

void Sprite::updateTransform() {
    if (!batchNode_) return;
    TextureAtlas* atlas = batchNode_->getTextureAtlas();
    auto* parentSprite = dynamic_cast<Sprite*>(parent_);
    const bool parentIsBatch = parent_ == batchNode_;
    transformToBatch_ = parentIsBatch || !parentSprite ? getNodeToParentTransform()
                                                       : parentSprite->transformToBatch_ * getNodeToParentTransform();
    // A sprite under a hidden sprite is hidden too: its transform is scaled to nothing.
    const bool shown = visible_ && (parentIsBatch || !parentSprite || parentSprite->isVisibleInBatch());
    visibleInBatch_ = shown;
    V3F_C4B_T2F_Quad quad{};
    if (shown) {
        static_assert(sizeof(SpriteQuad) == sizeof(V3F_C4B_T2F_Quad));
        place(quad.tl, quad_.tl, transformToBatch_);
        place(quad.bl, quad_.bl, transformToBatch_);
        place(quad.tr, quad_.tr, transformToBatch_);
        place(quad.br, quad_.br, transformToBatch_);
    }
    // Unchanged quads leave the atlas clean, so nothing is sent for a still batch.
    if (atlas && atlasIndex_ >= 0 && atlasIndex_ < atlas->getCapacity() &&
        (batchDirty_ || std::memcmp(&atlas->peekQuads()[atlasIndex_], &quad, sizeof quad) != 0))
        atlas->updateQuad(quad, atlasIndex_);
    batchDirty_ = false;
    for (Node* child : children_)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->updateTransform();
}

}  // namespace engine
