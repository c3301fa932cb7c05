#pragma once
// The lean visit of plain leaf sprites, inline so that a parent's children loop runs it without
// calls (NodeRetained.cpp); a sprite visited on its own takes it too (Sprite.cpp). What is the
// same for every child of one parent is read once, into SpriteVisitRun.
#include <cstdint>

#include "engine/2d/Camera.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

inline const Frustum* SpriteDrawPass::visitingFrustum() {
    Camera* camera = Camera::getVisitingCamera();
    return camera ? &camera->getFrustum() : nullptr;
}

inline SpriteDrawPass SpriteDrawPass::current() {
    return {visitingFrustum(), Director::getInstance()->getCommandBuffer(), isRenderTargetActive()};
}

struct SpriteVisitRun {
    // Without a camera, any mask but none passes the test (and none takes the general road).
    static constexpr std::uint16_t kNoCamera = 0xFFFF;

    // inCameraLoop: the visits come from the parent's camera-pass children loop.
    SpriteVisitRun(const Mat4& parentTransform, std::uint32_t flags, const FlatChildProduct* product,
                   bool inCameraLoop)
        : parentTransform(parentTransform), product(product), pass(SpriteDrawPass::current()), flags(flags),
          cameraTest(Camera::getVisitingCamera() ? Camera::getVisitingCamera()->getCameraFlag() : kNoCamera),
          inCameraLoop(inCameraLoop) {}
    // A camera pass's run, with a camera, a flat product, no render target and no flags from
    // the parent: its visits take the road without those tests (Sprite::visitInRun<true>).
    bool isPlainPass() const { return inCameraLoop && product && pass.frustum && !pass.rtPass && !flags; }
    // With these flags from the parent, or a clipping parent, every child takes the general road.
    static bool allows(std::uint32_t flags, bool parentClips) {
        constexpr std::uint32_t kGeneral = visit_flag::kSnap | visit_flag::kDepthSorted | visit_flag::kSharedKey;
        return !(flags & kGeneral) && !parentClips;
    }

    const Mat4& parentTransform;
    // The parent transform's product for flat children, or null.
    const FlatChildProduct* product;
    SpriteDrawPass pass;
    // The last texture found loaded: nothing in a run of lean visits changes its state.
    const Texture2D* loadedTexture = nullptr;
    std::uint32_t flags;
    std::uint16_t cameraTest;
    bool inCameraLoop;
};

template <bool kPlainPass>
[[gnu::always_inline]] inline LeanVisit Sprite::visitInRun(SpriteVisitRun& run) {
    return visitLeanWith<kPlainPass>(
        run, [this](const Mat4& transform, std::uint32_t flags, const SpriteDrawPass& pass)
                 __attribute__((always_inline)) { drawLoaded(transform, flags, pass, nullptr); });
}

template <bool kPlainPass, class Draw>
[[gnu::always_inline]] inline LeanVisit Sprite::visitLeanWith(SpriteVisitRun& run, Draw&& draw) {
    // A sprite's clip rectangle is only set with its mark: unmarked, it is zero.
    if (resState_ != 2 || !children_.empty() || canvasRef_ || !(cameraMask_ & run.cameraTest))
        return LeanVisit::kDeclined;
    const FlatChildProduct* product = run.product;
    SpriteDrawPass pass = run.pass;
    const bool inCameraLoop = kPlainPass || run.inCameraLoop;
    if constexpr (kPlainPass) {
        if (!product || !pass.frustum) __builtin_unreachable();
        pass.rtPass = false;
    }
    std::uint32_t flags = kPlainPass ? 0 : run.flags;
    // Written only when set: an unchanged sprite's line stays clean.
    if (transformUpdated_) flags |= visit_flag::kTransformDirty, transformUpdated_ = false;
    if (contentSizeDirty_) flags |= visit_flag::kContentSizeDirty, contentSizeDirty_ = false;
    if (flags & visit_flag::kDirtyMask) {
        // The node's own matrix stays to be made on demand when the product does without it.
        if (!(transformDirty_ && !turned_ && product && product->multiplyFlat(transformState_, modelViewTransform_)))
            Mat4::multiply(run.parentTransform, Node::getNodeToParentTransform(), modelViewTransform_);
        markChangedInRun(inCameraLoop);
        clipVisible_ = true;
        transformChanged_ = true;
    } else if (flags & visit_flag::kCameraChanged) {
        markChangedInRun(inCameraLoop);
    }
    // Linked to no canvas (above): no sink to record.
    if (clipVisible_ && texture_ &&
        (texture_ == run.loadedTexture || (texture_->getResState() == Texture2D::kResLoaded &&
                                           (run.loadedTexture = texture_))))
        draw(modelViewTransform_, flags, pass);
    retainable_ = true;
    return flags & (visit_flag::kDirtyMask | visit_flag::kCameraChanged) ? LeanVisit::kChanged : LeanVisit::kSteady;
}

