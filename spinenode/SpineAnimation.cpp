/*
 * Plays animations on a skeleton node in fixed time steps and passes what happens on the tracks to
 * C++ and script listeners. Loading comes first: newAtlas leaves the attachment loader that both
 * skeleton readers need, and prepareForData later builds a fresh animation state around the data.
 * From then on update feeds stepSkeleton, which advances the base class. Track entries are paired
 * with SpineTrackEntry wrappers that carry their listeners and keep them alive while on a track.
 * Listeners run in the middle of these calls and may clear the node's data, which is why skeleton_
 * and state_ are tested so often.
 */
#include "spinenode/SpineAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "script/PyText.h"
#include "engine/2d/ProfileScope.h"
#include "files/FileMistake.h"
#include "spinenode/RegionAttachmentLoader.h"
#include "spinenode/SpineData.h"
#include "spinenode/SpinePages.h"
#include "spinenode/SpineParsers.h"

namespace spine {

namespace {

constexpr const char* kSourceFile = "spinenode/SpineAnimation.cpp";

void logParseFailure(const char* function, const std::string& error, const char* fallback) {
    // A reader can fail without leaving a message; the fallback keeps the log line from being
    // blank.
    engine::logResError(kSourceFile, function, "ERROR_RES", error.empty() ? fallback : error.c_str(), engine::kResParsing,
                        "file invalid!");
}

}  // namespace

SpineAnimation::SpineAnimation(bool useCache, int kind) : kind_(kind), useCache_(useCache) {
    // Names the base version, so the override's refresh of the offset transform does not run
    // during construction.
    Node::setAnchorPoint(rootOffset_);
}

SpineAnimation::~SpineAnimation() {
    // While this class still answers the state's calls: the dispose notifications release the
    // entries this node holds.
    disposeState();
}

spAtlas* SpineAnimation::newAtlas(const unsigned char* bytes, std::size_t length, const std::string& path) {
    std::string error;
    spAtlas* atlas = readAtlas(bytes, length, path, &error);
    if (!atlas) {
        engine::logResError(kSourceFile, "spine::SpineAnimation::newAtlas", "ERROR_RES", path.c_str(), engine::kResParsing,
                            "file invalid!");
        return nullptr;
    }
    // Replaced only after a successful read, so a broken atlas leaves the earlier loader in place.
    attachmentLoader_ = std::make_unique<RegionAttachmentLoader>(atlas, path);
    return atlas;
}

spSkeletonData* SpineAnimation::newSkeletonDataJson(const char* text, std::size_t length, float scale,
                                                    const std::string& file) {
    // The reader finds its attachments through the loader, so newAtlas must have succeeded before.
    // Returns null without a log line.
    if (!attachmentLoader_) return nullptr;
    // scale_ is kept for the content size set in prepareForData. Differences up to 1e-6 leave it
    // alone, while the reader gets the exact value.
    if (std::fabs(scale - scale_) > 1e-6f) scale_ = scale;
    spSkeletonJson reader(attachmentLoader_.get(), false);
    reader.scale = scale;
    spSkeletonData* data = readSkeletonJson(&reader, text, length);
    if (data) return data;
    // A name that matches nothing the file defines is an author's mistake: say where it stands.
    if (!reader.found.empty()) engine::logFileMistake(file, reader.where, reader.found, reader.expected);
    else logParseFailure("spine::SpineAnimation::newSkeletonDataJson", reader.error, "Spine: Error reading json data file.");
    return data;
}

// Works like the JSON reader, but all failures are logged as parse errors, with no place in the
// file.
spSkeletonData* SpineAnimation::newSkeletonDataBinary(const unsigned char* bytes, std::size_t length, float scale) {
    if (!attachmentLoader_) return nullptr;
    if (std::fabs(scale - scale_) > 1e-6f) scale_ = scale;
    spSkeletonBinary reader(attachmentLoader_.get(), false);
    reader.scale = scale;
    spSkeletonData* data = readSkeletonBinary(&reader, bytes, length);
    if (!data) logParseFailure("spine::SpineAnimation::newSkeletonDataBinary", reader.error, "Spine Error reading skel data file.");
    return data;
}

void SpineAnimation::initialize() {
    // The base goes first: it makes the clipper and resets the pose before the state is built on
    // the skeleton. Setting new data arrives here through the virtual call.
    SkeletonRenderer::initialize();
    prepareForData();
}

void SpineAnimation::prepareForData() {
    const spSkeletonData* data = skeleton_->data;
    // A data width of 200 at scale 0.5 gives a content width of 100. It has to be set before the
    // next line, which turns the root offset into a distance with it.
    setContentSize({data->width * scale_, data->height * scale_});
    refreshRootOffsetTransform();
    // Entries of the previous data get their dispose notifications (and are let go) first.
    disposeState();
    // Comes after the old state is gone, and the skeleton then returns to its setup pose, so no
    // earlier animation shows through in the new state.
    createState();
    spSkeleton_setToSetupPose(skeleton_);
    spSkeleton_updateWorldTransform(skeleton_);
}

void SpineAnimation::update(float dt) {
    // Time that passes while an async node waits is dropped, not saved up, so playback does not
    // jump ahead once resState_ reaches 2.
    if (isAsyncEnabled() && resState_ != 2) return;
    engine::ProfileScope profile(*this);
    if (skeleton_ && state_) stepSkeleton(dt);
}

// Collects time and spends it in equal steps, so an animation moves at its own frame rate however
// often update is called. What is left over waits in stepRemainder_ for the next call.
void SpineAnimation::stepSkeleton(float dt) {
    // Holds the pose until a start notification clears the flag in onAnimationStateEvent. No time
    // is collected meanwhile.
    if (setupToFirstFramePose_ && skeleton_->time >= 0) return;
    if (forceUpdate_) {
        // Forced updates pass the whole dt on and leave the remainder untouched.
        SkeletonAnimation::update(forward_ ? dt : -dt);
        return;
    }
    float step = frameInterval_;
    engine::Scheduler* scheduler = getScheduler() ? getScheduler() : engine::Director::getInstance()->getScheduler();
    const float timeScale = scheduler ? scheduler->getTimeScale() : 1;
    if (std::fabs(timeScale) < 1) {
        const float low = std::min(std::fabs(dt), frameInterval_), high = std::max(std::fabs(dt), frameInterval_);
        // In slow motion the step shrinks with the time scale, so movement does not turn jerky. An
        // interval of 0.04, a scale of 0.5 and a dt of 0.01 give a step of 0.02. At scale 0.1 the
        // product 0.004 is raised to 0.01, the dt itself, which avoids several tiny steps in one
        // call.
        step = std::clamp(std::fabs(timeScale * frameInterval_), low, high);
    }
    stepRemainder_ += dt;
    // With a step of 0.03 and a remainder of 0.07 two steps run and 0.01 stays. The absolute value
    // lets a negative dt run the same loop backwards.
    while (std::fabs(stepRemainder_) > step) {
        if (dt > 0) {
            stepRemainder_ -= step;
            SkeletonAnimation::update(forward_ ? step : -step);
        } else if (dt < 0) {
            stepRemainder_ += step;
            SkeletonAnimation::update(forward_ ? -step : step);
        } else {
            // A zero dt cannot reduce the remainder, so the loop must be left here or it would
            // never end. The bones are still brought up to date.
            spSkeleton_updateWorldTransform(skeleton_);
            break;
        }
        if (!skeleton_ || !state_) break;  // a listener may have cleared the node's data
    }
}

// The time goes to update as a delta, so the jump counts from where playback stands and runs
// through the same steps. A negative time steps the other way.
void SpineAnimation::gotoPause(float time) {
    pause();
    update(time);
}

// Paused during the jump like gotoPause, then set running again.
void SpineAnimation::gotoPlay(float time) {
    pause();
    update(time);
    resume();
}

void SpineAnimation::setFPS(float fps) {
    // Zero or less restores the default, which also keeps the division below from meeting a zero.
    // A rate of 25 gives an interval of 0.04.
    if (fps <= 0) {
        frameInterval_ = kDefaultFrameInterval;
    } else if (std::fabs(1 / fps - frameInterval_) > 1e-6f) {
        frameInterval_ = 1 / fps;
    }
}

// --- root offset and bounds ---

void SpineAnimation::refreshRootOffsetTransform() {
    if (!useAdditionalTransform_) return;
    // The offset is a fraction of the content size: 0.5 on a width of 200 shifts by 100. It
    // therefore has to be worked out again whenever either of the two changes.
    const engine::Mat4 t =
        engine::Mat4::translation(rootOffset_.x * contentSize_.width, rootOffset_.y * contentSize_.height, 0);
    setAdditionalTransform(&t);
}

void SpineAnimation::setRootOffset(float x, float y) {
    if (rootOffset_.x == x && rootOffset_.y == y) return;
    rootOffset_ = {x, y};
    // Needed on its own, because the refresh below returns at once when no additional transform is
    // in use.
    markTransformDirty();
    refreshRootOffsetTransform();
}

void SpineAnimation::setAnchorPoint(engine::Vec2 anchor) {
    Node::setAnchorPoint(anchor);
    refreshRootOffsetTransform();
}

// Uses the content size, not the posed vertices as the base class does, so the box does not change
// with the animation. An offset of (0.5, 0) on 200 by 100 gives a local box from x -100 to 100 and
// y 0 to 100.
engine::Rect SpineAnimation::getBoundingBox() const {
    const engine::Rect local(-rootOffset_.x * contentSize_.width, -rootOffset_.y * contentSize_.height,
                             contentSize_.width, contentSize_.height);
    return engine::transformedRectBounds(getNodeToParentTransform(), local);
}

engine::Rect SpineAnimation::getBoundingBoxInWorldSpace() const {
    const engine::Rect local(-rootOffset_.x * contentSize_.width, -rootOffset_.y * contentSize_.height,
                             contentSize_.width, contentSize_.height);
    // Reads the stored matrix, so the result is as recent as the last time that matrix was set.
    return engine::transformedRectBounds(modelViewTransform_, local);
}

// --- tracks ---

SpineTrackEntry* SpineAnimation::wrapOnTrack(spTrackEntry* entry) {
    // Looks for an existing wrapper first, since an entry must have a single one. The hold taken
    // here is given back by dropTrackHold at the dispose notification.
    SpineTrackEntry* wrapper = SpineTrackEntry::of(entry);
    if (!wrapper) wrapper = SpineTrackEntry::create(entry, this);
    wrapper->holdForTrack();
    return wrapper;
}

// Shared end of setAnimation and addAnimation: reports a null entry, otherwise wraps it.
SpineTrackEntry* SpineAnimation::startedEntry(spTrackEntry* entry, const char* operation, int trackIndex,
                                              const std::string& name) {
    if (!entry) {
        engine::logError("ERROR: SkeletonAnimation::%s : trackIndex:%d name: %s return nullptr!", operation, trackIndex,
                         name.c_str());
        return nullptr;
    }
    SpineTrackEntry* wrapper = wrapOnTrack(entry);
    // A step of zero time applies the tracks at once, so the new animation shows without waiting
    // for the next full step. The wrapper already exists, so notifications sent from here can find
    // it.
    SkeletonAnimation::update(0);
    return wrapper;
}

// Needs a skeleton; both callers test for one first. On a miss it logs the names the skeleton does
// have, so a misspelt one is easy to spot.
bool SpineAnimation::hasAnimation(const std::string& name, const char* call) const {
    const spSkeletonData* data = skeleton_->data;
    if (spSkeletonData_findAnimation(data, name.c_str())) return true;
    std::vector<std::string> names;
    for (const auto& animation : data->animations) names.push_back(animation->name);
    const std::string file = spineData_ ? spineData_->getKey() : std::string();
    engine::logFileMistake(file, call, "an unknown animation " + engine::quotedWord(name),
                           "an animation of the skeleton (" +
                               (names.empty() ? std::string("it has none") : engine::joinedNames(names)) + ")");
    return false;
}

SpineTrackEntry* SpineAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (!skeleton_ || !state_ || !hasAnimation(name, "SetAnimation")) return nullptr;
    // A leftover from the previous animation would bring the first step of the new one forward.
    // addAnimation keeps it, since there the current entry goes on playing.
    stepRemainder_ = 0;
    return startedEntry(SkeletonAnimation::setAnimation(trackIndex, name, loop), "setAnimation", trackIndex, name);
}

