/*
 * Holds script-made events until skeleton data with the right animation comes, then writes them
 * into that animation's event timeline. add files a record; insertInto takes the matching records
 * out, drops names already keyed there, appends the rest and sorts the timeline. A filed group is
 * used up by the first data that has its animation, even when each of its events was dropped.
 */
#include "spinenode/SpineExtEvents.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/base/Log.h"
#include "spine/Animation.h"

namespace spine {

namespace {

constexpr const char* kSourceFile = "spinenode/SpineAnimationManager.cpp";

// The animation's event timeline: its last timeline when that is one, else a new one.
spEventTimeline* eventTimelineOf(spAnimation& animation) {
    if (!animation.timelines.empty() && animation.timelines.back()->type == SP_TIMELINE_EVENT)
        return static_cast<spEventTimeline*>(animation.timelines.back().get());
    // Starts without frames; insertInto appends one per event.
    spEventTimeline* timeline = spEventTimeline_create(0);
    spAnimation_addTimeline(&animation, timeline);
    return timeline;
}

// An event that an animation already keys is not added again (a second insertion into shared
// data, or a name the animation has of its own).
void dropKeyedNames(const spAnimation& animation, std::unordered_map<std::string, std::unique_ptr<SpineExtEvent>>& events) {
    if (animation.timelines.empty() || animation.timelines.back()->type != SP_TIMELINE_EVENT) return;
    const auto& timeline = static_cast<const spEventTimeline&>(*animation.timelines.back());
    for (const auto& event : timeline.events)
        if (event && event->data) events.erase(event->data->name);
}

// Frames and events are parallel arrays, so one index order is sorted and applied to both: times
// 0.2, 0.8, 0.5 give the order 0, 2, 1. The sort is stable, so events at equal times keep their
// order, those already in the timeline first.
void sortByTime(spEventTimeline& timeline) {
    std::vector<std::size_t> order(timeline.events.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return timeline.frames[a] < timeline.frames[b]; });
    std::vector<float> frames;
    std::vector<std::unique_ptr<spEvent>> events;
    for (std::size_t i : order) {
        frames.push_back(timeline.frames[i]);
        events.push_back(std::move(timeline.events[i]));
    }
    timeline.frames = std::move(frames);
    timeline.events = std::move(events);
}

}  // namespace

void SpineExtEvents::add(const std::string& animation, std::unique_ptr<SpineExtEvent> record) {
    if (!record) {
        engine::logResError(kSourceFile, "spine::SpineAnimationManager::addEvent", "ERROR_RES", "", engine::kResOther,
                            "Spine: addevent error, malloc failed!!!");
        return;
    }
    if (record->time < 0) {
        engine::logResError(kSourceFile, "spine::SpineAnimationManager::addEvent", "ERROR_RES", record->name.c_str(),
                            engine::kResOther, "Spine: addevent error, event keytime should not negative!!!");
        return;
    }
    const std::string name = record->name;
    pending_[animation][name] = std::move(record);
}

std::size_t SpineExtEvents::pendingCount() const {
    std::size_t count = 0;
    for (const auto& [animation, events] : pending_) count += events.size();
    return count;
}

bool SpineExtEvents::insertInto(spSkeletonData& data, const std::string& dataKey) {
    if (pending_.empty()) return false;
    std::size_t inserted = 0, expected = 0;
    for (auto& animation : data.animations) {
        const auto found = pending_.find(animation->name);
        if (found == pending_.end()) continue;
        Events events = std::move(found->second);
        // Taken out before the insertion, so a second call does not add the group again.
        pending_.erase(found);
        dropKeyedNames(*animation, events);
        // Comes before eventTimelineOf, which could otherwise add a timeline that stays empty.
        if (events.empty()) continue;
        expected += events.size();
        spEventTimeline* timeline = eventTimelineOf(*animation);
        for (auto& [name, record] : events) {
            auto* eventData = new spEventData(record->name);
            eventData->intValue = record->intValue;
            eventData->floatValue = record->floatValue;
            eventData->stringValue = record->stringValue;
            eventData->hasString = !record->stringValue.empty();
            // The data's list keeps the definition that the keyed event below points to.
            data.events.emplace_back(eventData);
            auto event = std::make_unique<spEvent>(record->time, eventData);
            event->intValue = record->intValue;
            event->floatValue = record->floatValue;
            event->stringValue = record->stringValue;
            event->hasString = eventData->hasString;
            timeline->frames.push_back(record->time);
            timeline->events.push_back(std::move(event));
            // An event past the end lengthens the animation: 1.0 s with an event at 1.5 becomes
            // 1.5, otherwise playback would end or loop before reaching it.
            animation->duration = std::max(animation->duration, record->time);
            ++inserted;
        }
        // The map yields events in no fixed order, and the Spine runtime expects frame times to
        // ascend.
        sortByTime(*timeline);
    }
    if (inserted != expected) {
        engine::logResError(kSourceFile, "spine::SpineAnimationManager::spInsertEventData", "ERROR_RES", dataKey.c_str(),
                            engine::kResOther, "Spine: addevent error, not all event insert to spine, please check AddExtEvent data!!");
    }
    return inserted > 0;
}

}  // namespace spine
