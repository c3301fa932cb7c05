#pragma once
// Script-visible nodes bound to bones of an extended Spine node's skeleton. A bone node follows
// its bone (the bone's world matrix is its additional transform) and is drawn in two phases
// from inside the node's draw: behind the bone's first slot and in front of its last; the cover
// settings decide which children go where. A bone that is the target of an IK constraint gets
// a constraint bone, whose moves drive the bone instead. The bone is borrowed from the
// skeleton and forgotten when the skeleton goes; a node without bone answers defaults.
// Game thread.
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "spine/Skeleton.h"

namespace spine {

class SpineBone : public engine::Node {
public:
    // Null without bone or skeleton.
    static SpineBone* create(int boneIndex, spBone* bone, bool coverStatus, bool coverParam);

    virtual void updateFromBone();
    void forgetBone() { bone_ = nullptr; }
    spBone* getBone() const { return bone_; }

    std::string getBoneName() const { return bone_ ? bone_->data->name : std::string(); }
    int getBoneIndex() const { return boneIndex_; }
    float getBoneLength() const { return bone_ ? bone_->data->length : 0; }
    // The slots of the parent's skeleton hanging on this bone, in slot order.
    std::vector<std::string> getAttachedSlotNames() const;
    bool getCoverStatus() const { return coverStatus_; }
    void setCoverStatus(bool on) { coverStatus_ = on; }
    bool isCoverParamEnabled() const { return coverParam_; }
    void setCoverParam(bool on) { coverParam_ = on; }

    // The bone's world transform decomposed: position, scale and the rotation's angle (radians,
    // 0 to 2 pi); the Euler angles in degrees.
    engine::Vec2 getBonePosition() const;
    engine::Vec3 getBoneScale() const;
    float getBoneRotation() const;
    engine::Vec3 getBoneRotation3D() const;

    void visitBack(const engine::Mat4& parentTransform, std::uint32_t parentFlags);
    void visitFront();

protected:
    SpineBone(int boneIndex, spBone* bone, bool coverStatus, bool coverParam);
    engine::Mat4 boneMatrix() const;

    spBone* bone_;
    int boneIndex_;
    bool coverStatus_, coverParam_;
    engine::Mat4 boneTransform_;
    bool transformChanged_ = true;
    std::uint32_t visitFlags_ = 0;
    bool frontPending_ = false;
    bool drawSelf_ = false;
};

class SpineConstraintBone : public SpineBone {
public:
    static constexpr std::uint8_t kSetupPose = 1;
    static constexpr std::uint8_t kAnimation = 2;

    void updateFromBone() override;
    const engine::Mat4& getNodeToParentTransform() const override;
    std::uint8_t constraintFlags = 0;

private:
    friend class SpineBone;
    using SpineBone::SpineBone;
};

}  // namespace spine