SpineTrackEntry* SpineAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    if (!skeleton_ || !state_ || !hasAnimation(name, "AddAnimation")) return nullptr;
    return startedEntry(SkeletonAnimation::addAnimation(trackIndex, name, loop, delay), "addAnimation", trackIndex, name);
}

SpineTrackEntry* SpineAnimation::createSpineTrackEntry(const std::string& name) {
    if (!skeleton_ || !state_) return nullptr;
    const spAnimation* animation = spSkeletonData_findAnimation(skeleton_->data, name.c_str());
    if (!animation) {
        engine::logResError(kSourceFile, "spine::SpineAnimation::createSpineTrackEntry", "ERROR_RES", name.c_str(),
                            engine::kResParsing, "Spine: animation %s miss !", name.c_str());
        return nullptr;
    }
    // The entry belongs to no track yet: index 0 is only a start value, replaced when
    // setSpineTrackEntry or addSpineTrackEntry places it. That is also why no track hold is taken.
    // It is created looping.
    spTrackEntry* entry = _spAnimationState_trackEntry(state_, 0, animation, true, nullptr);
    if (!entry) {
        engine::logError("ERROR: SpineAnimation::createSpineTrackEntry failed :name: %s return nullptr!", name.c_str());
        return nullptr;
    }
    return SpineTrackEntry::create(entry, this);
}

