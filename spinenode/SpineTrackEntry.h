#pragma once
// The script-visible handle of one animation-state entry. The wrapper owns the entry (the
// state never frees entries); the playing node holds one reference from the moment it starts
// or queues the entry until the entry's dispose notification. Game thread.
#include <memory>

#include "engine/base/Ref.h"
#include "script/Callable.h"
#include "spinenode/SkeletonAnimation.h"

namespace spine {

class SpineAnimation;

// The five script listeners of a node or an entry: start, interrupt, end, complete, event.
struct ScriptListeners {
    engine::Python::CallableObject start, interrupt, end, complete, event;
};
// Deleted under the interpreter lock; once the interpreter has finished, left as they are.
struct ScriptListenersDeleter {
    void operator()(ScriptListeners* listeners) const;
};
using ScriptListenersPtr = std::unique_ptr<ScriptListeners, ScriptListenersDeleter>;
// A script reference dropped the same way.
void dropScriptReference(PyObject*& object);

class SpineTrackEntry : public engine::Ref {
public:
    // Autoreleased. A non-null entry gets the wrapper as its renderer object and the
    // track-entry callback as its listener.
    static SpineTrackEntry* create(spTrackEntry* entry, SpineAnimation* owner);
    // The wrapper of an entry, or null.
    static SpineTrackEntry* of(const spTrackEntry* entry) {
        return entry ? static_cast<SpineTrackEntry*>(entry->rendererObject) : nullptr;
    }
    ~SpineTrackEntry() override;

    spTrackEntry* getEntry() const { return entry_; }
    SpineAnimation* getOwner() const;
    TrackEntryListeners* getListeners();
    ScriptListeners& getScriptListeners();

    bool getLoop() const { return entry_ && entry_->loop; }
    void setLoop(bool loop);
    float getDelay() const { return entry_ ? entry_->delay : 0; }
    void setDelay(float value) { setFloat(&spTrackEntry::delay, value); }
    float getTime() const { return entry_ ? entry_->trackTime : 0; }
    void setTime(float value) { setFloat(&spTrackEntry::trackTime, value); }
    float getLastTime() const { return entry_ ? entry_->trackLast : 0; }
    void setLastTime(float value) { setFloat(&spTrackEntry::trackLast, value); }
    float getEndTime() const { return entry_ ? entry_->trackEnd : 0; }
    void setEndTime(float value) { setFloat(&spTrackEntry::trackEnd, value); }
    float getTimeScale() const { return entry_ ? entry_->timeScale : 0; }
    void setTimeScale(float value) { setFloat(&spTrackEntry::timeScale, value); }
    float getAlpha() const { return entry_ ? entry_->alpha : 1; }
    void setAlpha(float value) { setFloat(&spTrackEntry::alpha, value); }
    int getTrackIndex() const { return entry_ ? entry_->trackIndex : 0; }

    // The playing node's one reference, taken when the entry goes on a track and given back
    // at its dispose notification.
    void holdForTrack();
    void dropTrackHold();

    // Frees the entry; one the owner's state still holds is taken off its track first.
    void clear();

private:
    SpineTrackEntry() = default;
    void setFloat(float spTrackEntry::*field, float value);

    spTrackEntry* entry_ = nullptr;
    engine::WeakRef* owner_ = nullptr;
    std::unique_ptr<TrackEntryListeners> listeners_;
    ScriptListenersPtr scripts_;
    bool heldForTrack_ = false;
};

}  // namespace spine
