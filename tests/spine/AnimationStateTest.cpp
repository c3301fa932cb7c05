// Animation state: timeline classification, mixing chains, entry ownership and events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "SpineTestSupport.h"
#include "spine/AnimationState.h"

namespace spine::test {
namespace {

// Skeleton data with bones root, b1, b2, b3 and the animations the test adds.
struct Rig {
    // Released by its own destructor after the body of ~Rig has disposed of everything that was
    // created from it.
    DataPtr data{spSkeletonData_create()};
    spSkeleton* skeleton = nullptr;
    spAnimationStateData* stateData = nullptr;
    spAnimationState* state = nullptr;
    // The destructor disposes of each element, so an entry may be listed here only once.
    std::vector<spTrackEntry*> owned;
    std::vector<std::pair<spEventType, spTrackEntry*>> log;
    std::vector<float> fireTimes;

    // Each bone's index equals its place in the list, so b1 has index 1. The first bone finds the
    // list empty and gets no parent; the others hang on root.
    Rig() {
        for (const char* name : {"root", "b1", "b2", "b3"})
            data->bones.push_back(std::make_unique<spBoneData>(data->bonesCount(), name, data->bones.empty() ? nullptr : data->bones[0].get()));
    }
    ~Rig() {
        // A test that never calls start() leaves these pointers null, hence the checks. The order
        // runs from user to used: the state goes before its entries and before the state data it
        // was created with.
        if (state) spAnimationState_dispose(state);
        for (spTrackEntry* e : owned) _spAnimationState_disposeTrackEntry(e);
        if (stateData) spAnimationStateData_dispose(stateData);
        if (skeleton) spSkeleton_dispose(skeleton);
    }
    // An animation rotating the given bones to angle over [0, duration].
    spAnimation* rotating(const char* name, std::initializer_list<int> bones, float angle, float duration = 1) {
        // Equal angles on both keys make the pose independent of time, so an expected value
        // depends on alpha and mix alone. With a duration of 0 both keys lie at time 0.
        return turning(name, bones, angle, angle, duration);
    }
    // An animation turning the given bones from one key to the other (the shorter way) over [0, duration].
    spAnimation* turning(const char* name, std::initializer_list<int> bones, float from, float to, float duration) {
        // Makes one rotate timeline per bone, in the order given, so element i of an entry's
        // timelineData belongs to the i-th bone of the list.
        spAnimation* a = spAnimation_create(name, (int)bones.size());
        for (int bone : bones) {
            spTimeline* t = spRotateTimeline_create(2);
            t->index = bone;
            spRotateTimeline_setFrame(t, 0, 0, from);
            spRotateTimeline_setFrame(t, 1, duration, to);
            spAnimation_addTimeline(a, t);
        }
        a->duration = duration;
        // The skeleton data keeps the animation from here on; the returned pointer is borrowed and
        // good for as long as the rig lives.
        spSkeletonData_addAnimation(data.get(), a);
        return a;
    }
    spAnimation* withEvents(const char* name, std::initializer_list<float> times, float duration) {
        // The event data sits in its own heap block, so this pointer stays good when the events
        // list grows.
        auto* eventData = data->events.emplace_back(std::make_unique<spEventData>(name)).get();
        spAnimation* a = spAnimation_create(name, 1);
        spEventTimeline* t = spEventTimeline_create((int)times.size());
        int i = 0;
        for (float time : times) spEventTimeline_setFrame(t, i++, spEvent_create(time, eventData));
        spAnimation_addTimeline(a, t);
        a->duration = duration;
        spSkeletonData_addAnimation(data.get(), a);
        return a;
    }
    // Has to run before set() and step(), which use the state it creates. A defaultMix of 1 makes
    // a change of animation fade over one second, so the mix time reads directly as the mix
    // fraction.
    void start(float defaultMix = 0) {
        skeleton = spSkeleton_create(data.get());
        stateData = spAnimationStateData_create(data.get());
        stateData->defaultMix = defaultMix;
        state = spAnimationState_create(stateData);
        // The listener captures nothing and finds its rig through this pointer, so a rig must stay
        // at the same address once it is started.
        state->rendererObject = this;
        state->listener = [](spAnimationState* s, spEventType type, spTrackEntry* entry, spEvent* event) {
            auto* rig = static_cast<Rig*>(s->rendererObject);
            rig->log.emplace_back(type, entry);
            if (type == SP_ANIMATION_EVENT) rig->fireTimes.push_back(event->fireTime);
        };
    }
    // Registers the entry for disposal by the destructor. Entries made by other calls, such as
    // spAnimationState_addAnimation, have to be added to owned by the test.
    spTrackEntry* set(int track, const spAnimation* a, bool loop = false) {
        spTrackEntry* e = spAnimationState_setAnimation(state, track, a, loop);
        owned.push_back(e);
        return e;
    }
    // Time moves first and the pose follows, so after step(dt) the bones show the new time.
    void step(float dt) {
        spAnimationState_update(state, dt);
        spAnimationState_apply(state, skeleton);
    }
    std::vector<spTrackEntry*> logged(spEventType type) const {
        std::vector<spTrackEntry*> out;
        for (auto& [t, e] : log)
            if (t == type) out.push_back(e);
        return out;
    }
};

// The lower track sets b1 to 40 and the upper one, at alpha 0.5, covers half of the remaining 40,
// giving 60. Blending from the setup pose would give 40, so the number also proves the order of
// the tracks.
TEST(SpineAnimationState, TwoTracksGiveFirstAndSubsequent) {
    Rig rig;
    spAnimation* low = rig.rotating("low", {1}, 40);
    spAnimation* high = rig.rotating("high", {1}, 80);
    rig.start();
    spTrackEntry* a = rig.set(0, low);
    spTrackEntry* b = rig.set(1, high);
    b->alpha = 0.5f;
    rig.step(0.25f);
    EXPECT_EQ(a->timelineData, (std::vector<int>{FIRST}));
    EXPECT_EQ(b->timelineData, (std::vector<int>{SUBSEQUENT}));
    EXPECT_NEAR(rig.skeleton->bones[1]->rotation, 60, 1e-4);  // halfway from the lower track's pose
}

// Both animations key b1, so A is held at full strength as DIP while B blends over it. If A faded
// at the same time, it would contribute 20 and B at half mix would reach only 50.
TEST(SpineAnimationState, MixingFromAToBDipsAndCrossfades) {
    Rig rig;
    spAnimation* A = rig.rotating("A", {1}, 40);
    spAnimation* B = rig.rotating("B", {1}, 80);
    rig.start(1);
    spTrackEntry* a = rig.set(0, A);
    rig.step(0.1f);
    spTrackEntry* b = rig.set(0, B);
    rig.step(0.5f);
    EXPECT_EQ(b->mixingFrom, a);
    EXPECT_EQ(a->timelineData, (std::vector<int>{DIP}));
    EXPECT_EQ(b->timelineData, (std::vector<int>{SUBSEQUENT}));
    EXPECT_NEAR(rig.skeleton->bones[1]->rotation, 60, 1e-3);  // A fully, then B at mix 0.5
    EXPECT_EQ(rig.logged(SP_ANIMATION_INTERRUPT), (std::vector<spTrackEntry*>{a}));
}

// A is mixed out by B while B is itself mixed out by C. B replaces A's b1 but C has no key for it,
// so A's first timeline becomes DIP_MIX with C recorded beside it. b2 is keyed by A alone and must
// still come out as FIRST.
TEST(SpineAnimationState, DipMixStillClassifiesTheTimelinesAfterIt) {
    Rig rig;
    spAnimation* A = rig.rotating("A", {1, 2}, 10);
    spAnimation* B = rig.rotating("B", {1}, 20);
    spAnimation* C = rig.rotating("C", {3}, 30);
    rig.start(1);
    spTrackEntry* a = rig.set(0, A);
    rig.step(0.1f);
    spTrackEntry* b = rig.set(0, B);
    rig.step(0.1f);
    spTrackEntry* c = rig.set(0, C);
    rig.step(0.1f);
    ASSERT_EQ(c->mixingFrom, b);
    ASSERT_EQ(b->mixingFrom, a);
    EXPECT_EQ(a->timelineData, (std::vector<int>{DIP_MIX, FIRST}));
    EXPECT_EQ(a->timelineDipMix[0], c);
    EXPECT_EQ(b->timelineData, (std::vector<int>{SUBSEQUENT}));
    EXPECT_EQ(c->timelineData, (std::vector<int>{FIRST}));
    // A rotate timeline's property id is its bone index, so b1 appears once although two
    // animations key it.
    EXPECT_EQ(rig.state->seenPropertyIds, (std::set<int>{1, 2, 3}));
}

TEST(SpineAnimationState, FinishedMixingChainEndsEveryEntryInChainOrder) {
    Rig rig;
    spAnimation* A = rig.rotating("A", {1}, 10);
    spAnimation* B = rig.rotating("B", {1}, 20);
    spAnimation* C = rig.rotating("C", {1}, 30);
    rig.start(1);
    spTrackEntry* a = rig.set(0, A);
    rig.step(0.1f);
    spTrackEntry* b = rig.set(0, B);
    rig.step(0.1f);
    spTrackEntry* c = rig.set(0, C);
    // Drops the notices of the set-up, so the log holds just what the two updates produce.
    rig.log.clear();
    spAnimationState_update(rig.state, 5);
    spAnimationState_update(rig.state, 5);
    // The entry next to C ends first, then the older one. The END and DISPOSE lists are compared
    // separately, so how the two types interleave is left open.
    EXPECT_EQ(rig.logged(SP_ANIMATION_END), (std::vector<spTrackEntry*>{b, a}));
    EXPECT_EQ(rig.logged(SP_ANIMATION_DISPOSE), (std::vector<spTrackEntry*>{b, a}));
    EXPECT_EQ(c->mixingFrom, nullptr);
    EXPECT_EQ(b->mixingFrom, nullptr);
    EXPECT_EQ(a->mixingFrom, nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(rig.state, 0), c);
}

// Steps the rig by 0.1 s and checks b1 after each step against expected(): it turns only the
// given way, by less than a quarter turn per step.
void expectSteadyTurn(Rig& rig, int steps, float direction, const std::function<float()>& expected) {
    // Raw rotations are compared without wrapping, so 190 and -170 count as different. The
    // direction is +1 or -1, and a step in which the bone stands still fails too, so the steps
    // must end before the motion does.
    float last = rig.skeleton->bones[1]->rotation;
    for (int i = 0; i < steps; ++i) {
        rig.step(0.1f);
        float rotation = rig.skeleton->bones[1]->rotation;
        SCOPED_TRACE("step " + std::to_string(i));
        // expected() runs after the step, so a lambda that reads an entry's time or mix sees the
        // values the pose was just made with.
        EXPECT_NEAR(rotation, expected(), 1e-3);
        EXPECT_GT((rotation - last) * direction, 0);
        // Turning the wrong way round shows as a jump of 360 degrees at full weight and 180 at
        // half alpha; the limit catches both.
        EXPECT_LT(std::fabs(rotation - last), 90);
        last = rotation;
    }
}

// Runs from 0 to 1 and stays there. With a mixDuration of 0 the quotient is infinite or not a
// number, and std::min then returns its first argument, 1.
float mixOf(const spTrackEntry* to) { return std::min(1.f, to->mixTime / to->mixDuration); }

TEST(SpineAnimationState, PartialRotationsKeepTurningOneWayPastTheFarSide) {
    {
        SCOPED_TRACE("mixing from +170 into a bone turning on from -170");
        Rig rig;
        spAnimation* A = rig.rotating("A", {1}, 170);
        spAnimation* B = rig.turning("B", {1}, -170, 0, 0.5f);  // +20 from A's pose, then on past 180 to +190
        rig.start(1);
        rig.set(0, A);
        rig.step(0.1f);
        spTrackEntry* b = rig.set(0, B);
        expectSteadyTurn(rig, 8, 1, [&] {
            // p is B's progress through its half second. At animation time 0.1 and mix 0.1 it is
            // 0.2, and the rotation is 170 + (20 + 34) * 0.1 = 175.4.
            float p = spTrackEntry_getAnimationTime(b) / 0.5f;
            return 170 + (20 + 170 * p) * mixOf(b);
        });
    }
    {
        SCOPED_TRACE("mixing out a bone turning from +170 to -170");
        Rig rig;
        spAnimation* A = rig.turning("A", {1}, 170, -170, 1);  // through 180
        spAnimation* B = rig.rotating("B", {2}, 0);             // b1 mixes back to its setup pose
        rig.start(1);
        spTrackEntry* a = rig.set(0, A);
        rig.step(0.1f);
        spTrackEntry* b = rig.set(0, B);
        // A goes on playing while it fades: at time 0.2 and mix 0.1 b1 stands at 174 * 0.9 =
        // 156.6. Past the halfway point A's own angle exceeds 180 and must still shrink towards 0
        // from above.
        expectSteadyTurn(rig, 8, -1, [&] { return (170 + 20 * spTrackEntry_getAnimationTime(a)) * (1 - mixOf(b)); });
        EXPECT_EQ(a->timelineData, (std::vector<int>{FIRST}));
    }
    {
        SCOPED_TRACE("a half-alpha track turning from +170 to -170");
        Rig rig;
        spAnimation* A = rig.turning("A", {1}, 170, -170, 1);
        rig.start();
        spTrackEntry* a = rig.set(0, A);
        a->alpha = 0.5f;
        // The first step goes from 0 to 0.5 * 172 = 86, just inside the limit of 90. Taking the
        // angle past 180 as negative would halve it to about -90 instead of +90.
        expectSteadyTurn(rig, 9, 1, [&] { return 0.5f * (170 + 20 * spTrackEntry_getAnimationTime(a)); });
    }
}

TEST(SpineAnimationState, ClearingATrackNotifiesButFreesNoEntry) {
    Rig rig;
    spAnimation* A = rig.rotating("A", {1}, 10);
    rig.start();
    spTrackEntry* a = rig.set(0, A);
    spTrackEntry* queued = spAnimationState_addAnimation(rig.state, 0, A, false, 0);
    // The entry did not come through set(), so it is registered by hand; otherwise the rig would
    // not dispose of it.
    rig.owned.push_back(queued);
    rig.step(0.1f);
    rig.log.clear();
    spAnimationState_clearTrack(rig.state, 0);
    using Log = std::vector<std::pair<spEventType, spTrackEntry*>>;
    // The queued entry never became current, so it gets a DISPOSE without an END. Comparing the
    // whole log also rules out further notices.
    EXPECT_EQ(rig.log, (Log{{SP_ANIMATION_END, a}, {SP_ANIMATION_DISPOSE, a}, {SP_ANIMATION_DISPOSE, queued}}));
    EXPECT_EQ(spAnimationState_getCurrent(rig.state, 0), nullptr);
    // Both entries are still ours: readable, then reusable.
    EXPECT_EQ(a->animation, A);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_FLOAT_EQ(queued->trackTime, 0);
}

TEST(SpineAnimationState, ResetReadiesAnEntryForReuse) {
    Rig rig;
    spAnimation* A = rig.rotating("A", {1}, 10);
    rig.start();
    spTrackEntry* a = rig.set(0, A);
    rig.step(0.6f);
    a->next = a;  // any link a script may have left
    a->delay = 2;
    spTrackEntry_reset(a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->delay, 0);
    EXPECT_EQ(a->trackTime, 0);
    EXPECT_EQ(a->trackLast, 0);
    // Unlike the other times, this one starts at -1, not 0.
    EXPECT_EQ(a->nextTrackLast, -1);
    EXPECT_EQ(a->animationLast, 0);
    EXPECT_EQ(a->nextAnimationLast, 0);
}

TEST(SpineAnimationState, EventsReportTheApplyTimeAsFireTime) {
    Rig rig;
    spAnimation* e = rig.withEvents("tick", {0.5f}, 1);
    rig.start();
    rig.set(0, e);
    rig.step(0.52f);
    // The key lies at 0.5 but the step lands on 0.52, and the latter is reported. Track time
    // started at 0, so the float comparison can be exact.
    EXPECT_EQ(rig.fireTimes, (std::vector<float>{0.52f}));
}

TEST(SpineAnimationState, LoopingEventsReportOncePerPass) {
    {
        Rig rig;
        spAnimation* e = rig.withEvents("tick", {0.9f}, 1);
        rig.start();
        rig.set(0, e, true);
        for (int i = 0; i < 30; ++i) rig.step(0.1f);  // three passes
        ASSERT_EQ(rig.fireTimes.size(), 3u);
        // Adding 0.1f over and over gathers rounding errors, so a step may fall just before or
        // just after the key. Both the plain time and the wrap-around time are therefore accepted.
        for (float t : rig.fireTimes) EXPECT_TRUE(t == 2147483648.0f || (t >= 0.9f - 1e-5f && t < 1)) << t;
        EXPECT_EQ(rig.logged(SP_ANIMATION_COMPLETE).size(), 2u);
    }
    // Keys passed over by a step that wraps are reported in the wrap-around pass, with its time.
    Rig rig;
    spAnimation* e = rig.withEvents("tick", {0.875f}, 1);
    rig.start();
    rig.set(0, e, true);
    // Track time runs 0.75, 1.25, 2.0, 2.875, which within the loop is 0.75, 0.25, 0, 0.875. Steps
    // two and three wrap past the key at 0.875; step four lands on it. These values are exact in
    // binary, so equality can be tested.
    for (float dt : {0.75f, 0.5f, 0.75f, 0.875f}) rig.step(dt);
    EXPECT_EQ(rig.fireTimes, (std::vector<float>{2147483648.0f, 2147483648.0f, 0.875f}));
    EXPECT_EQ(rig.logged(SP_ANIMATION_COMPLETE).size(), 2u);
}

TEST(SpineAnimationState, ZeroLengthAnimationsComplete) {
    // A loop wraps on every application; a single play completes on its first one only.
    const struct {
        bool loop;
        size_t completes;
    } cases[] = {{true, 4}, {false, 1}};
    for (const auto& c : cases) {
        Rig rig;
        spAnimation* still = rig.rotating("still", {1}, 0, 0);
        rig.start();
        spTrackEntry* e = rig.set(0, still, c.loop);
        for (int i = 0; i < 4; ++i) rig.step(0.1f);
        // The parentheses build a vector of c.completes copies of e, so the number of notices and
        // their entry are checked together.
        EXPECT_EQ(rig.logged(SP_ANIMATION_COMPLETE), std::vector<spTrackEntry*>(c.completes, e)) << c.loop;
    }
}

TEST(SpineAnimationState, DenseEventsAllReachTheQueue) {
    Rig rig;
    // All 300 keys share one time, so a single step has to deliver every one of them.
    std::vector<float> times(300, 0.25f);
    spAnimation* a = spAnimation_create("dense", 1);
    auto* eventData = rig.data->events.emplace_back(std::make_unique<spEventData>("d")).get();
    spEventTimeline* t = spEventTimeline_create((int)times.size());
    for (size_t i = 0; i < times.size(); ++i) spEventTimeline_setFrame(t, (int)i, spEvent_create(times[i], eventData));
    spAnimation_addTimeline(a, t);
    a->duration = 1;
    spSkeletonData_addAnimation(rig.data.get(), a);
    rig.start();
    rig.set(0, a);
    rig.step(0.5f);
    EXPECT_EQ(rig.fireTimes.size(), 300u);
}

TEST(SpineAnimationState, HasTimelineAnswersFromTheIdSet) {
    Rig rig;
    spAnimation* a = rig.rotating("A", {1, 3}, 5);
    EXPECT_EQ(a->timelineIds, (std::set<int>{1, 3}));
    EXPECT_TRUE(spAnimation_hasTimeline(a, 1));
    EXPECT_TRUE(spAnimation_hasTimeline(a, 3));
    EXPECT_FALSE(spAnimation_hasTimeline(a, 2));
    // The kind of timeline sits in the bits from 24 up and the bone index below, so the same bone
    // gives 16777217 here against 1 for its rotation.
    EXPECT_FALSE(spAnimation_hasTimeline(a, (1 << 24) + 1));  // translate of b1
    EXPECT_TRUE(spAnimationState_emptyAnimation()->timelineIds.empty());
}

TEST(SpineAnimation, DeformIdsDifferPerAttachment) {
    // Declared before the timelines and so destroyed after them, because the timelines hold plain
    // pointers to these attachments.
    spVertexAttachment one("one", SP_ATTACHMENT_MESH), two("two", SP_ATTACHMENT_MESH);
    std::unique_ptr<spDeformTimeline> a(spDeformTimeline_create(1, 0)), b(spDeformTimeline_create(1, 0));
    a->index = b->index = 2;
    a->attachment = &one;
    b->attachment = &two;
    EXPECT_NE(spTimeline_getPropertyId(a.get()), spTimeline_getPropertyId(b.get()));
    // The id is a sum: 6 << 27 is 805306368, to which the attachment's own id and the slot index 2
    // are added.
    EXPECT_EQ(spTimeline_getPropertyId(a.get()), (6 << 27) + one.id + 2);
}

TEST(SpineAnimation, TimesThatAreNotANumberLeaveThePose) {
    DataPtr data(spSkeletonData_create());
    data->bones.push_back(std::make_unique<spBoneData>(0, "root", nullptr));
    data->transformConstraints.push_back(std::make_unique<spTransformConstraintData>("t"));
    data->transformConstraints[0]->bones = {data->bones[0].get()};
    data->transformConstraints[0]->target = data->bones[0].get();
    spSkeleton* skeleton = spSkeleton_create(data.get());
    std::unique_ptr<spTimeline> t(spTransformConstraintTimeline_create(2));
    spTransformConstraintTimeline_setFrame(t.get(), 0, 0, 1, 1, 1, 1);
    spTransformConstraintTimeline_setFrame(t.get(), 1, NAN, 0.5f, 0.5f, 0.5f, 0.5f);
    spTimeline_apply(t.get(), skeleton, 0, NAN, nullptr, 1, true, false);
    // The key at time 0 would give 1, so a rotateMix still at 0 shows that nothing was written.
    EXPECT_EQ(skeleton->transformConstraints[0]->rotateMix, 0);
    // A key time that is no number: the interval search stays inside the frames (the sanitized
    // build checks the reads), and the value is no number either.
    spTimeline_apply(t.get(), skeleton, 0, 0.5f, nullptr, 1, true, false);
    EXPECT_TRUE(std::isnan(skeleton->transformConstraints[0]->rotateMix));
    // Disposed by hand before data goes out of scope. The checks above are EXPECT, not ASSERT, so
    // a failure does not skip this line.
    spSkeleton_dispose(skeleton);
}

TEST(SpineAnimation, CurvesShapeTheInterpolation) {
    std::unique_ptr<spTimeline> t(spTranslateTimeline_create(2));
    spTranslateTimeline_setFrame(t.get(), 0, 0, 0, 0);
    spTranslateTimeline_setFrame(t.get(), 1, 1, 10, 10);
    EXPECT_FLOAT_EQ(spCurveTimeline_getCurvePercent(t.get(), 0, 0.3f), 0.3f);
    spCurveTimeline_setStepped(t.get(), 0);
    EXPECT_FLOAT_EQ(spCurveTimeline_getCurvePercent(t.get(), 0, 0.9f), 0);
    spCurveTimeline_setCurve(t.get(), 0, 0.5f, 0, 1, 0.5f);  // slow in
    float p = spCurveTimeline_getCurvePercent(t.get(), 0, 0.5f);
    // The curve at t = 0.5: x = 0.5 exactly (0.375 + 0.375 * ... ), y = 3/8 * 0.5 + 1/8
    float y = 3 * 0.25f * 0.5f * 0 + 3 * 0.5f * 0.25f * 0.5f + 0.125f;
    // Each term is a Bezier weight at t = 0.5 times a control value: x = 0.1875 + 0.375 + 0.125 =
    // 0.6875 and y = 0.1875 + 0.125 = 0.3125.
    float x = 3 * 0.25f * 0.5f * 0.5f + 3 * 0.5f * 0.25f * 1 + 0.125f;
    EXPECT_NEAR(x, 0.6875f, 1e-6);
    EXPECT_LT(p, 0.5f);
    // Asks for the percent at the x just computed, and the tolerance of 0.02 leaves room for an
    // approximated curve.
    EXPECT_NEAR(spCurveTimeline_getCurvePercent(t.get(), 0, x), y, 0.02f);
}

}  // namespace
}  // namespace spine::test