namespace {

// A prepared entry still mixing from an entry of its earlier use lets that chain go.
void detachMixingFrom(spAnimationState* state, spTrackEntry* entry) {
    spTrackEntry* from = entry->mixingFrom;
    if (!from) return;
    // The links are cut before the chain is handed over, so the entry keeps no pointer to entries
    // that are being disposed.
    entry->mixingFrom = nullptr;
    from->next = nullptr;
    _spAnimationState_disposeTrackEntries(state, from);
}

// Reset for reuse, keeping a delay the script gave the prepared entry.
void resetForReuse(spTrackEntry* entry) {
    // Matters for addSpineTrackEntry, which reads the delay afterwards; setSpineTrackEntry sets it
    // to zero.
    const float delay = entry->delay;
    spTrackEntry_reset(entry);
    entry->delay = delay;
}

}  // namespace

// Starts a prepared entry on a track at once, in place of what plays there. It does by hand what
// setting an animation by name does, because the entry already exists.
void SpineAnimation::setSpineTrackEntry(int trackIndex, SpineTrackEntry* wrapper) {
    if (!state_ || !wrapper || trackIndex < 0) return;
    spTrackEntry* entry = wrapper->getEntry();
    if (!entry) {
        engine::logError("ERROR: setSpineTrackEntry should not happen in empty trackEntry!");
        return;
    }
    stepRemainder_ = 0;
    // Makes room for the index if needed and gives the entry playing there, or null for an empty
    // track.
    spTrackEntry* current = _spAnimationState_expandToIndex(state_, trackIndex);
    bool interrupt = true;
    if (current && current != entry) {
        detachMixingFrom(state_, entry);
        // An entry that has been applied stays, so the new one can mix from it; only the entries
        // queued behind it go.
        if (current->nextTrackLast != -1) {
            _spAnimationState_disposeNext(state_, current);
        } else {
            // Never applied: the track falls back to what the current entry mixed from.
            state_->tracks[std::size_t(trackIndex)] = current->mixingFrom;
            _spEventQueue_interrupt(state_, current);
            _spEventQueue_end(state_, current);
            _spAnimationState_disposeNext(state_, current);
            current = current->mixingFrom;
            // The entry the track falls back to was already interrupted when the dropped one
            // replaced it, so it must not be told again.
            interrupt = false;
        }
    }
    resetForReuse(entry);
    entry->delay = 0;
    // Setting the entry that already plays only rewinds it: it gets no second hold and no new
    // start.
    if (entry == current) return;
    entry->trackIndex = trackIndex;
    // The hold comes before the entry goes on the track, so it is kept alive while the
    // notifications below run.
    wrapper->holdForTrack();
    _spAnimationState_setCurrent(state_, trackIndex, entry, interrupt);
    // Putting the entry on the track only queues its notifications; this delivers them, and the
    // zero step after it then shows the new pose.
    _spEventQueue_drain(state_);
    SkeletonAnimation::update(0);
}

