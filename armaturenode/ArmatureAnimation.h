#pragma once
// Plays the movements of an armature's animation data on its bones: one tween per bone with
// a track, movement lists, jumps and speed. Movement events (0 start, 1 complete, 2 loop
// complete) and frame events (named key frames) are queued during the update and delivered
// after it, oldest first, each only while its handler is set.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "armature/ArmatureData.h"
#include "armature/ProcessBase.h"

namespace armature {

class Armature;
class Bone;
class Tween;

enum MovementEventType { kMovementStart = 0, kMovementComplete = 1, kMovementLoopComplete = 2 };

class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventHandler = std::function<void(Armature* armature, int type, const std::string& movementId)>;
    using FrameEventHandler =
        std::function<void(Bone* bone, const std::string& event, int originFrameIndex, int currentFrameIndex)>;

    explicit ArmatureAnimation(Armature* armature) : armature_(armature) {}
    ~ArmatureAnimation() override;

    // Blend duration and loop of -1 take the movement's.
    bool play(const std::string& name, int durationTo = -1, int loop = -1);
    bool playWithIndex(int index, int durationTo = -1, int loop = -1);
    void playWithNames(const std::vector<std::string>& names, int durationTo = -1, bool loop = true);
    // Indexes beyond the movement list are skipped.
    void playWithIndexes(const std::vector<int>& indexes, int durationTo = -1, bool loop = true);
    // Refused without a movement or outside 0..duration.
    void gotoAndPlay(int frameIndex);
    void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;

    void setSpeedScale(float scale);
    float getSpeedScale() const { return speedScale_; }
    // "" once the movement has completed.
    std::string getCurrentMovementID() const;
    void setAnimationData(AnimationData* data);
    AnimationData* getAnimationData() const { return animationData_.get(); }
    MovementData* getMovementData() const { return movementData_; }
    int getMovementCount() const;
    // The duration of the named movement (the current one for ""); -1 when there is none.
    int getFrameCountByName(const std::string& name) const;
    int getFrameCountByIndex(int index) const;

    void setMovementEventCallFunc(MovementEventHandler handler) { movementHandler_ = std::move(handler); }
    void setFrameEventCallFunc(FrameEventHandler handler) { frameHandler_ = std::move(handler); }

    // From a bone's tween passing a key frame with an event.
    void frameEvent(Bone* bone, const std::string& event, int originFrameIndex, int currentFrameIndex);
    bool isIgnoreFrameEvent() const { return ignoreFrameEvent_; }
    void removeTween(Tween* tween);
    const std::vector<Tween*>& getTweens() const { return tweens_; }

protected:
    void updateHandler() override;

private:
    struct FrameEvent {
        Bone* bone;
        std::string event;
        int originFrameIndex;
        int currentFrameIndex;
    };
    struct MovementEvent {
        int type;
        std::string movementId;
    };
    void movementEvent(int type);
    void updateMovementList();
    bool playListEntry();
    void dispatchEvents();

    DataPtr<AnimationData> animationData_;
    float speedScale_ = 1;
    MovementData* movementData_ = nullptr;
    Armature* armature_;
    std::string movementId_;
    int toIndex_ = 0;
    std::vector<Tween*> tweens_;
    bool ignoreFrameEvent_ = false;
    std::deque<FrameEvent> frameEvents_;
    std::deque<MovementEvent> movementEvents_;
    std::vector<std::string> movementList_;
    bool movementListLoop_ = false;
    bool onMovementList_ = false;
    unsigned movementIndex_ = 0;
    int movementListDurationTo_ = -1;
    MovementEventHandler movementHandler_;
    FrameEventHandler frameHandler_;
};

}  // namespace armature
