/*
 * Plays animations on numbered tracks, where a track holds its current entry, the chain it is
 * mixing from (mixingFrom) and the chain waiting after it (next). Update moves times on, starts
 * waiting entries and retires finished mixes, working from the times the previous apply stored, so
 * the two calls alternate. Apply poses the skeleton track by track, deepest mixing entry first and
 * current entry last, with a kind per timeline that decides how it fades. Notifications collect in
 * one queue and reach listeners when a public call drains it.
 */
#include "spine/AnimationState.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace spine {
namespace {

// Listeners do not run here but in _spEventQueue_drain, in the order queued, so the entry and
// event must stay valid until then.
void queueItem(spAnimationState* self, spEventType type, spTrackEntry* entry, spEvent* event = nullptr) {
    self->queue.push_back({type, entry, event});
}

// True for a kind whose flag is false. The caller asks this for SUBSEQUENT timelines, which can be
// left out because an earlier timeline covers the same property.
bool isAttachmentOrDrawOrder(const spTimeline* timeline, bool attachments, bool drawOrder) {
    return (!attachments && timeline->type == SP_TIMELINE_ATTACHMENT) || (!drawOrder && timeline->type == SP_TIMELINE_DRAWORDER);
}

// Classifies entry's timelines; `to` is the entry that mixes from it, mixingTo the entries above `to`.
void setTimelineData(spAnimationState* self, spTrackEntry* entry, spTrackEntry* to) {
    // The recursion comes first so that deeper entries claim their property ids before those
    // above, the order in which they are applied. With C mixing from B and B from A, A is
    // classified with `to` = B while mixingTo.back() is C.
    if (entry->mixingFrom) {
        if (to) self->mixingTo.push_back(to);
        setTimelineData(self, entry->mixingFrom, entry);
        if (to) self->mixingTo.pop_back();
    }
    const auto& timelines = entry->animation->timelines;
    size_t n = timelines.size();
    entry->timelineData.assign(n, SUBSEQUENT);
    entry->timelineDipMix.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        int id = spTimeline_getPropertyId(timelines[i].get());
        // Ids are shared by all tracks, so a property already claimed by a lower track or deeper
        // entry blends over the value found in the pose.
        if (!self->seenPropertyIds.insert(id).second) continue;  // SUBSEQUENT
        // When `to` does not key the property, nothing there takes it over and it can fade towards
        // the setup value.
        if (!to || !spAnimation_hasTimeline(to->animation, id)) {
            entry->timelineData[i] = FIRST;
            continue;
        }
        // A property that `to` also keys is held at full share, since fading both sides would sag.
        // If both key x = 10 over a setup of 0, at mix 0.5 a fade gives 5, then 5 + (10 - 5) * 0.5
        // = 7.5; holding gives 10 and stays at 10.
        spTrackEntry* above = self->mixingTo.empty() ? nullptr : self->mixingTo.back();
        // If the entry above `to` lacks the property, it has to be gone by the end of that entry's
        // mix, so the held share fades with that mix instead.
        if (above && !spAnimation_hasTimeline(above->animation, id) && above->mixDuration > 0) {
            entry->timelineData[i] = DIP_MIX;
            entry->timelineDipMix[i] = above;
        } else {
            entry->timelineData[i] = DIP;
        }
    }
}

void animationsChanged(spAnimationState* self) {
    self->animationsChanged = false;
    self->seenPropertyIds.clear();
    // Ascending track order matches apply, so the lowest track using a property gets the
    // non-SUBSEQUENT kind.
    for (spTrackEntry* entry : self->tracks)
        if (entry) setTimelineData(self, entry, nullptr);
}