[[gnu::always_inline]] inline void Sprite::markChangedInRun(bool inCameraLoop) {
    // In the loop, the mark comes from the visit's answer.
    if (inCameraLoop)
        ++retainEpoch_;
    else
        invalidateRetainedRecords();
}

[[gnu::always_inline]] inline void Sprite::drawLoaded(const Mat4& transform, std::uint32_t flags,
                                                      const SpriteDrawPass& pass, const void* canvas) {
    flushPolygonToProxy();
    updateInsideBounds(transform, flags, pass.frustum);
    addDrawCommand(transform, flags, *pass.buffer, pass.rtPass, canvas);
}

[[gnu::always_inline]] inline void Sprite::updateInsideBounds(const Mat4& transform, std::uint32_t flags,
                                                              const Frustum* frustum) {
    if (flags & (visit_flag::kInsideView | visit_flag::kOutsideView)) {
        insideBounds_ = (flags & visit_flag::kInsideView) != 0;
    } else if ((flags & (visit_flag::kDirtyMask | visit_flag::kCameraChanged)) || multiCamera_) {
        insideBounds_ = !frustum || !frustum->isRectOut(transform, contentSize_);
    }
}

static_assert(sizeof(SpriteBlendFunc) == 8 && offsetof(SpriteBlendFunc, dst) == 4);
static_assert(SpriteDrawRecord::kBlendDst == SpriteDrawRecord::kBlendSrc + 4);
static_assert(SpriteDrawRecord::kColorPresent == SpriteDrawRecord::kTransformChanged + 1);

[[gnu::always_inline]] inline void Sprite::addDrawCommand(const Mat4& transform, std::uint32_t flags,
                                                          ZQCommandBuffer& buffer, bool rtPass, const void* canvas) {
    if (!rtPass && !insideBounds_) return;
    std::uint8_t* record = beginCommandRecord(buffer, SpriteDrawRecord::kSize, sprite_command::kDraw, 0);
    if (!record) return;
    writeCommandField(record, SpriteDrawRecord::kProxy, proxy_);
    writeCommandField(record, SpriteDrawRecord::kCanvas, canvas);
    writeCommandField(record, SpriteDrawRecord::kGlobalZ, globalZOrder_);
    writeCommandField(record, SpriteDrawRecord::kDrawOrderKey, drawOrderKey_);
    writeCommandField(record, SpriteDrawRecord::kBlendSrc, blendFunc_);  // src and dst in one copy
    writeCommandField(record, SpriteDrawRecord::kBlendEquation, std::uint32_t(blendEquation_));
    writeCommandField(record, SpriteDrawRecord::kTransform, transform.m);
    writeCommandField(record, SpriteDrawRecord::kFlags, flags);
    writeCommandField(record, SpriteDrawRecord::kColor, rtPass ? renderTargetColour() : std::array<std::uint8_t, 4>{});
    // The changed and colour-present bytes with their padding in one store: a render-target
    // pass always draws as moved, with its colour.
    writeCommandField(record, SpriteDrawRecord::kTransformChanged, rtPass ? 0x0101u : std::uint32_t(transformChanged_));
    if (!rtPass) transformChanged_ = false;
}

}  // namespace engine