// Queues a prepared entry behind the last one on a track, or starts it at once when the track is
// empty.
void SpineAnimation::addSpineTrackEntry(int trackIndex, SpineTrackEntry* wrapper) {
    if (!state_ || !wrapper || trackIndex < 0) return;
    spTrackEntry* entry = wrapper->getEntry();
    if (!entry) {
        engine::logError("ERROR: setSpineTrackEntry should not happen in empty trackEntry!");
        return;
    }
    detachMixingFrom(state_, entry);
    resetForReuse(entry);
    spTrackEntry* last = _spAnimationState_expandToIndex(state_, trackIndex);
    if (last)
        while (last->next) last = last->next;
    // Already at the end of this track: linking it behind itself would make an endless chain.
    if (last == entry) return;
    entry->trackIndex = trackIndex;
    wrapper->holdForTrack();
    if (!last) {
        _spAnimationState_setCurrent(state_, trackIndex, entry, true);
        _spEventQueue_drain(state_);
        SkeletonAnimation::update(0);
        return;
    }
    last->next = entry;
    // A delay of zero or less counts from the end of the last entry's current loop, less the mix
    // time. With a duration of 2, a track time of 3, a mix of 0.2 and a delay of 0, floor(1.5) + 1
    // = 2 loops end at 4, which gives 3.8. A positive delay is used as it is.
    if (entry->delay <= 0) {
        const float duration = last->animationEnd - last->animationStart;
        // A zero-length animation has no loop to wait for, and dividing by its duration must be
        // avoided.
        if (duration != 0) {
            entry->delay += (std::floor(last->trackTime / duration) + 1) * duration -
                            spAnimationStateData_getMix(state_->data, last->animation, entry->animation);
        } else {
            entry->delay = 0;
        }
    }
}