// Events fired this step, the loop's completion between the pass that ended and the new one.
void queueEvents(spAnimationState* self, spTrackEntry* entry, float animationTime) {
    float start = entry->animationStart, end = entry->animationEnd, duration = end - start;
    // With a range of 0 to 2, trackLast 1.9 and trackTime 2.1, an event at 1.95 is queued, one at
    // 0.05 stops the first loop, completion follows because 1.9 > 0.1, and then 0.05 is queued. A
    // new entry's trackLast of -1 wraps to zero or less, so its first application is not taken for
    // a loop.
    float lastWrapped = duration != 0 ? std::fmod(entry->trackLast, duration) : 0;
    size_t i = 0, n = self->events.size();
    for (; i < n; ++i) {
        spEvent* event = self->events[i];
        // Leaves i on this event, where the second loop resumes after the completion.
        if (event->time < lastWrapped) break;
        if (event->time > end) continue;  // past the end of a non-looping play range
        queueItem(self, SP_ANIMATION_EVENT, entry, event);
    }
    // A zero-length loop wraps on every application, so it completes on every one.
    bool complete = entry->loop ? duration == 0 || lastWrapped > std::fmod(entry->trackTime, duration)
                                : animationTime >= end && entry->animationLast < end;
    // A non-looping entry completes on the application that reaches animationEnd. Once update has
    // copied that time into animationLast, the test against end stops it completing again.
    if (complete) queueItem(self, SP_ANIMATION_COMPLETE, entry);
    for (; i < n; ++i)
        if (self->events[i]->time >= start) queueItem(self, SP_ANIMATION_EVENT, entry, self->events[i]);
}

// Poses the chain below `to`, deepest first, and returns the share `to` has reached. The inner
// result is dropped because each level works out its own share from its mixTime.
float applyMixingFrom(spAnimationState* self, spTrackEntry* to, spSkeleton* skeleton) {
    spTrackEntry* from = to->mixingFrom;
    if (from->mixingFrom) applyMixingFrom(self, from, skeleton);
    float mix = to->mixDuration == 0 ? 1 : std::min(1.f, to->mixTime / to->mixDuration);
    std::vector<spEvent*>* events = mix < from->eventThreshold ? &self->events : nullptr;
    bool attachments = mix < from->attachmentThreshold, drawOrder = mix < from->drawOrderThreshold;
    float animationLast = from->animationLast, animationTime = spTrackEntry_getAnimationTime(from);
    // alphaDip is the held share and alphaMix the fading one. With alpha 1, interruptAlpha 0.25
    // and mix 0.5 they are 0.25 and 0.125.
    float alphaDip = from->alpha * to->interruptAlpha, alphaMix = alphaDip * (1 - mix);
    const auto& timelines = from->animation->timelines;
    // updateMixingFrom reads this sum to see whether the entry still affects the pose. A DIP
    // timeline keeps it above zero after the mix has ended, unless alphaDip is itself zero.
    from->totalAlpha = 0;
    for (size_t i = 0; i < timelines.size(); ++i) {
        const spTimeline* timeline = timelines[i].get();
        bool setupPose = true;
        float alpha;
        switch (i < from->timelineData.size() ? from->timelineData[i] : FIRST) {
            case SUBSEQUENT:
                if (isAttachmentOrDrawOrder(timeline, attachments, drawOrder)) continue;
                setupPose = false;
                alpha = alphaMix;
                break;
            case FIRST: alpha = alphaMix; break;
            case DIP: alpha = alphaDip; break;
            default: {
                const spTrackEntry* dip = from->timelineDipMix[i];
                // With dip 0.3 into a 0.4 mix, a quarter of alphaDip is left. A mix without
                // duration counts as finished, and the clamp stops an overrun from giving a
                // negative alpha.
                alpha = alphaDip * std::max(0.f, 1 - (dip->mixDuration > 0 ? dip->mixTime / dip->mixDuration : 1));
            }
        }
        from->totalAlpha += alpha;
        spAnimation_applyTimeline(from->animation, i, skeleton, animationLast, animationTime, events, alpha, setupPose, true,
                                  from->timelinesRotation);
    }
    if (to->mixDuration > 0) queueEvents(self, from, animationTime);
    // The list is shared with the next entry to be applied, so it is emptied even when nothing was
    // queued from it.
    self->events.clear();
    from->nextAnimationLast = animationTime;
    from->nextTrackLast = from->trackTime;
    return mix;
}

