/*
 * Plays a track of key frames into a bone's pose. play starts with a blend from the bone's present
 * pose to the first key; once that is full, stepLoop hands over to the track, which ends or loops.
 * An update has two halves: the clock's step, which yields the pose kind, played time and wrap
 * flag, and applyPose, which writes the pose and lets passed keys arrive. updateAll relies on that
 * split to share one clock step among tweens in the same state.
 */
#include "armaturenode/Tween.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "armature/TweenEasing.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayManager.h"

namespace armature {
namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Rounds to the nearest whole value, halves away from zero: 0 to 255 at 0.5 gives 127.5, stored as
// 128.
int lerpChannel(int a, int b, float t) { return static_cast<int>(std::lround(lerp(float(a), float(b), t))); }

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

PoseValues poseOf(const NodeTransform& t) { return {t.x, t.y, t.skewX, t.skewY, t.scaleX, t.scaleY}; }
// The pose eased into from `a`: b's, its skews turned by a's turns.
PoseValues poseInto(const NodeTransform& a, const NodeTransform& b) {
    // With equal skews and tweenRotate 1 the target lies 2 pi further on, so halfway through the
    // pose has turned by pi.
    return {b.x, b.y, b.skewX + a.tweenRotate * kTurn, b.skewY + a.tweenRotate * kTurn, b.scaleX, b.scaleY};
}

// Copies what each step needs into one array, so a step need not follow two frame pointers. Keys
// at 0, 10 and 25 that all tween get next values of 10, 25 and NaN, and spans of 10, 15 and 0.
void layKeysFlat(MovementBoneData& track) {
    const auto& frames = track.frameList;
    // One key past the last, its frame numbers NaN: no search passes it.
    constexpr float kNoKey = std::numeric_limits<float>::quiet_NaN();
    track.flatKeys.assign(frames.size() + 1, FlatKey());
    track.flatKeys.back().frame = track.flatKeys.back().next = kNoKey;
    track.orderedKeys = track.laidFrames = static_cast<unsigned>(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const FrameData& from = *frames[k];
        // The last key has nothing to ease into, so it becomes its own target with span 0. Its t
        // then stays 0, and the turns poseInto adds to the target never show.
        const bool tweens = k + 1 < frames.size() && from.isTween;
        const FrameData& to = tweens ? *frames[k + 1] : from;
        FlatKey& key = track.flatKeys[k];
        key.frame = static_cast<float>(from.frameID);
        key.next = k + 1 < frames.size() ? static_cast<float>(frames[k + 1]->frameID) : kNoKey;
        key.span = tweens ? static_cast<float>(to.frameID - from.frameID) : 0;
        key.easing = isEasingCurve(from.tweenEasing) ? static_cast<std::uint8_t>(from.tweenEasing) : std::uint8_t{kLinear};
        key.tweens = tweens;
        key.colour = from.transform.isUseColorInfo || to.transform.isUseColorInfo;
        key.from = poseOf(from.transform);
        key.to = poseInto(from.transform, to.transform);
        // One step backwards in frame numbers sets the bound to 0, which makes applyTrackAt search
        // from the first key every time. Equal numbers still count as ordered.
        if (k > 0 && frames[k - 1]->frameID > from.frameID) track.orderedKeys = 0;
    }
}

// A clock's bytes, held in registers through the tween loop: compared and stored whole.
class ClockBytes {
public:
    explicit ClockBytes(const ProcessClock& clock) {
        // The clock must be exactly 16 + 16 + 4 = 36 bytes. A field added to ProcessClock stops
        // the build here until loading, comparing and storing cover it too.
        static_assert(sizeof(ProcessClock) == 2 * sizeof(__m128i) + sizeof(std::uint32_t));
        const char* bytes = reinterpret_cast<const char*>(&clock);
        low_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        high_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16));
        std::memcpy(&tail_, bytes + 32, sizeof tail_);
    }
    // Byte for byte: a clock's step tells apart what a value comparison would not (-0, NaN).
    bool sameAs(const ProcessClock& clock) const {
        const char* bytes = reinterpret_cast<const char*>(&clock);
        const __m128i equal = _mm_and_si128(_mm_cmpeq_epi8(low_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))),
                                            _mm_cmpeq_epi8(high_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16))));
        std::uint32_t tail;
        std::memcpy(&tail, bytes + 32, sizeof tail);
        // The mask has one bit for each byte position, and the two halves were joined by and, so
        // 0xffff means that all 32 bytes match.
        return _mm_movemask_epi8(equal) == 0xffff && tail == tail_;
    }
    void storeTo(ProcessClock& clock) const {
        char* bytes = reinterpret_cast<char*>(&clock);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), low_);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16), high_);
        std::memcpy(bytes + 32, &tail_, sizeof tail_);
    }

