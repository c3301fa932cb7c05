#pragma once
// A 3D sprite's own clip player: the clips played together over a range of the first clip, the
// speed and direction, a frame-rate limit, the interpolation quality, a cross-fade out of the
// previous pose, the loop flag and an end/loop callback. Curves are bound to bones (and to
// named nodes) once per restart, and rebound when the skeleton is replaced or its bone set
// changes; each evaluated update writes them into the bones' blend contributions, which the
// sprite's next visit or draw turns into bone matrices. Times are fractions of the first clip.
// Game thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/kit/Math.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/RetainedKeyMap.h"

namespace engine {

class Bone3D;
class Node;
class Skeleton3D;
class WeakRef;

// What the clip state needs of the sprite that plays it.
class Sprite3DClipOwner {
public:
    // The sprite: its name and subtree for node curves, its update scheduling; its address
    // tags the clips' bone contributions.
    virtual Node& getClipNode() = 0;
    // The current skeleton, or null; it may be replaced (a reload) or change its bones.
    virtual Skeleton3D* getClipSkeleton() = 0;
    // Poses were written into the bones: their matrices are due before the next visit or draw.
    virtual void onClipPoseApplied() = 0;

protected:
    ~Sprite3DClipOwner() = default;
};

// One bone's pose; a channel the curve lacks is absent.
struct ClipPose {
    Vec3 translate{0, 0, 0};
    Quaternion rotation{0, 0, 0, 1};
    Vec3 scale{1, 1, 1};
    bool hasTranslate = false;
    bool hasRotation = false;
    bool hasScale = false;
};

// The curves' channels at a clip fraction, each with its interpolation.
ClipPose evaluateClipPose(const Animation3D::Curve& curve, float fraction, EvaluateType translate,
                          EvaluateType rotate, EvaluateType scale);
// The pose as one weighted contribution of the tag's source.
void applyClipPose(Bone3D& bone, const ClipPose& pose, const void* tag, float weight, bool isOverride);
// The pose as the node's position, rotation and scale.
void applyClipPose(Node& node, const ClipPose& pose);

class Sprite3DClipState {
public:
    enum State : std::int32_t { kIdle = 0, kPlaying = 1, kEnded = 2, kFading = 3 };
    // Callback codes.
    static constexpr int kEndCode = 0;
    static constexpr int kLoopCode = 1;
    // Called with kLoopCode after a wrap and kEndCode when a clip without loop ended. It may
    // change or destroy this clip state.
    using Callback = std::function<void(int code)>;
    using BlendShapeCurveSets = std::unordered_map<std::string, const Animation3D::BlendShapeCurves*>;

    explicit Sprite3DClipState(Sprite3DClipOwner& owner);
    ~Sprite3DClipState();
    Sprite3DClipState(const Sprite3DClipState&) = delete;
    Sprite3DClipState& operator=(const Sprite3DClipState&) = delete;

    // Installing a list cross-fades from the current pose when transTime >= 0.001 and something
    // played; an empty list keeps the old clips. Times in seconds.
    void setAnimations(const std::vector<Animation3D*>& clips, bool loop, float transTime);
    void setAnimationsRange(const std::vector<Animation3D*>& clips, float start, float length, bool loop,
                            float transTime, float firstStart);
    bool playAnim(Animation3D* clip, bool loop, float transTime);
    bool playAnimRange(Animation3D* clip, float start, float length, bool loop, float transTime, float firstStart);
    // A frame rate that is not above 0 is refused with an error line: false, nothing changes.
    bool playAnimWithFrames(Animation3D* clip, int startFrame, int endFrame, float fps, bool loop, float transTime,
                            int firstStartFrame);

    // Rebinds the curves with the configured quality and schedules the owner's update, which
    // runs once at once; false (nothing scheduled) when no curve found a bone or node.
    bool restartAnim();
    bool bindAnimCurves();
    // Drops the clips and bindings; the time, speed, evaluations, snapshot and callback stay.
    void stopAnim();

    // A negative speed plays backwards. The speed enters the update twice: a clip runs at
    // speed squared its natural rate.
    void setAnimSpeed(float speed);
    float getAnimSpeed() const { return reverse_ ? -speed_ : speed_; }
    // Evaluates at most fps times a second; 0 or less evaluates every update.
    void setAnimFps(int fps);
    // 1 nearest, 2 linear with slerped rotations, 3 linear or nearest; 0 stops applying curves.
    void setAnimQuality(int quality);
    float getAnimOriginalInterval() const { return duration_; }
    // What fixes the clip fraction shown at a time, so that a copy can sample the clip elsewhere.
    struct Timing {
        float startFrac = 0, rangeFrac = 1, playDuration = 0;
        bool reverse = false;
        float timeAt(float seconds) const { return playDuration > 0 ? seconds / playDuration : 0; }
        float fractionAtTime(float time) const { return startFrac + (reverse ? rangeFrac - time : time); }
    };
    Timing getTiming() const { return {startFrac_, rangeFrac_, playDuration_, reverse_}; }
    // Clip seconds into the range.
    float getCurAnimTime() const { return duration_ * time_; }
    // seconds: frame time at the current speed.
    void goToAnimTime(float seconds);
    void setAnimCallback(Callback callback) { callback_ = std::move(callback); }