// The playing entry first, then the queued ones in order; an invalid index gives an empty list.
// The pointers remain the state's, so they should not be kept past its next change.
std::vector<spTrackEntry*> SpineAnimation::trackChain(int trackIndex) const {
    std::vector<spTrackEntry*> chain;
    if (!isValidTrack(trackIndex)) return chain;
    for (spTrackEntry* entry = state_->tracks[std::size_t(trackIndex)]; entry; entry = entry->next) chain.push_back(entry);
    return chain;
}

float SpineAnimation::currentTimeOf(const spTrackEntry* entry) const {
    // Takes the node's speed back out: a track time of 3 at time scale 2 gives 1.5. At scale zero
    // the track time is returned undivided.
    return timeScale_ == 0 ? entry->trackTime : entry->trackTime / timeScale_;
}

// --- events and script listeners ---

void SpineAnimation::onAnimationStateEvent(spTrackEntry* entry, spEventType type, spEvent* event) {
    SkeletonAnimation::onAnimationStateEvent(entry, type, event);
    // Every start ends the held first-frame pose: an entry started by SetAnimation has no
    // wrapper, and so no entry listener, until the call returns.
    if (type == SP_ANIMATION_START) setupToFirstFramePose_ = false;
    // An entry nobody wrapped is freed with a wrapper of its own once its notifications ran.
    if (type == SP_ANIMATION_DISPOSE && !SpineTrackEntry::of(entry)) SpineTrackEntry::create(entry, nullptr);
}