private:
    __m128i low_, high_;
    std::uint32_t tail_;
};

}  // namespace

// These two reach into the bone, so they need its full type and stand here ahead of their uses.
inline TweenColdState& Tween::cold() const { return bone_->tweenCold_; }
inline NodeTransform& Tween::pose() const { return bone_->tweenData_.transform; }
void Tween::setAnimation(ArmatureAnimation* animation) { cold().animation = animation; }
ArmatureAnimation* Tween::getAnimation() const { return cold().animation; }

void Tween::play(MovementBoneData* track, int durationTo, int durationTween, int loop, int tweenEasing) {
    track_ = track;
    rawDuration_ = static_cast<int>(track->duration);
    durationTween_ = durationTween;
    // A copy, because the blend writes pose() at each step while it still reads its starting
    // point.
    cold().blendFrom = pose();
    reset(durationTo, tweenEasing);
    layKeysFlat(*track);
    const auto& frames = track->frameList;
    // The track needs at least one key, as front() is read below. A single key wins over the loop
    // flag.
    loopType_ = frames.size() == 1 ? LoopType::SingleFrame : loop ? LoopType::ToLoopFront : LoopType::NoLoop;
    // The first key frame's display, order and blending show from the start of the blend-in;
    // its event is raised when the track itself starts.
    arriveKeyFrame(*frames.front(), false);
    // Marks no key as arrived at, so the first key arrives again, this time with its event, once
    // the blend-in is over.
    keyFrameIndex_ = -1;
}

void Tween::clearTrack() {
    track_ = nullptr;
    keyFrameIndex_ = -1;
    stop();
}

void Tween::gotoAndPlay(int frameIndex) {
    if (!track_) return;
    isPlaying_ = true;
    isComplete_ = false;
    isPause_ = false;
    gotoFrame(frameIndex);
    // Frame 5 of a track lasting 21 gives 5 / 20 = 0.25. A duration of 1 or less would divide by
    // zero or below, so it gives 0.
    currentPercent_ = rawDuration_ > 1 ? static_cast<float>(frameIndex) / static_cast<float>(rawDuration_ - 1) : 0;
    currentFrame_ = static_cast<float>(nextFrameIndex_) * currentPercent_;
    // Together with fromStart false below, this lets only the key in force at the target frame
    // arrive, not those jumped over.
    keyFrameIndex_ = -1;
    curFrameIndex_ = static_cast<int>(static_cast<float>(frameIndex));
    applyTrackAt(static_cast<float>(frameIndex), true, false);
}

void Tween::updateHandler() {
    if (!track_) return;
    const bool wrapped = stepLoop();
    applyPose(poseKind(), playedTime(), wrapped);
}

// Tweens with equal clocks take the same step for the same dt, so only the first of a run works it
// out. This holds only while advanceClock, stepLoop, poseKind and playedTime depend on nothing
// outside ProcessClock but dt.
void Tween::updateAll(const std::vector<Tween*>& tweens, float dt) {
    ClockBytes before{ProcessClock()}, after{ProcessClock()};
    bool worked = false, advanced = false, wrapped = false;
    PoseKind kind = PoseKind::Blend;
    float played = 0;
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        Tween& tween = *tweens[i];
        if (!tween.track_) {
            // Its clock is stepped on its own and leaves the shared result alone, so a run of
            // equal clocks may continue after it.
            tween.advanceClock(dt);
            continue;
        }
        ProcessClock& clock = tween;
        // Only the last clock worked out is remembered: ten equal clocks in a row cost one step,
        // while two states taking turns cost a step each time.
        if (worked && before.sameAs(clock)) {
            // advanced, wrapped, kind and played still hold the results of the step that made
            // these bytes.
            after.storeTo(clock);
        } else {
            before = ClockBytes(clock);
            advanced = tween.advanceClock(dt);
            if (advanced) {
                wrapped = tween.stepLoop();
                kind = tween.poseKind();
                played = tween.playedTime();
            }
            after = ClockBytes(clock);
            worked = true;
        }
        if (advanced) tween.applyPose(kind, played, wrapped);
    }
}