// Advances the entries to mixes from; true when every mix below it has finished.
bool updateMixingFrom(spAnimationState* self, spTrackEntry* to, float delta) {
    spTrackEntry* from = to->mixingFrom;
    if (!from) return true;
    bool finished = updateMixingFrom(self, from, delta);
    // Requiring mixTime > 0 keeps even a zero-length mix through one update, so the following
    // apply can run the old entry at mix 1 and put setup values back.
    if (to->mixTime > 0 && (to->mixTime >= to->mixDuration || to->timeScale == 0)) {
        // An entry that still holds properties stays linked until the whole chain has finished;
        // removing it earlier would make those values jump.
        if (from->totalAlpha == 0 || to->mixDuration == 0) {
            to->mixingFrom = from->mixingFrom;
            // The deeper entry's share was scaled by from's interruptAlpha, so `to` takes that
            // value over along with the link.
            to->interruptAlpha = from->interruptAlpha;
            from->mixingFrom = nullptr;
            _spEventQueue_end(self, from);
        }
        return finished;
    }
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // The old animation runs at its own speed, while the mix advances at the speed of `to`.
    from->trackTime += delta * from->timeScale;
    to->mixTime += delta * to->timeScale;
    return false;
}

spAnimation* makeEmptyAnimation() { return spAnimation_create("<empty>", 0); }

}  // namespace

spAnimationStateData* spAnimationStateData_create(const spSkeletonData* skeletonData) {
    auto* self = new spAnimationStateData();
    // The pointer is kept for later lookups by name, so the skeleton data must outlive this
    // object's use.
    self->skeletonData = skeletonData;
    return self;
}
void spAnimationStateData_dispose(spAnimationStateData* self) { delete self; }

// The pair is ordered: a duration from A to B says nothing about B to A. Setting a pair again
// replaces its duration.
void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to, float duration) {
    self->mixes[{from, to}] = duration;
}

// Returns false and stores nothing if either name is not found.
bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName, float duration) {
    const spAnimation* from = spSkeletonData_findAnimation(self->skeletonData, fromName);
    const spAnimation* to = spSkeletonData_findAnimation(self->skeletonData, toName);
    if (!from || !to) return false;
    spAnimationStateData_setMix(self, from, to, duration);
    return true;
}

float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to) {
    auto it = self->mixes.find({from, to});
    return it == self->mixes.end() ? self->defaultMix : it->second;
}

// Made on the first call and then shared, so every caller gets the same pointer.
const spAnimation* spAnimationState_emptyAnimation() {
    static const spAnimation* empty = makeEmptyAnimation();
    return empty;
}

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
    spAnimationState_emptyAnimation();
    auto* self = new spAnimationState();
    self->data = data;
    self->mixingTo.reserve(16);
    self->queue.reserve(16);
    self->events.reserve(128);
    return self;
}

void spAnimationState_dispose(spAnimationState* self) {
    for (spTrackEntry*& entry : self->tracks) {
        if (entry) _spAnimationState_disposeTrackEntries(self, entry);
        entry = nullptr;
    }
    delete self;
}

void spAnimationState_update(spAnimationState* self, float delta) {
    delta *= self->timeScale;
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        spTrackEntry* current = self->tracks[i];
        if (!current) continue;
        // apply leaves its times in the next fields; moving them here makes the coming application
        // cover the span since the last one.
        current->animationLast = current->nextAnimationLast;
        current->trackLast = current->nextTrackLast;
        float currentDelta = delta * current->timeScale;
        if (current->delay > 0) {
            // Only time beyond the delay counts. A delay of 0.1 with a step of 0.25 leaves -0.15,
            // so the entry advances by 0.15.
            current->delay -= currentDelta;
            if (current->delay > 0) continue;
            currentDelta = -current->delay;
            current->delay = 0;
        }
        spTrackEntry* next = current->next;
        if (next) {
            // The delay is measured against the time last applied. With a delay of 1 and trackLast
            // 1.05, next begins 0.05 in, plus this step. An entry not yet applied has trackLast
            // -1, so a delay of zero or more cannot expire.
            float nextTime = current->trackLast - next->delay;
            if (nextTime >= 0) {
                next->delay = 0;
                next->trackTime = nextTime + delta * next->timeScale;
                current->trackTime += currentDelta;
                _spAnimationState_setCurrent(self, (int)i, next, true);
                // The continue below skips updateMixingFrom, so the mixes in the new chain are
                // advanced here.
                for (spTrackEntry* e = next; e->mixingFrom; e = e->mixingFrom) e->mixTime += currentDelta;
                continue;
            }
        } else if (current->trackLast >= current->trackEnd && !current->mixingFrom) {
            // The last application was at or past trackEnd and ran at mix 0, so properties applied
            // from the setup pose are already restored.
            self->tracks[i] = nullptr;
            _spEventQueue_end(self, current);
            _spAnimationState_disposeNext(self, current);
            continue;
        }
        if (current->mixingFrom && updateMixingFrom(self, current, delta)) {
            // The whole chain has mixed out: detach it and end each entry, in chain order.
            spTrackEntry* from = current->mixingFrom;
            current->mixingFrom = nullptr;
            while (from) {
                _spEventQueue_end(self, from);
                spTrackEntry* deeper = from->mixingFrom;
                from->mixingFrom = nullptr;
                from = deeper;
            }
        }
        current->trackTime += currentDelta;
    }
    // Draining after the loop keeps listeners from changing the tracks while they are being
    // walked.
    _spEventQueue_drain(self);
}

