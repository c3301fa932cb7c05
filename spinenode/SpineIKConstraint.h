#pragma once
// A component binding one IK constraint of an extended Spine node's skeleton to the bone nodes
// of its bones and target, applied every frame. The constraint is forgotten when the skeleton
// goes and the bone nodes are held weakly (a script may drop them), so a component left behind
// answers defaults. Game thread.
#include <string>
#include <vector>

#include "engine/2d/Component.h"
#include "spine/Skeleton.h"

namespace spine {

class SpineAnimationExtend;
class SpineBone;
class SpineConstraintBone;

class SpineIKConstraint : public engine::Component {
public:
    static constexpr std::uint8_t kKind = 2;

    // Autoreleased and added to the owner, or null when the owner cannot carry it.
    static SpineIKConstraint* create(spIkConstraint* constraint, SpineAnimationExtend* owner);
    ~SpineIKConstraint() override;

    bool init() override;
    const std::string& getName() const override;
    void setName(const std::string&) override;
    void update(float delta) override;

    spIkConstraint* getConstraint() const { return constraint_; }
    void forgetConstraint() { constraint_ = nullptr; }
    int getBendDirection() const { return constraint_ ? constraint_->bendDirection : 0; }
    void setBendDirection(int direction) {
        if (constraint_) constraint_->bendDirection = direction;
    }
    float getMix() const { return constraint_ ? constraint_->mix : 0; }
    void setMix(float mix) {
        if (constraint_) constraint_->mix = mix;
    }
    int getBonesCount() const { return constraint_ ? int(constraint_->bones.size()) : 0; }
    // The constrained bone nodes that are still there.
    std::vector<SpineBone*> getConstrainedBones() const;
    SpineConstraintBone* getTargetBone() const;

private:
    SpineIKConstraint(spIkConstraint* constraint, SpineAnimationExtend* owner);
    static void hold(engine::WeakRef*& slot, engine::Ref* node);

    spIkConstraint* constraint_;
    SpineAnimationExtend* extendOwner_;
    engine::WeakRef* bone1_ = nullptr;
    engine::WeakRef* bone2_ = nullptr;
    engine::WeakRef* target_ = nullptr;
    std::string name_;
};

}  // namespace spine
