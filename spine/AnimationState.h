#pragma once
// Tracks of animations played on a skeleton, crossfaded and queued.
//
// An entry set over a playing one mixes from it: for mixDuration seconds both apply, the old one
// with alpha (1 - mixTime / mixDuration) (times its alpha and the new entry's interruptAlpha),
// the new one with its own alpha. Timelines are classified per entry (FIRST, SUBSEQUENT, DIP,
// DIP_MIX) against the property ids of the tracks and entries around it: FIRST, DIP and DIP_MIX
// timelines apply from the setup pose, SUBSEQUENT ones over the current pose; a DIP timeline of
// an entry mixing out applies fully (the entry mixed into keys the same property), a DIP_MIX
// one fades out with its dip entry's mix. Events fire while an entry's mix is below its
// eventThreshold; attachment and draw-order keys of an entry mixing out while its mix is at or
// above their thresholds are skipped. Entries are never freed by the state: their owner frees
// them with _spAnimationState_disposeTrackEntry.
//
// Rotations blended at a partial alpha turn by the difference d from the pose they start from
// (setup or current) to the keyed rotation. The first such application takes d the shorter way
// (-180..180); every later one takes, of d's equivalents (d + k * 360), the one closest to the
// turn taken before, remembered per timeline in timelinesRotation. A mix whose target passes
// the far side of the start pose therefore keeps turning the same way instead of flipping. An
// application at full alpha forgets the turn; an entry forgets all of them when it is set
// current or starts mixing out.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "spine/Animation.h"
#include "spine/Skeleton.h"

namespace spine {

struct spAnimationStateData {
    const spSkeletonData* skeletonData;
    float defaultMix = 0;
    std::map<std::pair<const spAnimation*, const spAnimation*>, float> mixes;
};

spAnimationStateData* spAnimationStateData_create(const spSkeletonData* skeletonData);
void spAnimationStateData_dispose(spAnimationStateData* self);
void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to, float duration);
bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName, float duration);
float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to);

enum spEventType { SP_ANIMATION_START, SP_ANIMATION_INTERRUPT, SP_ANIMATION_END, SP_ANIMATION_COMPLETE, SP_ANIMATION_DISPOSE, SP_ANIMATION_EVENT };

enum { SUBSEQUENT = 0, FIRST = 1, DIP = 2, DIP_MIX = 3 };

struct spAnimationState;
struct spTrackEntry;
typedef void (*spAnimationStateListener)(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event);

struct spTrackEntry {
    const spAnimation* animation = nullptr;
    spTrackEntry* next = nullptr;
    spTrackEntry* mixingFrom = nullptr;
    spAnimationStateListener listener = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float eventThreshold = 0, attachmentThreshold = 0, drawOrderThreshold = 0;
    float animationStart = 0, animationEnd = 0, animationLast = 0, nextAnimationLast = 0;
    float delay = 0, trackTime = 0, trackLast = 0, nextTrackLast = 0, trackEnd = 0, timeScale = 1;
    float alpha = 1, mixTime = 0, mixDuration = 0, interruptAlpha = 1, totalAlpha = 0;
    std::vector<int> timelineData;
    std::vector<spTrackEntry*> timelineDipMix;
    std::vector<float> timelinesRotation;
    void* rendererObject = nullptr;
};

struct spEventQueueItem {
    spEventType type;
    spTrackEntry* entry;
    spEvent* event;
};

struct spAnimationState {
    spAnimationStateData* data;
    std::vector<spTrackEntry*> tracks;
    spAnimationStateListener listener = nullptr;
    float timeScale = 1;
    std::vector<spTrackEntry*> mixingTo;
    void* rendererObject = nullptr;
    std::vector<spEvent*> events;  // filled during one apply step; grows as needed
    std::vector<spEventQueueItem> queue;
    bool drainDisabled = false;
    std::set<int> seenPropertyIds;
    bool animationsChanged = false;
    int tracksCount() const { return (int)tracks.size(); }
};

spAnimationState* spAnimationState_create(spAnimationStateData* data);
// Sends dispose notifications for every entry (nothing is freed: the entries' owners free them).
void spAnimationState_dispose(spAnimationState* self);
void spAnimationState_update(spAnimationState* self, float delta);
void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton);
void spAnimationState_clearTracks(spAnimationState* self);
void spAnimationState_clearTrack(spAnimationState* self, int trackIndex);
spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation, bool loop);
spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop);
spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation, bool loop, float delay);
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex);
// The shared animation with no timelines, for mixing a track out.
const spAnimation* spAnimationState_emptyAnimation();

void spTrackEntry_reset(spTrackEntry* entry);
float spTrackEntry_getAnimationTime(const spTrackEntry* entry);

spTrackEntry* _spAnimationState_trackEntry(spAnimationState* self, int trackIndex, const spAnimation* animation, bool loop,
                                           const spTrackEntry* last);
spTrackEntry* _spAnimationState_expandToIndex(spAnimationState* self, int index);
void _spAnimationState_setCurrent(spAnimationState* self, int index, spTrackEntry* current, bool interrupt);
void _spAnimationState_disposeNext(spAnimationState* self, spTrackEntry* entry);
void _spAnimationState_disposeTrackEntry(spTrackEntry* entry);
void _spAnimationState_disposeTrackEntries(spAnimationState* self, spTrackEntry* entry);

void _spEventQueue_start(spAnimationState* self, spTrackEntry* entry);
void _spEventQueue_interrupt(spAnimationState* self, spTrackEntry* entry);
void _spEventQueue_end(spAnimationState* self, spTrackEntry* entry);
void _spEventQueue_dispose(spAnimationState* self, spTrackEntry* entry);
void _spEventQueue_complete(spAnimationState* self, spTrackEntry* entry);
void _spEventQueue_event(spAnimationState* self, spTrackEntry* entry, spEvent* event);
void _spEventQueue_drain(spAnimationState* self);

}  // namespace spine
