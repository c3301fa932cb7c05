#pragma once
// A timed action that plays one skeletal clip, or a time range of it, on a node. On a 3D
// sprite it writes one weighted contribution per bound bone each step (so several actions and
// the sprite's own playback blend by their weights), optionally only for the bones under a
// named root bone, and sets the blend-shape weights of the sprite's meshes; curves that name
// no bone move child nodes of that name. Game thread.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/2d/ActionInterval.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/RetainedKeyMap.h"
#include "sprite3d/Sprite3DClipState.h"

namespace engine {

class Bone3D;
class Skeleton3D;
class Sprite3D;
class WeakRef;

class Animate3D : public ActionInterval {
public:
    // Autoreleased; null without a clip.
    static Animate3D* create(Animation3D* clip);
    // A range in seconds, cut at the clip's end.
    static Animate3D* create(Animation3D* clip, float fromTime, float duration);
    static Animate3D* createWithTimeRange(Animation3D* clip, float fromTime, float duration) {
        return create(clip, fromTime, duration);
    }
    // Frames at frameRate; an endFrame below 0 plays to the clip's end. Null for a frame rate
    // that is not above 0.
    static Animate3D* createWithFrames(Animation3D* clip, int startFrame, int endFrame, float frameRate = 30.0f);

    Animate3D();
    ~Animate3D() override;

    void initWithAnimation(Animation3D* clip);
    // A clip without a positive duration plays as its pose at time 0.
    void initWithAnimation(Animation3D* clip, float fromTime, float duration);

    // A negative speed plays backwards; the duration becomes the original one / |speed|.
    void setSpeed(float speed);
    float getSpeed() const { return playReverse_ ? -absSpeed_ : absSpeed_; }
    void setWeight(float weight);
    float getWeight() const { return weight_; }
    // Empty animates the whole skeleton.
    void setSubBoneRoot(const std::string& name) { rootBoneName_ = name; }
    const std::string& getSubBoneRoot() const { return rootBoneName_; }
    float getOriginInterval() const { return originInterval_; }
    float getFrameRate() const { return frameRate_; }
    float getStart() const { return start_; }
    float getLast() const { return last_; }
    int getQuality() const { return quality_; }
    Animation3D* getAnimation() const { return animation_; }
    std::size_t getBoneBindingCount() const { return boneCurves_.size(); }
    std::size_t getNodeBindingCount() const { return nodeCurves_.size(); }

    // The weights a blend-shape curve set gives at a clip fraction: curve values are percent,
    // and values below 0.01 are left out.
    static std::map<int, float> blendShapeWeights(const Animation3D::BlendShapeCurves& curves, float fraction);

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    void bindTarget();
    void clearBindings();
    void bindNodeCurve(const std::string& name, const Animation3D::Curve& curve);
    // Rebinds when the target is another one, or the sprite's skeleton was replaced or its bone
    // set changed since binding.
    void keepBindingsCurrent();
    ClipPose pose(const Animation3D::Curve& curve, float fraction) const;

    Animation3D* animation_ = nullptr;  // retained
    float absSpeed_ = 1;
    float start_ = 0;
    float last_ = 1;
    bool playReverse_ = false;
    float originInterval_ = 0;
    float frameRate_ = 30;
    std::string rootBoneName_;
    float weight_ = 1;
    EvaluateType translateEvaluate_ = EvaluateType::Linear;
    EvaluateType rotateEvaluate_ = EvaluateType::QuatSlerp;
    EvaluateType scaleEvaluate_ = EvaluateType::Linear;
    int quality_ = 2;

    RetainedKeyMap<Bone3D, const Animation3D::Curve*> boneCurves_;
    RetainedKeyMap<WeakRef, const Animation3D::Curve*> nodeCurves_;  // weak: nodes may leave
    std::unordered_map<std::string, const Animation3D::BlendShapeCurves*> blendShapeCurves_;
    Skeleton3D* boundSkeleton_ = nullptr;  // retained, so its address is not reused while bound
    std::uint32_t boundGeneration_ = 0;
    Node* boundTarget_ = nullptr;  // compared only: the target the curves were bound for
    Sprite3D* boundSprite_ = nullptr;  // the same, when it is a sprite
};

}  // namespace engine
