#pragma once
// A skeleton renderer with an animation state advanced and applied every frame while the node
// runs, and callbacks for the state's events (0 start, 1 interrupt, 2 end, 3 complete,
// 4 dispose, 5 event), for the whole state and per track entry. Game thread.
#include <functional>
#include <string>

#include "spine/AnimationState.h"
#include "spinenode/SkeletonRenderer.h"

namespace spine {

using EntryCallback = std::function<void(spTrackEntry*)>;
using EventCallback = std::function<void(spTrackEntry*, spEvent*)>;

struct TrackEntryListeners {
    EntryCallback start, interrupt, end, dispose, complete;
    EventCallback event;
};

class SkeletonAnimation : public SkeletonRenderer {
public:
    ~SkeletonAnimation() override;

    void initialize() override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // Null (with "Spine: Animation not found: %s") for a name the data lacks.
    spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay);
    void setMix(const std::string& from, const std::string& to, float duration);
    void clearTrack(int trackIndex);
    void clearTracks();
    spAnimationState* getState() const { return state_; }

    void setStartListener(EntryCallback f) { start_ = std::move(f); }
    void setInterruptListener(EntryCallback f) { interrupt_ = std::move(f); }
    void setEndListener(EntryCallback f) { end_ = std::move(f); }
    void setDisposeListener(EntryCallback f) { dispose_ = std::move(f); }
    void setCompleteListener(EntryCallback f) { complete_ = std::move(f); }
    void setEventListener(EventCallback f) { event_ = std::move(f); }
    void setEventWithTimeListener(EventCallback f) { eventWithTime_ = std::move(f); }
    void setTrackStartListener(spTrackEntry* entry, EntryCallback f) { getListeners(entry)->start = std::move(f); }
    void setTrackInterruptListener(spTrackEntry* entry, EntryCallback f) { getListeners(entry)->interrupt = std::move(f); }
    void setTrackEndListener(spTrackEntry* entry, EntryCallback f) { getListeners(entry)->end = std::move(f); }
    void setTrackCompleteListener(spTrackEntry* entry, EntryCallback f) { getListeners(entry)->complete = std::move(f); }
    void setTrackEventListener(spTrackEntry* entry, EventCallback f) { getListeners(entry)->event = std::move(f); }

    virtual void onAnimationStateEvent(spTrackEntry* entry, spEventType type, spEvent* event);
    virtual void onTrackEntryEvent(spTrackEntry* entry, spEventType type, spEvent* event) = 0;
    virtual TrackEntryListeners* getListeners(spTrackEntry* entry) = 0;

protected:
    // Creates the state over new state data; the node owns both.
    void createState();
    void disposeState();

    spAnimationState* state_ = nullptr;

private:
    EntryCallback start_, interrupt_, end_, dispose_, complete_;
    EventCallback event_, eventWithTime_;
};

// The state's listener and a track entry's listener: forward to the node kept as the state's
// renderer object.
void animationStateCallback(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event);
void trackEntryCallback(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event);

}  // namespace spine
