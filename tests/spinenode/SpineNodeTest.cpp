// The plain Spine node's stepping, tracks and prepared entries, without scripts.
#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineAnimationManager.h"
#include "tests/platform/TempFolder.h"
#include "tests/spinenode/SpineNodeFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

using spine::SpineAnimation;
using spine::SpineAnimationManager;
using spine::SpineTrackEntry;

// "walk" turns the arm from 0 to 90 degrees in 2 seconds, and that length is what the queueing
// test counts on. "idle" is empty and has no length.
constexpr const char* kWalk = R"("idle":{},"walk":{"bones":{"arm":{"rotate":[{"time":0,"angle":0},{"time":2,"angle":90}]}}})";

// Fixture with one loaded node that is kept out of the scene, so time passes for it just through
// the update calls a test makes.
class SpineNode : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        SkeletonShape shape;
        shape.animations = kWalk;
        SpineFiles files(folder_.path(), shape);
        node_ = SpineAnimationManager::getInstance()->createWithFile(files.json(), files.atlas(), 1, false);
        ASSERT_NE(node_, nullptr);
        // The node comes autoreleased and no parent holds it, so the fixture keeps its own
        // reference until TearDown.
        node_->retain();
        ASSERT_NE(node_->getSkeleton(), nullptr);
    }
    void TearDown() override {
        // The stepping test changes this scale on the director's scheduler. It is put back here so
        // that an assertion that ends a test early cannot leave it changed.
        director()->getScheduler()->setTimeScale(1);
        if (node_) node_->release();
        SpineAnimationManager::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    float skeletonTime() const { return node_->getSkeleton()->time; }

    platform::test::TempFolder folder_;
    // Stays null when SetUp stops before the load, which is why TearDown tests it.
    SpineAnimation* node_ = nullptr;
};

TEST_F(SpineNode, AdvancesInWholeStepsOfItsFrameRate) {
    struct Case {
        const char* what;
        // A negative value stands for an explicit setFPS(0), after which the rate itself is
        // checked as well.
        float fps;            // 0: the default
        float schedulerScale;
        bool forward;
        float dt;
        int updates;
        float expected;
    };
    // The default step is 0.033333 s. One update of 1/60 s (0.016667) falls short and two reach
    // it, while 0.1 s holds three. At half scheduler speed the step is 0.0166665 s, which two
    // updates of 1/120 s fill. At 20 frames per second the step is 0.05 s, and the single 0.1 s
    // update is expected to advance one step.
    const Case cases[] = {
        {"one 1/60 frame is no step", 0, 1, true, 1 / 60.0f, 1, 0},
        {"two 1/60 frames are one step", 0, 1, true, 1 / 60.0f, 2, 0.033333f},
        {"a 0.1 s frame is three steps", 0, 1, true, 0.1f, 1, 3 * 0.033333f},
        {"half speed shrinks the step to the scaled interval", 0, 0.5f, true, 1 / 120.0f, 2, 0.0166665f},
        {"but not below the frame time", 0, 0.5f, true, 0.025f, 2, 0.025f},
        {"backwards", 0, 1, false, 0.1f, 1, -3 * 0.033333f},
        {"20 frames per second", 20, 1, true, 0.1f, 1, 0.05f},
        {"SetFPS(0) is 30 again", -1, 1, true, 1 / 60.0f, 2, 0.033333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the same data again puts the skeleton time back to 0, so no case starts from the
        // time of the one before.
        node_->setSpineData(node_->getSpineData());  // a fresh skeleton and state
        node_->setFPS(c.fps < 0 ? 0 : c.fps);
        if (c.fps < 0) { EXPECT_NEAR(node_->getFPS(), 30, 0.01); }
        node_->setForward(c.forward);
        director()->getScheduler()->setTimeScale(c.schedulerScale);
        node_->setAnimation(0, "walk", true);
        for (int i = 0; i < c.updates; ++i) node_->update(c.dt);
        EXPECT_NEAR(skeletonTime(), c.expected, 2e-6);
        node_->setFPS(30);
    }
}

TEST_F(SpineNode, ForceUpdateFollowsTheFrameTime) {
    node_->setForceUpdate(true);
    node_->setAnimation(0, "walk", true);
    node_->update(0.01f);
    // 0.01 s is less than a 0.033333 s step, so without the forced update the time would still be
    // 0. The track has to move by the same amount as the skeleton.
    EXPECT_FLOAT_EQ(skeletonTime(), 0.01f);
    EXPECT_FLOAT_EQ(node_->getState()->tracks[0]->trackTime, 0.01f);
}

TEST_F(SpineNode, AnUnknownAnimationGivesNoEntryAndKeepsTheTrack) {
    SpineTrackEntry* walk = node_->setAnimation(0, "walk", true);
    ASSERT_NE(walk, nullptr);
    CapturedErrors errors;
    EXPECT_EQ(node_->setAnimation(0, "nope", true), nullptr);
    EXPECT_TRUE(errors.contains(
        "red.json, SetAnimation: found an unknown animation 'nope', expected an animation of the skeleton (idle, walk)"));
    // The failed call must not clear or replace what was playing: the track still holds the very
    // entry that "walk" was given.
    EXPECT_EQ(node_->getState()->tracks[0], walk->getEntry());
}

TEST_F(SpineNode, PreparedEntriesAreSetQueuedWithTheDelayRuleAndReused) {
    SpineTrackEntry* prepared = node_->createSpineTrackEntry("idle");
    ASSERT_NE(prepared, nullptr);
    prepared->retain();
    // Creating an entry does not put it on a track; that takes addSpineTrackEntry or
    // setSpineTrackEntry.
    EXPECT_EQ(node_->trackChain(0).size(), 0u);
    node_->setAnimation(0, "walk", true);
    // Makes the updates below count exactly, so that "walk" stands at 0.5 s when the entry is
    // queued and not at a multiple of the step.
    node_->setForceUpdate(true);
    node_->update(0.5f);
    node_->addSpineTrackEntry(0, prepared);
    const auto chain = node_->trackChain(0);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1], prepared->getEntry());
    // Queued behind 0.5 s of a 2 s loop: it starts at the loop's end.
    EXPECT_FLOAT_EQ(prepared->getDelay(), 2.0f);

    // 0.5 + 1.6 is 2.1 s, past the delay of 2.0, so after one more short update the prepared entry
    // must be the current one.
    node_->update(1.6f);
    node_->update(0.01f);
    EXPECT_EQ(node_->trackChain(0).front(), prepared->getEntry());
    // Reused once the track let it go: current on another track, from its start.
    node_->clearTrack(0);
    node_->setSpineTrackEntry(1, prepared);
    EXPECT_EQ(node_->trackChain(1).front(), prepared->getEntry());
    EXPECT_EQ(prepared->getTrackIndex(), 1);
    // The entry has already played on track 0, so a time of 0 shows that setting it again rewinds
    // it.
    EXPECT_FLOAT_EQ(prepared->getTime(), 0);
    prepared->release();
}

