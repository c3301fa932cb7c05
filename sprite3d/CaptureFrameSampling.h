#pragma once
// Sampling a clip into a captured frame block (FrameAnimRecords.h): for each frame, the
// palette of every mesh's skin, and optionally the world matrices of named bones. The bones
// come from a pose source: the sprite itself on the game thread, or a private copy of its
// skeleton, skins and clip bindings that a worker can pose while scripts change the sprite.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sprite3d/Animation3D.h"
#include "sprite3d/BonesMatsDataCache.h"
#include "sprite3d/Sprite3DClipState.h"

namespace engine {

class MeshSkin;
class Skeleton3D;
class Sprite3D;

// A negative frame count, or a time list of another length than frameCount, is refused with
// a line.
bool validCaptureRequest(int frameCount, const std::vector<float>& times);

// One skin per mesh in the sprite's order; null for a mesh without skin, which captures 0 rows.
using CaptureSkins = std::vector<MeshSkin*>;
CaptureSkins captureSkinsOf(const Sprite3D& sprite);
// The bytes of one frame: per mesh a row count and its rows.
std::uint64_t capturedFrameSize(const CaptureSkins& skins);

class CapturePose {
public:
    virtual ~CapturePose() = default;
    // Poses the bones at the clip time; the skeleton's world matrices are current afterwards.
    virtual void poseAt(float seconds) = 0;
    virtual Skeleton3D& skeleton() = 0;
    virtual const CaptureSkins& skins() const = 0;
};

// Bone name -> one matrix per frame, filled by the sampling (null where the skeleton lacks it).
using CapturedBones = std::map<std::string, BonesMatsData::Frames>;
// Every entry made ready for frameCount frames.
void prepareCapturedBones(CapturedBones& bones, int frameCount);

// Frame i is taken at times[i], or without times at i x duration / frameCount. out holds
// frameCount x capturedFrameSize bytes.
void fillCapturedFrames(CapturePose& pose, int frameCount, const std::vector<float>& times, float duration,
                        std::uint8_t* out, CapturedBones* bones);

// The sprite posed by its own clip state. Game thread.
class SpritePose : public CapturePose {
public:
    explicit SpritePose(Sprite3D& sprite);
    void poseAt(float seconds) override;
    Skeleton3D& skeleton() override;
    const CaptureSkins& skins() const override { return skins_; }

private:
    Sprite3D& sprite_;
    CaptureSkins skins_;
};

// A copy of the sprite's skeleton, skins and bone bindings: made and released on the game
// thread, posed on a worker. Node curves are left out, since nodes belong to the game thread.
class CopiedPose : public CapturePose {
public:
    explicit CopiedPose(Sprite3D& sprite);
    ~CopiedPose() override;
    CopiedPose(const CopiedPose&) = delete;
    CopiedPose& operator=(const CopiedPose&) = delete;

    void poseAt(float seconds) override;
    Skeleton3D& skeleton() override { return *skeleton_; }
    const CaptureSkins& skins() const override { return skins_; }

private:
    Skeleton3D* skeleton_;  // retained
    CaptureSkins skins_;    // retained
    std::vector<Bone3D*> ownBones_;  // skin bones the skeleton lacks, retained
    std::vector<std::pair<Bone3D*, const Animation3D::Curve*>> bindings_;
    std::vector<Animation3D*> clips_;  // retained: they own the curves
    Sprite3DClipState::Timing timing_;
    EvaluateType translate_ = EvaluateType::Linear, rotate_ = EvaluateType::QuatSlerp, scale_ = EvaluateType::Linear;
    bool applyCurves_ = false;
};

}  // namespace engine