void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton) {
    if (self->animationsChanged) animationsChanged(self);
    for (spTrackEntry* current : self->tracks) {
        if (!current || current->delay > 0) continue;
        float mix = current->alpha;
        // The entries being mixed from must be posed first, because the current entry blends over
        // their result.
        if (current->mixingFrom) mix *= applyMixingFrom(self, current, skeleton);
        else if (current->trackTime >= current->trackEnd && !current->next) mix = 0;
        float animationLast = current->animationLast, animationTime = spTrackEntry_getAnimationTime(current);
        // Every kind but SUBSEQUENT applies from the setup pose.
        spAnimation_applyTimelines(current->animation, skeleton, animationLast, animationTime, &self->events, mix,
                                   current->timelineData, current->timelinesRotation);
        queueEvents(self, current, animationTime);
        // Emptied so the next track does not report these events as its own.
        self->events.clear();
        current->nextAnimationLast = animationTime;
        current->nextTrackLast = current->trackTime;
    }
    _spEventQueue_drain(self);
}

void spAnimationState_clearTracks(spAnimationState* self) {
    bool wasDisabled = self->drainDisabled;
    // Holds listeners back until all tracks are gone. The old flag is restored afterwards, so a
    // call made from within a listener leaves its items to the drain already running.
    self->drainDisabled = true;
    for (size_t i = 0; i < self->tracks.size(); ++i) spAnimationState_clearTrack(self, (int)i);
    self->tracks.clear();
    self->drainDisabled = wasDisabled;
    _spEventQueue_drain(self);
}

void spAnimationState_clearTrack(spAnimationState* self, int trackIndex) {
    if (trackIndex < 0 || (size_t)trackIndex >= self->tracks.size()) return;
    spTrackEntry* current = self->tracks[trackIndex];
    if (!current) return;
    _spEventQueue_end(self, current);
    _spAnimationState_disposeNext(self, current);
    // Ends the entries being mixed from, top down, cutting each link on the way.
    for (spTrackEntry* entry = current; entry->mixingFrom;) {
        spTrackEntry* from = entry->mixingFrom;
        _spEventQueue_end(self, from);
        entry->mixingFrom = nullptr;
        entry = from;
    }
    self->tracks[trackIndex] = nullptr;
    _spEventQueue_drain(self);
}

spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation, bool loop) {
    if (trackIndex < 0 || !animation) return nullptr;
    bool interrupt = true;
    spTrackEntry* current = _spAnimationState_expandToIndex(self, trackIndex);
    if (current) {
        if (current->nextTrackLast == -1) {
            // Never applied: replace it outright rather than mixing from it.
            self->tracks[trackIndex] = current->mixingFrom;
            // The slot now holds the entry below, if there is one, so _spAnimationState_setCurrent
            // will mix from that instead.
            _spEventQueue_interrupt(self, current);
            _spEventQueue_end(self, current);
            _spAnimationState_disposeNext(self, current);
            spTrackEntry* from = current->mixingFrom;
            current->mixingFrom = nullptr;
            current = from;
            // The entry below was already interrupted when the replaced one started, so it must
            // not be notified twice.
            interrupt = false;
        } else {
            _spAnimationState_disposeNext(self, current);
        }
    }
    // Passing the entry that will be mixed from lets the mix duration be looked up for the actual
    // pair of animations.
    spTrackEntry* entry = _spAnimationState_trackEntry(self, trackIndex, animation, loop, current);
    _spAnimationState_setCurrent(self, trackIndex, entry, interrupt);
    _spEventQueue_drain(self);
    return entry;
}

spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop) {
    // A name that is not found arrives as null, so the result is nullptr and the track is
    // unchanged.
    return spAnimationState_setAnimation(self, trackIndex, spSkeletonData_findAnimation(self->data->skeletonData, name), loop);
}

spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation, bool loop, float delay) {
    if (trackIndex < 0 || !animation) return nullptr;
    spTrackEntry* last = _spAnimationState_expandToIndex(self, trackIndex);
    if (last)
        while (last->next) last = last->next;
    spTrackEntry* entry = _spAnimationState_trackEntry(self, trackIndex, animation, loop, last);
    // On an empty track the entry becomes current at once, and a positive delay then holds back
    // its own playback.
    if (!last) {
        _spAnimationState_setCurrent(self, trackIndex, entry, true);
        _spEventQueue_drain(self);
    } else {
        last->next = entry;
        if (delay <= 0) {
            // A delay of zero or less counts from the end of the loop last is in, less the mix
            // time. For duration 2, trackTime 4.5, mix 0.5 and delay 0 it is 2 * (1 + 2) - 0.5 =
            // 5.5.
            float duration = last->animationEnd - last->animationStart;
            delay = duration != 0 ? delay + duration * (1 + (int)(last->trackTime / duration)) -
                                        spAnimationStateData_getMix(self->data, last->animation, animation)
                                  : 0;
        }
    }
    entry->delay = delay;
    return entry;
}

spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex) {
    return trackIndex >= 0 && (size_t)trackIndex < self->tracks.size() ? self->tracks[trackIndex] : nullptr;
}

void spTrackEntry_reset(spTrackEntry* entry) {
    entry->next = nullptr;
    entry->delay = 0;
    entry->trackTime = 0;
    entry->trackLast = 0;
    // The -1 marks the entry as not yet applied, which spAnimationState_setAnimation tests.
    entry->nextTrackLast = -1;
    entry->animationLast = 0;
    entry->nextAnimationLast = 0;
}

// For a range of 1 to 3 and trackTime 5, looping gives fmod(5, 2) + 1 = 2, while a single play
// stops at 3. An empty looping range returns its start, avoiding fmod by zero.
float spTrackEntry_getAnimationTime(const spTrackEntry* entry) {
    if (entry->loop) {
        float duration = entry->animationEnd - entry->animationStart;
        return duration == 0 ? entry->animationStart : std::fmod(entry->trackTime, duration) + entry->animationStart;
    }
    return std::min(entry->trackTime + entry->animationStart, entry->animationEnd);
}

spTrackEntry* _spAnimationState_trackEntry(spAnimationState* self, int trackIndex, const spAnimation* animation, bool loop,
                                           const spTrackEntry* last) {
    auto* entry = new spTrackEntry();
    entry->trackIndex = trackIndex;
    entry->animation = animation;
    entry->loop = loop;
    entry->animationEnd = animation->duration;
    entry->animationLast = -1;
    entry->nextAnimationLast = -1;
    entry->trackLast = -1;
    entry->nextTrackLast = -1;
    entry->trackEnd = (float)INT_MAX;
    // Without a previous entry there is nothing to mix from, so the duration is 0.
    entry->mixDuration = last ? spAnimationStateData_getMix(self->data, last->animation, animation) : 0;
    entry->timelineData.reserve(16);
    entry->timelineDipMix.reserve(16);
    return entry;
}

// Grows the track list as needed, with nullptr for the gaps. The index must not be negative;
// callers check that.
spTrackEntry* _spAnimationState_expandToIndex(spAnimationState* self, int index) {
    if ((size_t)index < self->tracks.size()) return self->tracks[index];
    self->tracks.resize((size_t)index + 1, nullptr);
    return nullptr;
}

