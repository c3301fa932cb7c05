// Extra events filed by animation and event name and inserted into skeleton data.
#include <gtest/gtest.h>

#include "spine/Animation.h"
#include "spinenode/SpineExtEvents.h"
#include "tests/spinenode/SpineFileTexts.h"
#include "tests/support/CapturedErrors.h"

namespace spine {
namespace {

// The result points into the animation and is owned by it. The type tag is tested before the
// static_cast because the cast itself checks nothing. Null means the animation has no event
// timeline, as with "idle" before the insertion.
const spEventTimeline* eventTimeline(const spAnimation& animation) {
    for (const auto& timeline : animation.timelines)
        if (timeline->type == SP_TIMELINE_EVENT) return static_cast<const spEventTimeline*>(timeline.get());
    return nullptr;
}

// The value ends up as the key's intValue. The two fields after it stay 0 and empty.
std::unique_ptr<SpineExtEvent> record(const char* name, float time, int value = 0) {
    return std::make_unique<SpineExtEvent>(SpineExtEvent{name, time, value, 0, ""});
}

test::DataPtr skeleton(const std::string& animations) {
    spinetest::SkeletonShape shape;
    shape.animations = animations;
    // The "walk" timeline names "hit", so the skeleton must declare that event. The other names
    // used below are left undeclared on purpose.
    shape.events = R"("hit":{})";
    return test::readForm(test::Form::Json36, spinetest::spineJson(shape));
}

TEST(SpineExtEvents, FiledOnceInsertedOnceAndKeptForAnimationsTheDataLacks) {
    test::DataPtr data = skeleton(R"("walk":{"events":[{"time":0.5,"name":"hit"}]},"idle":{})");
    ASSERT_NE(data, nullptr);
    SpineExtEvents events;
    events.add("walk", record("step", 0.25f, 1));
    events.add("walk", record("step", 0.75f, 2));  // replaces the first
    events.add("walk", record("late", 3.0f));
    events.add("idle", record("blink", 0.1f));
    events.add("jump", record("land", 0.2f));  // for another skeleton
    // Five adds leave four records: the later "step" took the place of the earlier one, beside
    // "late", "blink" and "land".
    EXPECT_EQ(events.pendingCount(), 4u);
    EXPECT_TRUE(events.insertInto(*data, "key"));
    // The inserted records leave the pending list. "land" stays because this data has no "jump"
    // animation.
    EXPECT_EQ(events.pendingCount(), 1u);

    const spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
    const spEventTimeline* timeline = eventTimeline(*walk);
    ASSERT_NE(timeline, nullptr);
    std::vector<std::pair<float, std::string>> keys;
    for (int i = 0; i < timeline->framesCount(); ++i)
        keys.emplace_back(timeline->frames[std::size_t(i)], timeline->events[std::size_t(i)]->data->name);
    // Keys must be in time order: the skeleton's own "hit" at 0.5 comes before both inserted keys,
    // and nothing is left at 0.25 from the replaced "step".
    EXPECT_EQ(keys, (std::vector<std::pair<float, std::string>>{{0.5f, "hit"}, {0.75f, "step"}, {3.0f, "late"}}));
    EXPECT_EQ(timeline->events[1]->intValue, 2);
    // The animation ended at 0.5 with "hit", so the key at 3.0 has to lengthen it.
    EXPECT_FLOAT_EQ(walk->duration, 3.0f);
    // An animation without timelines gets an event timeline.
    ASSERT_NE(eventTimeline(*spSkeletonData_findAnimation(data.get(), "idle")), nullptr);
    // The skeleton did not declare "blink", so inserting the record also has to create its event
    // data.
    EXPECT_NE(spSkeletonData_findEvent(data.get(), "blink"), nullptr);

    // The same records again (a second node on the same cached data): nothing is added.
    const std::size_t eventData = data->events.size();
    events.add("walk", record("step", 0.75f, 2));
    // False reports that nothing was inserted: "walk" already has a "step" key at 0.75. The event
    // data and the frame count must stay as they were.
    EXPECT_FALSE(events.insertInto(*data, "key"));
    EXPECT_EQ(data->events.size(), eventData);
    EXPECT_EQ(eventTimeline(*walk)->framesCount(), 3);

    // The record for the other skeleton waited for it.
    test::DataPtr other = skeleton(R"("jump":{})");
    EXPECT_TRUE(events.insertInto(*other, "other"));
    EXPECT_NE(spSkeletonData_findEvent(other.get(), "land"), nullptr);
    EXPECT_EQ(events.pendingCount(), 0u);
}

TEST(SpineExtEvents, ANegativeTimeIsRefused) {
    engine::testing::CapturedErrors errors;
    SpineExtEvents events;
    events.add("walk", record("early", -0.1f));
    // The refusal happens in add itself, so the record never waits for an insertion.
    EXPECT_EQ(events.pendingCount(), 0u);
    EXPECT_TRUE(errors.contains("Spine: addevent error, event keytime should not negative!!!"));
}

}  // namespace
}  // namespace spine