void SpineAnimation::onTrackEntryEvent(spTrackEntry* entry, spEventType type, spEvent* event) {
    // Listeners live on the wrapper, so an entry without one has nobody to tell.
    SpineTrackEntry* wrapper = SpineTrackEntry::of(entry);
    if (!wrapper) return;
    TrackEntryListeners* listeners = wrapper->getListeners();
    const auto call = [entry](const EntryCallback& f) {
        if (f) f(entry);
    };
    switch (type) {
        case SP_ANIMATION_START: call(listeners->start); break;
        case SP_ANIMATION_INTERRUPT: call(listeners->interrupt); break;
        case SP_ANIMATION_END: call(listeners->end); break;
        case SP_ANIMATION_COMPLETE: call(listeners->complete); break;
        case SP_ANIMATION_DISPOSE:
            call(listeners->dispose);
            // The state still hands the entry to its own listener after this one (and a release
            // may delete at once): the wrapper, and the entry it owns, stay until the pool drains.
            wrapper->retain();
            wrapper->autorelease();
            wrapper->dropTrackHold();
            break;
        case SP_ANIMATION_EVENT:
            if (listeners->event) listeners->event(entry, event);
            break;
    }
}

TrackEntryListeners* SpineAnimation::getListeners(spTrackEntry* entry) {
    SpineTrackEntry* wrapper = SpineTrackEntry::of(entry);
    // Makes a wrapper on demand, with a track hold, so that listeners can be put on an entry that
    // was never wrapped.
    if (!wrapper) wrapper = wrapOnTrack(entry);
    return wrapper->getListeners();
}

// Turns a state notification into a script call whose arguments depend on its type: the track
// alone, the track and loop count, or the event's values.
void SpineAnimation::callScriptListener(engine::Python::CallableObject& holder, spTrackEntry* entry, spEventType type,
                                        spEvent* event, bool withTime) {
    // The C++ callback stays installed after the script listener is set to None, so an empty
    // holder is normal here.
    if (!skeleton_ || !state_ || !holder.getTarget() || !entry) return;
    const int track = entry->trackIndex;
    switch (type) {
        case SP_ANIMATION_COMPLETE: {
            // A zero-length animation completes every step: its loop count is 0.
            const float duration = entry->animation ? entry->animation->duration : 0;
            // Whole loops finished so far: a track time of 5 over a duration of 2 gives 2.
            const int loops = duration > 0 ? int(entry->trackTime / duration) : 0;
            holder.call(nullptr, nullptr, "(ii)", track, loops);
            break;
        }
        case SP_ANIMATION_EVENT: {
            if (!event) return;
            PyObject* name = engine::Python::textResult(event->data->name);
            PyObject* text = engine::Python::textResult(event->stringValue);
            // One of the two may have been made although the other failed, so both are let go with
            // the variant that accepts null. The pending Python error is cleared so it does not
            // surface in a later, unrelated call.
            if (!name || !text) {
                Py_XDECREF(name);
                Py_XDECREF(text);
                PyErr_Clear();
                return;
            }
            if (withTime) {
                // As in Py_BuildValue, N hands the reference over to the argument tuple, so name
                // and text are not released again here.
                holder.call(nullptr, nullptr, "(iNifNf)", track, name, event->intValue, double(event->floatValue), text,
                            double(event->fireTime));
            } else {
                holder.call(nullptr, nullptr, "(iNifN)", track, name, event->intValue, double(event->floatValue), text);
            }
            break;
        }
        default: holder.call(nullptr, nullptr, "(i)", track); break;
    }
}