    // The owner's per-frame update; answers the frame time scaled by the speed.
    float update(float dt);
    void applyAnimCurves();
    void beginClipTransition();
    void snapshotClipPose();

    // Plays what another sprite plays (effect model emitters). The owner creates its clip state
    // for this only when wantsStateForSync answers true; otherwise, when it has one, it stops
    // its update and calls this.
    void syncAnimationFrom(const Sprite3DClipState* other, bool force, float startTime, float speed);
    static bool wantsStateForSync(const Sprite3DClipState* other, float startTime, float speed) {
        return startTime >= 0 || (speed > 0 && other);
    }
    // The clip's blend-shape curve sets of the named meshes (the clip must outlive them).
    static void collectBlendShapeCurves(const Animation3D& clip, const std::vector<std::string>& meshNames,
                                        BlendShapeCurveSets& out);

    // A bone leaving the skeleton (an extra skin removed) is unbound at once.
    void forgetBone(Bone3D* bone);

    State getState() const { return state_; }
    const std::vector<Animation3D*>& getClips() const { return clips_; }
    float getTime() const { return time_; }
    float getBlendWeight() const { return blendWeight_; }
    bool isReverse() const { return reverse_; }
    bool isLoop() const { return loop_; }
    float getStartFraction() const { return startFrac_; }
    float getRangeFraction() const { return rangeFrac_; }
    float getPlayDuration() const { return playDuration_; }
    int getQuality() const { return quality_; }
    EvaluateType getTranslateEvaluate() const { return translateEval_; }
    EvaluateType getRotateEvaluate() const { return rotateEval_; }
    EvaluateType getScaleEvaluate() const { return scaleEval_; }
    std::size_t getBoneBindingCount() const { return boneBindings_.size(); }
    const RetainedKeyMap<Bone3D, const Animation3D::Curve*>& getBoneBindings() const { return boneBindings_; }
    std::size_t getNodeBindingCount() const { return nodeBindings_.size(); }
    const RetainedKeyMap<Bone3D, ClipPose>& getSnapshot() const { return snapshot_; }
    // The tag of the cross-faded pose's contributions.
    const void* getSnapshotTag() const { return &snapshot_; }

private:
    // Marks the updates running on this state, so a callback that destroys it stops them.
    struct LifeGuard {
        bool destroyed = false;
        LifeGuard* outer = nullptr;
    };

    void replaceClips(const std::vector<Animation3D*>& clips);
    void clearBindings();
    // Rebinds when the owner's skeleton is another one or changed its bones since binding.
    void keepBindingsCurrent();
    void remapSnapshot(Skeleton3D* skeleton);
    ClipPose evaluatePose(const Animation3D::Curve& curve, float fraction) const;
    float sampleFraction() const { return getTiming().fractionAtTime(time_); }
    void fadeSnapshot();
    void updatePlayDuration();
    void copyTimingFrom(const Sprite3DClipState& other);
    // False when the callback destroyed this state.
    bool callAnimCallback(int code);
    // False when the callback destroyed this state.
    bool endClip();

    Sprite3DClipOwner& owner_;
    State state_ = kIdle;
    std::vector<Animation3D*> clips_;  // retained
    float playDuration_ = 0;
    float speed_ = 1;
    float blendWeight_ = 1;
    float frameInterval_ = 0;
    float frameAccum_ = 0;
    float startFrac_ = 0;
    float rangeFrac_ = 1;
    bool reverse_ = false;
    float transitionTime_ = 0;
    float transitionElapsed_ = 0;
    float time_ = 0;
    float duration_ = 0;
    bool loop_ = false;
    EvaluateType translateEval_ = EvaluateType::Linear;
    EvaluateType rotateEval_ = EvaluateType::QuatSlerp;
    EvaluateType scaleEval_ = EvaluateType::Linear;
    int quality_ = 2;

    RetainedKeyMap<Bone3D, const Animation3D::Curve*> boneBindings_;
    RetainedKeyMap<WeakRef, const Animation3D::Curve*> nodeBindings_;  // weak: nodes may leave
    std::vector<Animation3D*> boundClips_;  // retained: they own the bound curves
    bool bound_ = false;
    Skeleton3D* boundSkeleton_ = nullptr;  // retained, so its address is not reused while bound
    std::uint32_t boundGeneration_ = 0;
    RetainedKeyMap<Bone3D, ClipPose> snapshot_;

    Callback callback_;
    LifeGuard* guards_ = nullptr;
};

}  // namespace engine