[[gnu::always_inline]] inline bool Tween::stepLoop() {
    bool wrapped = false;
    if (currentPercent_ >= 1) {
        switch (loopType_) {
        case LoopType::NoLoop:
            loopType_ = LoopType::Ended;
            // The overshoot carries into the track: 1.2 of a 10-frame blend leaves 2 frames, which
            // is 0.1 of a 20-frame track. A track without length counts as finished at once.
            currentFrame_ = (currentPercent_ - 1) * static_cast<float>(nextFrameIndex_);
            nextFrameIndex_ = durationTween_;
            currentPercent_ = nextFrameIndex_ > 0 ? currentFrame_ / static_cast<float>(nextFrameIndex_) : 1;
            if (currentPercent_ >= 1) {
                currentPercent_ = 1;
                isComplete_ = true;
                isPlaying_ = false;
            }
            break;
        case LoopType::ToLoopFront:
            loopType_ = LoopType::LoopFront;
            currentFrame_ = nextFrameIndex_ > 0 ? std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_)) : 0;
            // At least 1, as the next line divides by it.
            nextFrameIndex_ = durationTween_ > 0 ? durationTween_ : 1;
            currentPercent_ = currentFrame_ / static_cast<float>(nextFrameIndex_);
            break;
        case LoopType::LoopFront:
            // 2.25 becomes 0.25. The flag tells that the end was crossed, not how many times.
            currentPercent_ = std::fmod(currentPercent_, 1.0f);
            wrapped = true;
            break;
        default:
            // An ended track or a single key has nowhere further to go, so it holds at its end and
            // stops playing.
            currentPercent_ = 1;
            isComplete_ = true;
            isPlaying_ = false;
            break;
        }
    }
    // The frame a track pose shows is the clock's too.
    if (poseKind() == PoseKind::Track) curFrameIndex_ = static_cast<int>(playedTime());
    return wrapped;
}

[[gnu::always_inline]] inline void Tween::applyPose(PoseKind kind, float played, bool wrapped) {
    const auto& frames = track_->frameList;
    if (kind == PoseKind::Blend) {
        setPose(cold().blendFrom, frames.front()->transform, easeTween(tweenEasing_, currentPercent_));
        return;
    }
    if (kind == PoseKind::Single) {
        // The key arrives on the first step only, so its event is raised once and not on every
        // update.
        if (keyFrameIndex_ != 0) arriveKeyFrame(*frames.front(), true);
        keyFrameIndex_ = 0;
        setPose(frames.front()->transform, frames.front()->transform, 0);
        return;
    }
    applyTrackAt(played, true, true, wrapped);
}

[[gnu::always_inline]] inline void Tween::applyTrackAt(float playedTime, bool raiseEvents, bool fromStart, bool wrapped) {
    const auto& frames = track_->frameList;
    // A list changed since the track started is laid flat again.
    if (track_->laidFrames != frames.size()) layKeysFlat(*track_);
    // Taken after the keys may have been laid again, since that can move the array.
    const FlatKey* keys = track_->flatKeys.data();
    // Frame numbers in order: every key up to the last one arrived at is still passed while it
    // is, so the search starts there (unsigned: none arrived at yet is -1; keys out of order
    // have no key below their bound).
    int index = 0;
    if (static_cast<unsigned>(keyFrameIndex_) < track_->orderedKeys && keys[keyFrameIndex_].frame <= playedTime)
        index = keyFrameIndex_;
    while (keys[index].next <= playedTime) ++index;
    // Going from key 1 to key 4 in one step, keys 2, 3 and 4 arrive. If a five-key track wraps
    // from key 3 to key 1, key 4 arrives first, then 0 and 1.
    if (index != keyFrameIndex_ || wrapped) {
        // Every key frame passed since the last one arrives, so no event is lost to a long step;
        // a track that has just started has passed its keys from the first (a jump has not).
        int first = keyFrameIndex_ >= 0 ? (index > keyFrameIndex_ ? keyFrameIndex_ + 1 : index)
                                        : (fromStart ? 0 : index);
        if (wrapped && keyFrameIndex_ >= 0) {
            // A step across the loop's end passes the last loop's remaining keys, then the new one's.
            for (int k = keyFrameIndex_ + 1; k < static_cast<int>(frames.size()); ++k)
                arriveKeyFrame(*frames[static_cast<size_t>(k)], raiseEvents);
            first = 0;
        }
        for (int k = first; k <= index; ++k)
            arriveKeyFrame(*frames[static_cast<size_t>(k)], raiseEvents);
        keyFrameIndex_ = index;
    }
    // For a key at frame 10 with span 15, a played time of 16 is 0.4 of the way before easing.
    const FlatKey& key = keys[index];
    // A key that does not tween spans nothing; one whose span is not positive eases from 0.
    const float t = key.span > 0 ? easeTween(key.easing, (playedTime - key.frame) / key.span) : 0;
    setPose(key.from, key.to, t);
    // The pose's own flag gives one more pass after the last coloured key, in which setColor
    // clears it; later steps skip the colour work.
    if (key.colour || pose().isUseColorInfo)
        setColor(frames[static_cast<size_t>(index)]->transform,
                 frames[static_cast<size_t>(key.tweens ? index + 1 : index)]->transform, t);
}