namespace {
engine::Python::CallableObject& holderOf(ScriptListeners& listeners, SpineAnimation::ListenerKind kind) {
    switch (kind) {
        case SpineAnimation::kStart: return listeners.start;
        case SpineAnimation::kInterrupt: return listeners.interrupt;
        case SpineAnimation::kEnd: return listeners.end;
        case SpineAnimation::kComplete: return listeners.complete;
        default: return listeners.event;
    }
}
// Both event kinds listen to the same notification; they differ only in whether the fire time is
// passed.
spEventType eventTypeOf(SpineAnimation::ListenerKind kind) {
    switch (kind) {
        case SpineAnimation::kStart: return SP_ANIMATION_START;
        case SpineAnimation::kInterrupt: return SP_ANIMATION_INTERRUPT;
        case SpineAnimation::kEnd: return SP_ANIMATION_END;
        case SpineAnimation::kComplete: return SP_ANIMATION_COMPLETE;
        default: return SP_ANIMATION_EVENT;
    }
}
}  // namespace

void SpineAnimation::setScriptListener(ListenerKind kind, PyObject* listener) {
    engine::Python::CallableObject& holder = holderOf(*listeners_, kind);
    holder.reset(listener == Py_None ? nullptr : listener);
    const spEventType type = eventTypeOf(kind);
    const bool withTime = kind == kEventWithTime;
    // The holder is captured by reference, so the callback sees a later reset of it. It lives in
    // listeners_, which must therefore last as long as the callbacks installed below.
    auto forward = [this, &holder, type, withTime](spTrackEntry* entry, spEvent* event) {
        callScriptListener(holder, entry, type, event, withTime);
    };
    switch (kind) {
        // Notifications other than events carry no event, so null goes in its place.
        case kStart: setStartListener([forward](spTrackEntry* e) { forward(e, nullptr); }); break;
        case kInterrupt: setInterruptListener([forward](spTrackEntry* e) { forward(e, nullptr); }); break;
        case kEnd: setEndListener([forward](spTrackEntry* e) { forward(e, nullptr); }); break;
        case kComplete: setCompleteListener([forward](spTrackEntry* e) { forward(e, nullptr); }); break;
        case kEvent: setEventListener(forward); break;
        case kEventWithTime: setEventWithTimeListener(forward); break;
    }
}

// Like setScriptListener, but for one entry: the holder and the callback both sit on its wrapper,
// so they follow the entry and not the node. A wrapper without an entry is ignored.
void SpineAnimation::setTrackScriptListener(SpineTrackEntry* wrapper, ListenerKind kind, PyObject* listener) {
    if (!wrapper || !wrapper->getEntry()) return;
    engine::Python::CallableObject& holder = holderOf(wrapper->getScriptListeners(), kind);
    holder.reset(listener == Py_None ? nullptr : listener);
    const spEventType type = eventTypeOf(kind);
    TrackEntryListeners* record = wrapper->getListeners();
    auto forward = [this, &holder, type](spTrackEntry* entry, spEvent* event) {
        // The fire time is not passed for a single entry, so both event kinds end in the same call
        // here.
        callScriptListener(holder, entry, type, event, false);
    };
    switch (kind) {
        case kStart: record->start = [forward](spTrackEntry* e) { forward(e, nullptr); }; break;
        case kInterrupt: record->interrupt = [forward](spTrackEntry* e) { forward(e, nullptr); }; break;
        case kEnd: record->end = [forward](spTrackEntry* e) { forward(e, nullptr); }; break;
        case kComplete: record->complete = [forward](spTrackEntry* e) { forward(e, nullptr); }; break;
        default: record->event = forward; break;
    }
}

// --- queries ---

std::string SpineAnimation::getCurrentSkinName() const {
    if (!skeleton_) return {};
    // A skin set on the skeleton wins over the data's default skin; with neither the name is
    // empty.
    if (skeleton_->skin) return skeleton_->skin->name;
    return skeleton_->data->defaultSkin ? skeleton_->data->defaultSkin->name : std::string();
}

std::string SpineAnimation::getSpineHash() const {
    return spineData_ && spineData_->getSkeletonData() ? spineData_->getSkeletonData()->hash : std::string();
}

}  // namespace spine