void _spAnimationState_setCurrent(spAnimationState* self, int index, spTrackEntry* current, bool interrupt) {
    spTrackEntry* from = _spAnimationState_expandToIndex(self, index);
    self->tracks[index] = current;
    if (from) {
        if (interrupt) _spEventQueue_interrupt(self, from);
        current->mixingFrom = from;
        // If from was itself 0.1 into a 0.4 mix, interruptAlpha is multiplied by 0.25, the share
        // from had at that moment.
        current->mixTime = 0;
        // A mix interrupted part way keeps the old entry's share from popping.
        if (from->mixingFrom && from->mixDuration > 0) current->interruptAlpha *= std::min(1.f, from->mixTime / from->mixDuration);
        // An empty list is refilled with NaN on the next application, so the turns from its time
        // as current entry are forgotten.
        from->timelinesRotation.clear();
    }
    current->timelinesRotation.clear();  // a reused entry starts its mix the shorter way
    _spEventQueue_start(self, current);
    // The chain has changed, so the timeline kinds are worked out again at the next apply.
    self->animationsChanged = true;
}

// Detaches everything waiting after entry and queues a dispose notice for each, leaving entry
// itself alone.
void _spAnimationState_disposeNext(spAnimationState* self, spTrackEntry* entry) {
    spTrackEntry* next = entry->next;
    entry->next = nullptr;
    while (next) {
        _spEventQueue_dispose(self, next);
        spTrackEntry* after = next->next;
        next->next = nullptr;
        next = after;
    }
}

void _spAnimationState_disposeTrackEntry(spTrackEntry* entry) { delete entry; }

// Calls the listeners directly instead of queueing, because spAnimationState_dispose deletes the
// state without another drain. Each link is read and cut before its entry's listeners run.
void _spAnimationState_disposeTrackEntries(spAnimationState* self, spTrackEntry* entry) {
    auto notify = [self](spTrackEntry* e) {
        if (e->listener) e->listener(self, SP_ANIMATION_DISPOSE, e, nullptr);
        if (self->listener) self->listener(self, SP_ANIMATION_DISPOSE, e, nullptr);
    };
    spTrackEntry* next = entry->next;
    entry->next = nullptr;
    for (spTrackEntry* from = entry; from;) {
        spTrackEntry* deeper = from->mixingFrom;
        from->mixingFrom = nullptr;
        notify(from);
        from = deeper;
    }
    while (next) {
        spTrackEntry* after = next->next;
        next->next = nullptr;
        notify(next);
        next = after;
    }
}

void _spEventQueue_start(spAnimationState* self, spTrackEntry* entry) { queueItem(self, SP_ANIMATION_START, entry); }
void _spEventQueue_interrupt(spAnimationState* self, spTrackEntry* entry) { queueItem(self, SP_ANIMATION_INTERRUPT, entry); }
// The drain follows an end with a dispose notice, so callers queue only the end.
void _spEventQueue_end(spAnimationState* self, spTrackEntry* entry) { queueItem(self, SP_ANIMATION_END, entry); }
void _spEventQueue_dispose(spAnimationState* self, spTrackEntry* entry) { queueItem(self, SP_ANIMATION_DISPOSE, entry); }
void _spEventQueue_complete(spAnimationState* self, spTrackEntry* entry) { queueItem(self, SP_ANIMATION_COMPLETE, entry); }
void _spEventQueue_event(spAnimationState* self, spTrackEntry* entry, spEvent* event) {
    queueItem(self, SP_ANIMATION_EVENT, entry, event);
}

void _spEventQueue_drain(spAnimationState* self) {
    // A call made from inside a listener returns here, and the outer loop delivers whatever it
    // queued.
    if (self->drainDisabled) return;
    self->drainDisabled = true;
    // Listeners may queue more; the queue is read by index so growth is safe.
    for (size_t i = 0; i < self->queue.size(); ++i) {
        // Copied, not referenced, since a listener that queues more may move the queue's storage.
        spEventQueueItem item = self->queue[i];
        spTrackEntry* entry = item.entry;
        auto both = [&](spEventType type, spEvent* event) {
            if (entry->listener) entry->listener(self, type, entry, event);
            if (self->listener) self->listener(self, type, entry, event);
        };
        both(item.type, item.event);
        if (item.type == SP_ANIMATION_END) both(SP_ANIMATION_DISPOSE, nullptr);
    }
    self->queue.clear();
    self->drainDisabled = false;
}

}  // namespace spine
