/*
 * Poses a skeleton at a series of clip times and packs the resulting skin palettes into one byte
 * block. A caller checks the request, sizes the block from the skins, readies the bone lists if it
 * wants them, and then runs the fill loop over a pose source. The loop sees only the CapturePose
 * interface, so the live sprite and a detached copy give the same layout. Sizing and filling both
 * rely on the skins' palette sizes, which must not change in between.
 */
#include "sprite3d/CaptureFrameSampling.h"

#include <cstring>

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshSkin.h"
#include "engine/base/Log.h"
#include "platform/ByteCopy.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

bool validCaptureRequest(int frameCount, const std::vector<float>& times) {
    if (frameCount < 0) {
        logError("CaptureFrameSprite3D: frameCount %d refused, nothing captured", frameCount);
        return false;
    }
    if (!times.empty() && times.size() != static_cast<std::size_t>(frameCount)) {
        logErrorDebug("animTimeList size must equals to frameCount");
        return false;
    }
    return true;
}

CaptureSkins captureSkinsOf(const Sprite3D& sprite) {
    CaptureSkins skins;
    for (const Mesh* mesh : sprite.getMeshes()) skins.push_back(mesh->getSkin());
    return skins;
}

// Palettes of 60 and 30 rows take (4 + 960) + (4 + 480) = 1448 bytes. The 64-bit sum lets callers
// compare the total with a 32-bit limit before narrowing it.
std::uint64_t capturedFrameSize(const CaptureSkins& skins) {
    std::uint64_t size = 0;
    for (const MeshSkin* skin : skins) size += 4 + 16 * std::uint64_t(skin ? skin->getMatrixPaletteSize() : 0);
    return size;
}

void prepareCapturedBones(CapturedBones& bones, int frameCount) {
    for (auto& [name, frames] : bones) {
        // Clearing first drops matrices of an earlier capture, so each slot starts out null.
        frames.clear();
        frames.resize(static_cast<std::size_t>(frameCount));
    }
}

void fillCapturedFrames(CapturePose& pose, int frameCount, const std::vector<float>& times, float duration,
                        std::uint8_t* out, CapturedBones* bones) {
    // The end of the clip is not sampled: 2 seconds in 4 frames gives 0, 0.5, 1 and 1.5.
    const float step = frameCount > 0 ? duration / static_cast<float>(frameCount) : 0;
    Skeleton3D& skeleton = pose.skeleton();
    for (int i = 0; i < frameCount; ++i) {
        pose.poseAt(times.empty() ? static_cast<float>(i) * step : times[static_cast<std::size_t>(i)]);
        for (MeshSkin* skin : pose.skins()) {
            const std::uint32_t rows = skin ? static_cast<std::uint32_t>(skin->getMatrixPaletteSize()) : 0;
            std::memcpy(out, &rows, 4);
            out += 4;
            copyBytes(out, skin->getMatrixPalette(), 16 * std::size_t(rows));
            // out runs on through all meshes and frames without a reset, so one wrong row count
            // would shift everything after it.
            out += 16 * std::size_t(rows);
        }
        if (!bones) continue;
        for (auto& [name, frames] : *bones) {
            Bone3D* bone = skeleton.getBoneByName(name);
            if (!bone) {
                logError("ERROR:not find bone %s !!!", name.c_str());
                continue;
            }
            // The matrix is copied to the heap, so posing the next frame leaves it unchanged.
            frames[static_cast<std::size_t>(i)] = std::make_unique<Mat4>(bone->updateWorldMat());
        }
    }
}

// ---- the sprite itself ----

SpritePose::SpritePose(Sprite3D& sprite) : sprite_(sprite), skins_(captureSkinsOf(sprite)) {}

void SpritePose::poseAt(float seconds) {
    sprite_.ensureClipState().goToAnimTime(seconds);
    sprite_.getSkeleton()->updateBoneMatrix();
}

Skeleton3D& SpritePose::skeleton() { return *sprite_.getSkeleton(); }

// ---- a private copy ----

CopiedPose::CopiedPose(Sprite3D& sprite) : skeleton_(sprite.getSkeleton()->clone()) {
    skeleton_->retain();
    // The skins over the copied bones; a skin's own bone (one the skeleton lacks) is copied alone.
    for (MeshSkin* skin : captureSkinsOf(sprite)) {
        MeshSkin* copy = nullptr;
        if (skin) {
            std::vector<Bone3D*> bones;
            std::vector<Mat4> poses;
            for (int b = 0; b < skin->getBoneCount(); ++b) {
                const Bone3D* original = skin->getBoneByIndex(b);
                // Pointers are compared, not just names: a skin bone that merely shares its name
                // with a skeleton bone is copied on its own.
                const bool inSkeleton = sprite.getSkeleton()->getBoneByName(original->getName()) == original;
                Bone3D* bone = inSkeleton ? skeleton_->getBoneByName(original->getName()) : nullptr;
                if (!bone) {
                    bone = Bone3D::create(original->getName());
                    bone->copyPoseFrom(*original);
                    bone->retain();
                    ownBones_.push_back(bone);
                }
                bones.push_back(bone);
                // The bind pose is looked up by the original bone, the one the source skin knows.
                // Bones and poses are pushed in step, so both lists keep the skin's bone order.
                poses.push_back(skin->getInvBindPose(original));
            }
            copy = MeshSkin::create(bones, poses);
            copy->retain();
        }
        // A null is pushed too, which keeps the list index equal to the mesh index.
        skins_.push_back(copy);
    }
    const Sprite3DClipState* state = sprite.getClipState();
    // Without curves to apply, poseAt only refreshes the matrices, and each frame shows the pose
    // as it was copied.
    if (!state || state->getState() == Sprite3DClipState::kIdle || state->getQuality() == 0) return;
    applyCurves_ = true;
    timing_ = state->getTiming();
    translate_ = state->getTranslateEvaluate();
    rotate_ = state->getRotateEvaluate();
    scale_ = state->getScaleEvaluate();
    for (const auto& [bone, curve] : state->getBoneBindings())
        if (Bone3D* copy = skeleton_->getBoneByName(bone->getName())) bindings_.emplace_back(copy, curve);
    clips_ = state->getClips();
    for (Animation3D* clip : clips_) clip->retain();
}

CopiedPose::~CopiedPose() {
    for (Animation3D* clip : clips_) clip->release();
    for (MeshSkin* skin : skins_)
        if (skin) skin->release();
    for (Bone3D* bone : ownBones_) bone->release();
    skeleton_->release();
}

void CopiedPose::poseAt(float seconds) {
    if (applyCurves_) {
        // The requested seconds pass through the clip's own timing before they become the fraction
        // at which the curves are read.
        const float fraction = timing_.fractionAtTime(timing_.timeAt(seconds));
        for (const auto& [bone, curve] : bindings_)
            applyClipPose(*bone, evaluateClipPose(*curve, fraction, translate_, rotate_, scale_), this, 1, false);
    }
    skeleton_->updateBoneMatrix();
}

}  // namespace engine
