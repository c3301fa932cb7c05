/*
 * Wraps a runtime track entry so that it can be reference counted and carry listeners. Wrapper and
 * entry point at each other, and the wrapper disposes the entry when cleared or destroyed. The
 * owner is held weakly, so an entry can outlive its animation node. A separate hold keeps the
 * wrapper alive for the track.
 */
#include "spinenode/SpineTrackEntry.h"

#include <cmath>

#include "spinenode/SpineAnimation.h"

namespace spine {

SpineTrackEntry* SpineTrackEntry::create(spTrackEntry* entry, SpineAnimation* owner) {
    auto* wrapper = new SpineTrackEntry();
    if (owner) {
        wrapper->owner_ = owner->getWeakRef();
        wrapper->owner_->retain();
    }
    if (entry) {
        entry->rendererObject = wrapper;
        entry->listener = &trackEntryCallback;
        wrapper->entry_ = entry;
    }
    wrapper->autorelease();
    return wrapper;
}

SpineTrackEntry::~SpineTrackEntry() {
    if (entry_) _spAnimationState_disposeTrackEntry(entry_);
    if (owner_) owner_->release();
}

SpineAnimation* SpineTrackEntry::getOwner() const {
    return owner_ ? static_cast<SpineAnimation*>(owner_->getTarget()) : nullptr;
}

TrackEntryListeners* SpineTrackEntry::getListeners() {
    if (!listeners_) listeners_ = std::make_unique<TrackEntryListeners>();
    return listeners_.get();
}

ScriptListeners& SpineTrackEntry::getScriptListeners() {
    // make_unique cannot supply the custom deleter, hence the plain new.
    if (!scripts_) scripts_.reset(new ScriptListeners());
    return *scripts_;
}

void ScriptListenersDeleter::operator()(ScriptListeners* listeners) const {
    const bool holdsScripts = listeners->start.getTarget() || listeners->interrupt.getTarget() ||
                              listeners->end.getTarget() || listeners->complete.getTarget() ||
                              listeners->event.getTarget();
    if (!holdsScripts) {
        delete listeners;
        return;
    }
    if (!Py_IsInitialized()) return;  // the interpreter took what they held with it
    // Destroying the listeners drops Python references, which requires the interpreter lock.
    // Listeners holding no scripts were deleted above without it.
    const PyGILState_STATE state = PyGILState_Ensure();
    delete listeners;
    PyGILState_Release(state);
}

void dropScriptReference(PyObject*& object) {
    if (object && Py_IsInitialized()) {
        const PyGILState_STATE state = PyGILState_Ensure();
        Py_DECREF(object);
        PyGILState_Release(state);
    }
    object = nullptr;
}

// However often it is called, one reference is taken, and dropTrackHold gives back exactly that
// one.
void SpineTrackEntry::holdForTrack() {
    if (heldForTrack_) return;
    heldForTrack_ = true;
    retain();
}

void SpineTrackEntry::dropTrackHold() {
    if (!heldForTrack_) return;
    // Cleared before the release, which may destroy this object.
    heldForTrack_ = false;
    release();
}

void SpineTrackEntry::setLoop(bool loop) {
    if (entry_ && entry_->loop != loop) entry_->loop = loop;
}

void SpineTrackEntry::setFloat(float spTrackEntry::*field, float value) {
    // Differences up to float epsilon are ignored: 0.5 to 0.50000006 is not written. A NaN is not
    // written either, since the comparison is false.
    if (entry_ && std::fabs(entry_->*field - value) > 1.1920929e-7f) entry_->*field = value;
}

namespace {

// Where the state still refers to the entry: as a track's current entry (or one it mixes
// from), or queued behind one.
enum class Place { None, Current, Queued };

// With A current, B queued behind it and C behind B, looking for C gives Queued with before set to
// B. before is untouched in the other cases.
Place placeOf(const spAnimationState* state, const spTrackEntry* entry, spTrackEntry** before) {
    for (spTrackEntry* current : state->tracks) {
        for (spTrackEntry* from = current; from; from = from->mixingFrom)
            if (from == entry) return Place::Current;
        for (spTrackEntry* queued = current; queued && queued->next; queued = queued->next)
            if (queued->next == entry) {
                *before = queued;
                return Place::Queued;
            }
    }
    return Place::None;
}

}  // namespace

void SpineTrackEntry::clear() {
    if (!entry_) return;
    // Kept alive through the notifications that taking the entry off its track sends.
    engine::ScopedRetain keep(this);
    SpineAnimation* owner = getOwner();
    if (spAnimationState* state = owner ? owner->getState() : nullptr) {
        spTrackEntry* before = nullptr;
        switch (placeOf(state, entry_, &before)) {
            // Clears the whole track, including queued entries, even when this entry is only being
            // mixed from.
            case Place::Current: spAnimationState_clearTrack(state, entry_->trackIndex); break;
            case Place::Queued:
                // Unlinks just this entry, so those queued behind it stay on the track; draining
                // then sends its dispose notification.
                before->next = entry_->next;
                entry_->next = nullptr;
                _spEventQueue_dispose(state, entry_);
                _spEventQueue_drain(state);
                break;
            case Place::None: break;
        }
    }
    // Checked again because the notifications above may have changed entry_.
    if (!entry_) return;
    entry_->rendererObject = nullptr;
    _spAnimationState_disposeTrackEntry(entry_);
    entry_ = nullptr;
}

}  // namespace spine