TEST_F(SpineNode, ClearTakesAnEntryOffItsTrackAndEmptiesTheWrapper) {
    SpineTrackEntry* walk = node_->setAnimation(0, "walk", true);
    // The delay of 5 s keeps this entry waiting behind "walk", so the test covers both a queued
    // and a current entry.
    SpineTrackEntry* queued = node_->addAnimation(0, "idle", true, 5);
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(queued, nullptr);
    walk->retain();
    queued->retain();
    // Clearing the queued entry takes it alone out of the chain; "walk" goes on as the current
    // one.
    queued->clear();
    EXPECT_EQ(node_->trackChain(0).size(), 1u);
    walk->clear();
    EXPECT_EQ(node_->getState()->tracks[0], nullptr);
    // Stepping with the track empty must not touch the cleared entries.
    node_->update(0.1f);
    for (SpineTrackEntry* cleared : {walk, queued}) {
        // The wrappers outlive their entries. With none behind them the getters answer with
        // defaults (alpha 1, track 0, time 0) and setTime has no effect.
        EXPECT_EQ(cleared->getEntry(), nullptr);
        EXPECT_FLOAT_EQ(cleared->getAlpha(), 1);
        EXPECT_EQ(cleared->getTrackIndex(), 0);
        cleared->setTime(3);
        EXPECT_FLOAT_EQ(cleared->getTime(), 0);
        cleared->release();
    }
}

TEST_F(SpineNode, NewDataLetsTheEntriesOfTheOldStateGo) {
    SpineTrackEntry* walk = node_->setAnimation(0, "walk", true);
    walk->retain();
    runFrame();  // the creation's autorelease is drained
    // Counted after the pool has drained, so the difference below comes from the old state's
    // reference alone.
    const int held = walk->getReferenceCount();
    // The data is the same, but the node still builds a new state, and the tracks of the old one
    // must be gone.
    node_->setSpineData(node_->getSpineData());
    runFrame();  // let go for good once the frame's pool drains
    EXPECT_EQ(walk->getReferenceCount(), held - 1);
    EXPECT_EQ(node_->trackChain(0).size(), 0u);
    walk->release();
}

TEST_F(SpineNode, EntryFloatSettersIgnoreChangesWithinTheFloatEpsilon) {
    SpineTrackEntry* walk = node_->setAnimation(0, "walk", false);
    walk->setEndTime(3.5f);
    EXPECT_FLOAT_EQ(walk->getEndTime(), 3.5f);
    walk->setAlpha(0.5f);
    walk->setAlpha(0.5f + 1e-8f);
    EXPECT_EQ(walk->getAlpha(), 0.5f);
    walk->setLoop(true);
    EXPECT_TRUE(walk->getLoop());
}

}  // namespace
}  // namespace engine::testing