[[gnu::always_inline]] inline void Tween::setPose(const PoseValues& a, const PoseValues& b, float t) {
    // Worked in locals and stored once: each store through the pose would load the keys again.
    const float x = lerp(a.x, b.x, t), y = lerp(a.y, b.y, t);
    const float skewX = lerp(a.skewX, b.skewX, t), skewY = lerp(a.skewY, b.skewY, t);
    const float scaleX = lerp(a.scaleX, b.scaleX, t), scaleY = lerp(a.scaleY, b.scaleY, t);
    NodeTransform& out = pose();
    out.x = x;
    out.y = y;
    out.skewX = skewX;
    out.skewY = skewY;
    out.scaleX = scaleX;
    out.scaleY = scaleY;
    bone_->setTransformDirty(true);
}

[[gnu::always_inline]] inline void Tween::setPose(const NodeTransform& a, const NodeTransform& b, float t) {
    setPose(poseOf(a), poseInto(a, b), t);
    if (a.isUseColorInfo || b.isUseColorInfo || pose().isUseColorInfo) setColor(a, b, t);
}

void Tween::setColor(const NodeTransform& a, const NodeTransform& b, float t) {
    NodeTransform& out = bone_->getTweenData().transform;
    // One coloured side is enough. The other side's stored channels still take part in the mix.
    out.isUseColorInfo = a.isUseColorInfo || b.isUseColorInfo;
    out.a = lerpChannel(a.a, b.a, t);
    out.r = lerpChannel(a.r, b.r, t);
    out.g = lerpChannel(a.g, b.g, t);
    out.b = lerpChannel(a.b, b.b, t);
    bone_->updateColor();
}

void Tween::arriveKeyFrame(const FrameData& frame, bool raiseEvent) {
    DisplayManager* displays = bone_->getDisplayManager();
    int z = frame.transform.zOrder;
    // For a bone that adds its setup pose, the key's order is relative: setup 3 and key 2 give 5.
    if (bone_->addsSetup_ && bone_->getBoneData()) z += bone_->getBoneData()->transform.zOrder;
    bone_->setLocalZOrder(z);
    bone_->setBlendFunc({static_cast<std::uint32_t>(frame.blendSrc), static_cast<std::uint32_t>(frame.blendDst)});
    // Without a force the key picks the display. Under a force, a key without a display hides the
    // bone, except on a one-key track, and the next key with one brings the forced display back.
    if (!displays->isForceChangeDisplay())
        displays->changeDisplayWithIndex(frame.displayIndex, false);
    else if (frame.displayIndex < 0 && track_->frameList.size() != 1)
        displays->hideForFrame();
    else if (displays->getCurrentDisplayIndex() != displays->getForcedIndex())
        displays->changeDisplayWithIndex(displays->getForcedIndex(), true);
    ArmatureAnimation* animation = cold().animation;
    if (raiseEvent && !frame.strEvent.empty() && animation && !animation->isIgnoreFrameEvent())
        animation->frameEvent(bone_, frame.strEvent, frame.frameID, curFrameIndex_);
}

}  // namespace armature
