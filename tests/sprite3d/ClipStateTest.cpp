/*
 * Plays clips on a sprite with a two-bone skeleton and checks pose, clock, state and callback
 * codes after hand-picked time steps. TestSprite is the owner that the clip state asks for its
 * node and skeleton, and the fixture holds one for each test. A typical test starts a clip, which
 * already writes one pose, then passes seconds to update and reads the hip's x through blendedX.
 * The clips slide x in a straight line, 0 to 10 unless given other ends, so x tells which moment
 * was sampled. getTime counts in fractions of the whole clip from the start of the range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/3d/Bundle3DData.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3DClipState.h"
#include "tests/sprite3d/SkeletonFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

using test::blendedX;
using test::boneRecord;
using test::records;
using test::slideClip;
using Keys = std::vector<Animation3DData::Key<Vec3>>;

// hip -> arm, both at the origin.
Skeleton3D* bodySkeleton() {
    Skeleton3D* skeleton = Skeleton3D::create(records(boneRecord("hip", {}, records(boneRecord("arm")))));
    // The reference from create belongs to the autorelease pool. This extra one belongs to the
    // caller: TestSprite gives it back in its destructor or in replaceSkeleton.
    skeleton->retain();
    return skeleton;
}

// A sprite as the clip state sees it: a named node, a skeleton it may replace, and a count of
// the updates that wrote poses.
struct TestSprite : Sprite3DClipOwner {
    TestSprite() : node(Node::create()), skeleton(bodySkeleton()), clips(*this) {
        // The skeleton arrives already retained by bodySkeleton; the node comes straight from
        // create and needs its own reference to outlive a cleared pool.
        node->retain();
        node->setName("hero");
    }
    ~TestSprite() {
        node->unscheduleUpdate();
        // Null after replaceSkeleton(nullptr).
        if (skeleton) skeleton->release();
        node->release();
    }
    Node& getClipNode() override { return *node; }
    // The answer can change between two updates, and can be null, because tests swap or remove the
    // skeleton during playback.
    Skeleton3D* getClipSkeleton() override { return skeleton; }
    void onClipPoseApplied() override { ++posesApplied; }

    // Takes over the caller's reference to next instead of adding one, so next must come retained,
    // as bodySkeleton returns it. Null leaves the sprite without a skeleton.
    void replaceSkeleton(Skeleton3D* next) {
        if (skeleton) skeleton->release();
        skeleton = next;
    }
    // Needs a skeleton that has a bone of this name; the reference is good only as long as that
    // bone lives.
    Bone3D& bone(const std::string& name) const { return *skeleton->getBoneByName(name); }

    Node* node;
    Skeleton3D* skeleton;
    int posesApplied = 0;
    // Declared last because members are initialised in declaration order: node and skeleton are
    // set by the time the clip state receives its owner.
    Sprite3DClipState clips;
};

// gtest builds a new fixture for each test, so speed, frame rate limit and callback set by one
// test do not reach the next.
class ClipStateTest : public test::RefPoolTest {
protected:
    void TearDown() override {
        // The sprite lets go of its node, skeleton and clips before the base fixture is torn down.
        // It also goes before codes_, which the recording callback writes to.
        sprite_.reset();
        RefPoolTest::TearDown();
    }
    Sprite3DClipState& clips() { return sprite_->clips; }
    // Collects the callback codes.
    void recordCodes() {
        clips().setAnimCallback([this](int code) { codes_.push_back(code); });
    }

    std::unique_ptr<TestSprite> sprite_ = std::make_unique<TestSprite>();
    std::vector<int> codes_;
};

// One way of playing a 2 s clip: start, length and dt are seconds, and a length of -1 runs to the
// clip's end.
struct RangeCase {
    const char* name;
    float speed, start, length, dt, expectedX;
};

// With speed 1, 0.5 s of a 2 s clip is a quarter, so x is 2.5; backwards it is counted from the
// end, 7.5. The range from 0.5 s to 1.5 s read after 0.25 s gives 0.75 / 2, so 3.75, or backwards
// 1.25 / 2, so 6.25. A range from 1.5 s with length 5 is cut to 0.5 s and shows 1.75 / 2, so 8.75.
TEST_F(ClipStateTest, SpeedRangeAndDirectionChooseTheSampledPose) {
    const RangeCase cases[] = {
        {"natural rate", 1, 0, -1, 0.5f, 2.5f},
        // The speed enters twice: a 2 s clip at speed 2 is half done after 0.25 s, whole after 0.5 s.
        {"speed squared", 2, 0, -1, 0.25f, 5},
        {"speed squared, whole clip", 2, 0, -1, 0.5f, 10},
        {"backwards", -1, 0, -1, 0.5f, 7.5f},
        {"range", 1, 0.5f, 1, 0.25f, 3.75f},
        {"range backwards", -1, 0.5f, 1, 0.25f, 6.25f},
        {"range cut at the clip's end", 1, 1.5f, 5, 0.25f, 8.75f},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the clip starts, since the restart's own pose already depends on the
        // direction.
        clips().setAnimSpeed(c.speed);
        ASSERT_TRUE(clips().playAnimRange(slideClip(2), c.start, c.length, false, 0, 0));
        blendedX(sprite_->bone("hip"));  // the pose of the restart
        clips().update(c.dt);
        EXPECT_NEAR(blendedX(sprite_->bone("hip")), c.expectedX, 1e-4f);
        EXPECT_FLOAT_EQ(clips().getAnimSpeed(), c.speed);
    }
}

TEST_F(ClipStateTest, AClipWithoutLoopShowsItsLastPoseThenEndsOnTheNextUpdate) {
    recordCodes();
    Animation3D* clip = slideClip(2);
    ASSERT_TRUE(clips().playAnim(clip, false, 0));
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kPlaying);
    EXPECT_EQ(clips().getBoneBindingCount(), 1u);
    Bone3D& hip = sprite_->bone("hip");
    EXPECT_NEAR(blendedX(hip), 0, 1e-5f);  // the restart's own update

    clips().update(1);
    EXPECT_NEAR(blendedX(hip), 5, 1e-5f);
    clips().update(1);  // time reaches the end: still the pose
    EXPECT_NEAR(blendedX(hip), 10, 1e-5f);
    EXPECT_TRUE(codes_.empty());
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kPlaying);

    // The previous step left the time at the end with its pose shown. This one finds nothing more
    // to play, so it reports the end and drops the clip and its bindings.
    clips().update(1);
    EXPECT_EQ(codes_, std::vector<int>{Sprite3DClipState::kEndCode});
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kEnded);
    EXPECT_TRUE(clips().getClips().empty());
    EXPECT_EQ(clips().getBoneBindingCount(), 0u);
    EXPECT_EQ(hip.getBlendStates().size(), 0);
    // The end pose is kept for a later cross-fade.
    ASSERT_EQ(clips().getSnapshot().size(), 1u);
    EXPECT_NEAR(clips().getSnapshot().begin()->second.translate.x, 10, 1e-5f);
    // The reference that remains is the autorelease pool's.
    EXPECT_EQ(clip->getReferenceCount(), 1);  // the clip state let it go

    // Later updates neither report the end again nor lose the end pose.
    for (int i = 0; i < 3; ++i) clips().update(1);
    EXPECT_EQ(codes_, std::vector<int>{Sprite3DClipState::kEndCode});
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kEnded);
    ASSERT_EQ(clips().getSnapshot().size(), 1u);
    EXPECT_NEAR(clips().getSnapshot().begin()->second.translate.x, 10, 1e-5f);
}

TEST_F(ClipStateTest, ALoopWrapsOncePerPassAndKeepsTheRemainder) {
    recordCodes();
    ASSERT_TRUE(clips().playAnim(slideClip(2), true, 0));
    Bone3D& hip = sprite_->bone("hip");
    // Quarter steps: the update that reaches the end still shows the last pose, the next wraps.
    const float expected[] = {2.5f, 5, 7.5f, 10, 2.5f, 5, 7.5f, 10, 2.5f};
    // All codes collected so far, after each step. The fourth step reaches 1.0 without a report;
    // the fifth would be at 1.25, so it reports one wrap and goes on from 0.25, which is x 2.5.
    const std::vector<std::vector<int>> codes = {{}, {}, {}, {}, {1}, {1}, {1}, {1}, {1, 1}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        clips().update(0.5f);
        EXPECT_NEAR(blendedX(hip), expected[i], 1e-4f);
        EXPECT_EQ(codes_, codes[std::size_t(i)]);
    }
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kPlaying);

    // A first start inside a looping range moves the first pass on.
    ASSERT_TRUE(clips().playAnimRange(slideClip(2), 0, 2, true, 0, 0.5f));
    EXPECT_NEAR(clips().getTime(), 0.25f, 1e-6f);
    EXPECT_NEAR(blendedX(hip), 2.5f, 1e-5f);
}

TEST_F(ClipStateTest, ANewClipWithATransitionCrossFadesTheOldPoseOut) {
    ASSERT_TRUE(clips().playAnim(slideClip(2), true, 0));
    clips().update(1);
    Bone3D& hip = sprite_->bone("hip");
    EXPECT_NEAR(blendedX(hip), 5, 1e-5f);

    // Both keys of the new clip are at 20, so x depends on the fade weight alone and not on the
    // clip's time.
    ASSERT_TRUE(clips().playAnim(slideClip(2, {"hip"}, 20, 20), true, 0.4f));
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kFading);
    ASSERT_EQ(clips().getSnapshot().size(), 1u);
    EXPECT_NEAR(blendedX(hip), 5, 1e-5f);  // weight 0: only the old pose

    // 0.1 s of a 0.4 s fade gives the new clip weight 0.25. The old pose comes first as an
    // override with 0.75 and the new one is added after it: 5 * 0.75 + 20 * 0.25 = 8.75.
    clips().update(0.1f);
    EXPECT_NEAR(clips().getBlendWeight(), 0.25f, 1e-6f);
    const BlendStateArray& states = hip.getBlendStates();
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0].tag, clips().getSnapshotTag());
    EXPECT_TRUE(states[0].isOverride);
    EXPECT_NEAR(states[0].weight, 0.75f, 1e-6f);
    EXPECT_EQ(states[1].tag, sprite_->node);
    EXPECT_FALSE(states[1].isOverride);
    EXPECT_NEAR(states[1].weight, 0.25f, 1e-6f);
    EXPECT_NEAR(blendedX(hip), 5 + (20 - 5) * 0.25f, 1e-4f);

    // The fade has now had its full 0.4 s, so the old pose is no longer needed and the snapshot is
    // emptied.
    clips().update(0.3f);
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kPlaying);
    EXPECT_FLOAT_EQ(clips().getBlendWeight(), 1);
    EXPECT_TRUE(clips().getSnapshot().empty());
    EXPECT_NEAR(blendedX(hip), 20, 1e-5f);

    // After an ended clip, the kept end pose fades out.
    ASSERT_TRUE(clips().playAnim(slideClip(1, {"hip"}, 0, 0), false, 0));
    // The first step reaches the end and the second ends the clip; the other two show that the
    // idle updates leave the kept pose alone.
    for (int i = 0; i < 4; ++i) clips().update(1);
    ASSERT_EQ(clips().getState(), Sprite3DClipState::kEnded);
    ASSERT_TRUE(clips().playAnim(slideClip(2, {"hip"}, 8, 8), true, 0.5f));
    // Half of the 0.5 s fade: 0 * 0.5 from the kept end pose plus 8 * 0.5 from the new clip.
    clips().update(0.25f);
    EXPECT_NEAR(blendedX(hip), 4, 1e-4f);
}

TEST_F(ClipStateTest, TheFrameRateLimitEvaluatesWhenTheCollectedTimeReachesTheInterval) {
    ASSERT_TRUE(clips().playAnim(slideClip(10), true, 0));
    // Returns the numbers, counted from 1, of the updates that wrote a pose. Steps of 1/32 s and
    // the interval of 1/8 s are exact in binary, so the fourth step meets the interval without a
    // rounding error.
    const auto evaluatedUpdates = [&](int updates) {
        std::vector<int> evaluated;
        for (int i = 1; i <= updates; ++i) {
            const int before = sprite_->posesApplied;
            clips().update(1.0f / 32);
            if (sprite_->posesApplied != before) evaluated.push_back(i);
        }
        return evaluated;
    };
    clips().setAnimFps(8);
    EXPECT_EQ(evaluatedUpdates(12), (std::vector<int>{4, 8, 12}));
    // The skipped updates lose no time: after 12 steps the pose stands at the full 0.375 s of the
    // 10 s clip.
    EXPECT_NEAR(blendedX(sprite_->bone("hip")), 10 * (12.0f / 32 / 10), 1e-5f);
    // Zero and negative rates switch the limit off, and each update evaluates again.
    for (const int fps : {0, -3}) {
        clips().setAnimFps(fps);
        EXPECT_EQ(evaluatedUpdates(3), (std::vector<int>{1, 2, 3})) << fps;
    }
}

struct QualityCase {
    int quality;
    EvaluateType translate, rotate;
    float expectedX;  // at 0.4 of a 0 -> 10 slide
};

// Quality picks how curves are read between keys. At 0.4 of the slide the nearest key is the
// first, so x is 0, while the interpolating qualities give 4.
TEST_F(ClipStateTest, QualityChoosesTheEvaluationsAndZeroStopsTheBonesButNotTheClock) {
    const QualityCase cases[] = {
        {1, EvaluateType::Nearest, EvaluateType::Nearest, 0},
        {2, EvaluateType::Linear, EvaluateType::QuatSlerp, 4},
        {3, EvaluateType::LinearOrNearest, EvaluateType::LinearOrNearest, 4},
        {7, EvaluateType::LinearOrNearest, EvaluateType::LinearOrNearest, 4},  // kept from 3
    };
    Bone3D& hip = sprite_->bone("hip");
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(c.quality);
        ASSERT_TRUE(clips().playAnim(slideClip(1), true, 0));
        EXPECT_EQ(clips().getQuality(), 2);  // a restart takes the configured quality
        // The restart has just gone back to quality 2, so 3 is set first; otherwise there would be
        // none of its evaluations for 7 to keep.
        if (c.quality == 7) clips().setAnimQuality(3);
        clips().setAnimQuality(c.quality);
        EXPECT_EQ(clips().getQuality(), c.quality);
        EXPECT_EQ(clips().getTranslateEvaluate(), c.translate);
        EXPECT_EQ(clips().getScaleEvaluate(), c.translate);
        EXPECT_EQ(clips().getRotateEvaluate(), c.rotate);
        blendedX(hip);
        clips().update(0.4f);
        EXPECT_NEAR(blendedX(hip), c.expectedX, 1e-5f);
    }

    recordCodes();
    ASSERT_TRUE(clips().playAnim(slideClip(1), true, 0));
    clips().setAnimQuality(0);
    // The restart has put its pose on the hip at the configured quality. The bone is blended once
    // here, so that the size check after the loop counts only what the updates add.
    blendedX(hip);
    for (int i = 0; i < 3; ++i) clips().update(0.6f);
    EXPECT_EQ(hip.getBlendStates().size(), 0);
    EXPECT_NEAR(clips().getTime(), 0.8f, 1e-5f);  // 0.6, 1.2 (past the end), 1.8 -> 0.8
    EXPECT_EQ(codes_, std::vector<int>{Sprite3DClipState::kLoopCode});
}

// Zero, negative and NaN durations cannot be divided by, so the time has to stay at 0 and the
// first key, x 3, is the pose.
TEST_F(ClipStateTest, AClipWithoutDurationPlaysAsOnePose) {
    recordCodes();
    Bone3D& hip = sprite_->bone("hip");
    for (const float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        codes_.clear();
        // Without loop: the pose is shown by the restart, which also ends the clip.
        ASSERT_TRUE(clips().playAnim(slideClip(duration, {"hip"}, 3, 9), false, 0));
        EXPECT_NEAR(blendedX(hip), 3, 1e-5f);
        EXPECT_EQ(codes_, std::vector<int>{Sprite3DClipState::kEndCode});
        EXPECT_EQ(clips().getState(), Sprite3DClipState::kEnded);

        // With loop: the pose holds, time stays finite and no wrap is reported.
        codes_.clear();
        ASSERT_TRUE(clips().playAnim(slideClip(duration, {"hip"}, 3, 9), true, 0));
        for (int i = 0; i < 4; ++i) {
            clips().update(0.5f);
            EXPECT_NEAR(blendedX(hip), 3, 1e-5f);
        }
        // A jump to 1 s has no place in a clip without length and leaves the time at 0.
        clips().goToAnimTime(1);
        EXPECT_EQ(clips().getTime(), 0);
        EXPECT_EQ(clips().getCurAnimTime(), 0);
        EXPECT_EQ(clips().getAnimOriginalInterval(), 0);
        EXPECT_TRUE(codes_.empty());
        EXPECT_EQ(clips().getState(), Sprite3DClipState::kPlaying);
    }
}

TEST_F(ClipStateTest, FramesBecomeSecondsAndABadFrameRateIsRefused) {
    Bone3D& hip = sprite_->bone("hip");
    // From frame 10 at 30 per second to the end of a 2 s clip.
    ASSERT_TRUE(clips().playAnimWithFrames(slideClip(2), 10, -1, 30, false, 0, 0));
    EXPECT_NEAR(clips().getStartFraction(), 1.0f / 6, 1e-6f);
    EXPECT_NEAR(clips().getRangeFraction(), 5.0f / 6, 1e-6f);
    EXPECT_NEAR(blendedX(hip), 10.0f / 6, 1e-4f);

    // Frames 10 to 40 looping, first pass from frame 25.
    ASSERT_TRUE(clips().playAnimWithFrames(slideClip(2), 10, 40, 30, true, 0, 25));
    EXPECT_NEAR(clips().getRangeFraction(), 0.5f, 1e-6f);
    EXPECT_NEAR(clips().getTime(), 0.25f, 1e-6f);
    EXPECT_NEAR(blendedX(hip), 10 * (1.0f / 6 + 0.25f), 1e-4f);

    // The refused calls below must not disturb this clip, its time or its loop flag, so the rate
    // has to be checked before the running clip is dropped.
    Animation3D* playing = clips().getClips().front();
    for (const float fps : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(), INFINITY}) {
        SCOPED_TRACE(fps);
        testing::CapturedErrors errors;
        EXPECT_FALSE(clips().playAnimWithFrames(slideClip(2), 10, -1, fps, false, 0, 0));
        EXPECT_EQ(errors.count("frame rate"), 1) << errors.joined();
        ASSERT_EQ(clips().getClips().size(), 1u);
        EXPECT_EQ(clips().getClips().front(), playing);
        EXPECT_NEAR(clips().getTime(), 0.25f, 1e-6f);
        EXPECT_TRUE(clips().isLoop());
    }
}

// At speed 2 a jump to 1 s lands 2 s into the 4 s clip, so the time is 0.5 and x is 5. Here the
// speed counts once, not squared as in update.
TEST_F(ClipStateTest, GoToAnimTimeTakesFrameSecondsAndEndsACrossFade) {
    Bone3D& hip = sprite_->bone("hip");
    clips().goToAnimTime(1);  // idle: nothing
    EXPECT_EQ(clips().getTime(), 0);

    clips().setAnimSpeed(2);
    ASSERT_TRUE(clips().playAnim(slideClip(4), true, 0));
    blendedX(hip);
    clips().goToAnimTime(1);
    EXPECT_FLOAT_EQ(clips().getTime(), 0.5f);
    EXPECT_FLOAT_EQ(clips().getCurAnimTime(), 2);
    EXPECT_NEAR(blendedX(hip), 5, 1e-5f);  // applied at once

    ASSERT_TRUE(clips().playAnim(slideClip(4, {"hip"}, 20, 20), true, 1));
    ASSERT_EQ(clips().getState(), Sprite3DClipState::kFading);
    // Jumping drops the old pose at once, although the 1 s fade has had no update yet.
    clips().goToAnimTime(0);
    EXPECT_EQ(clips().getState(), Sprite3DClipState::kPlaying);
    EXPECT_FLOAT_EQ(clips().getBlendWeight(), 1);
    EXPECT_TRUE(clips().getSnapshot().empty());
    // Takes up what the restart and the first jump left on the hip, so that the checked x comes
    // from the second jump.
    blendedX(hip);
    clips().goToAnimTime(0);
    EXPECT_NEAR(blendedX(hip), 20, 1e-5f);
}

TEST_F(ClipStateTest, AReplacedSkeletonIsReboundBeforeItsBonesAreUsed) {
    ASSERT_TRUE(clips().playAnim(slideClip(2, {"hip", "arm"}), true, 0));
    clips().update(0.5f);
    ASSERT_TRUE(clips().playAnim(slideClip(2, {"hip", "arm"}, 20, 20), true, 1));  // fading out x 2.5
    Skeleton3D* old = sprite_->skeleton;
    // The weak reference is an object of its own; retained, it can still be asked after the
    // skeleton has died.
    WeakRef* oldAlive = old->getWeakRef();
    oldAlive->retain();
    Bone3D& oldHip = sprite_->bone("hip");
    blendedX(oldHip);

    // A reload during playback: the old skeleton goes, one built alike takes its place.
    sprite_->replaceSkeleton(bodySkeleton());
    // Drops the pool's reference to the old skeleton. With the sprite's gone too, the clip state
    // is the last known holder, and its next update has to let go.
    pool_.clear();
    clips().update(0.5f);
    EXPECT_EQ(oldAlive->getTarget(), nullptr);  // the clip state let the old one go
    oldAlive->release();
    for (const char* name : {"hip", "arm"}) {
        SCOPED_TRACE(name);
        Bone3D& bone = sprite_->bone(name);
        EXPECT_EQ(bone.getBlendStates().size(), 2);  // the snapshot moved over by bone name
        EXPECT_NEAR(blendedX(bone), 2.5f + (20 - 2.5f) * 0.5f, 1e-4f);
    }

    // No skeleton at all: nothing is driven, and a later one is bound again.
    sprite_->replaceSkeleton(nullptr);
    clips().update(0.1f);
    sprite_->replaceSkeleton(bodySkeleton());
    clips().update(0.6f);
    EXPECT_EQ(clips().getBoneBindingCount(), 2u);
    EXPECT_NEAR(blendedX(sprite_->bone("arm")), 20, 1e-5f);
}

TEST_F(ClipStateTest, BonesAddedOrRemovedBySkinsAreBoundOrForgotten) {
    ASSERT_TRUE(clips().playAnim(slideClip(2, {"hip", "tail"}), true, 0));
    EXPECT_EQ(clips().getBoneBindingCount(), 1u);  // no tail yet

    // The bones are added under tag 1, by which they are removed again below. The update that
    // follows notices the new bone and binds it to the curve that had no target.
    sprite_->skeleton->addBones(records(boneRecord("tail")), 1);
    clips().update(1);
    EXPECT_EQ(clips().getBoneBindingCount(), 2u);
    Bone3D* tail = &sprite_->bone("tail");
    EXPECT_NEAR(blendedX(*tail), 5, 1e-5f);

    // The skin goes, its bones leave the bindings through the removal's callback.
    tail->retain();
    pool_.clear();
    sprite_->skeleton->removeBonesByTag(1, [&](Bone3D* bone) { clips().forgetBone(bone); });
    EXPECT_EQ(clips().getBoneBindingCount(), 1u);
    EXPECT_EQ(tail->getReferenceCount(), 1);  // only this test holds it
    tail->release();
    clips().update(0.5f);
    EXPECT_NEAR(blendedX(sprite_->bone("hip")), 7.5f, 1e-5f);

    // Without the callback the changed bone set still rebinds before any bone is driven.
    sprite_->skeleton->addBones(records(boneRecord("tail")), 2);
    // This update binds the new tail, so the bindings hold a bone that is about to be removed
    // without notice.
    clips().update(0.1f);
    ASSERT_EQ(clips().getBoneBindingCount(), 2u);
    sprite_->skeleton->removeBonesByTag(2);
    clips().update(0.1f);
    EXPECT_EQ(clips().getBoneBindingCount(), 1u);
}

// Curve names are looked up among the bones first and then among the nodes, starting with the
// sprite's own. hero is that node, lamp sits two levels down, and ghost matches nothing, which
// leaves two node bindings.
TEST_F(ClipStateTest, CurvesWithoutABoneDriveTheSpriteOrANamedNodeBelowIt) {
    Node* lamp = Node::create();
    lamp->setName("lamp");
    Node* holder = Node::create();
    holder->addChild(lamp);
    sprite_->node->addChild(holder);
    Animation3DData data;
    data.totalTime = 1;
    data.translationKeys["hero"] = Keys{{0, {0, 0, 0}}, {1, {4, 8, 12}}};
    data.scaleKeys["lamp"] = Keys{{0, {1, 1, 1}}, {1, {3, 5, 7}}};
    data.rotationKeys["lamp"] = {{0, {0, 0, 0, 1}}, {1, {0, 0, 0, 1}}};
    data.translationKeys["ghost"] = Keys{{0, {1, 1, 1}}};
    Animation3D* clip = Animation3D::createEmpty();
    ASSERT_TRUE(clip->init(data));

    ASSERT_TRUE(clips().playAnim(clip, true, 0));
    EXPECT_EQ(clips().getNodeBindingCount(), 2u);
    // Halfway, the position is (2, 4, 6), and the lamp's scales between 1 and 3, 5 and 7 are 2, 3
    // and 4.
    clips().update(0.5f);
    const Vec3 position = sprite_->node->getPosition3D();
    EXPECT_NEAR(position.x, 2, 1e-5f);
    EXPECT_NEAR(position.y, 4, 1e-5f);
    EXPECT_NEAR(position.z, 6, 1e-5f);
    EXPECT_NEAR(lamp->getScaleX(), 2, 1e-5f);
    EXPECT_NEAR(lamp->getScaleY(), 3, 1e-5f);
    EXPECT_NEAR(lamp->getScaleZ(), 4, 1e-5f);

    // A node that leaves and dies is skipped.
    holder->removeFromParent();
    // Clearing the pool drops the last references to holder and lamp, and purging the queue
    // carries out deletions that were put off. The playing clip survives, since the clip state
    // holds it.
    pool_.clear();
    getDeleteQueue().purge();
    clips().update(0.25f);
    EXPECT_NEAR(sprite_->node->getPosition3D().x, 3, 1e-5f);

    // Without a skeleton nothing binds, not even nodes: the clips stay, nothing is driven.
    sprite_->replaceSkeleton(nullptr);
    // The hero curve would find its node, yet the call returns false because binding needs a
    // skeleton first.
    EXPECT_FALSE(clips().playAnim(slideClip(1, {"hero"}), true, 0));
    EXPECT_EQ(clips().getClips().size(), 1u);
    EXPECT_EQ(clips().getNodeBindingCount(), 0u);
}

TEST_F(ClipStateTest, ACallbackMayReplaceOrDestroyTheClipState) {
    // Another clip from the end callback.
    Animation3D* next = slideClip(2, {"hip"}, 30, 30);
    clips().setAnimCallback([&](int code) {
        codes_.push_back(code);
        clips().playAnim(next, true, 0);
    });
    ASSERT_TRUE(clips().playAnim(slideClip(1), false, 0));
    clips().update(1);
    // The end is reported by the second step. The callback starts the next clip from inside this
    // update, which must not then clear away what was just started.
    clips().update(1);
    EXPECT_EQ(codes_, std::vector<int>{Sprite3DClipState::kEndCode});
    EXPECT_EQ(clips().getClips().front(), next);
    EXPECT_NEAR(blendedX(sprite_->bone("hip")), 30, 1e-5f);

    // The sprite dropped from a loop callback: the update stops touching it.
    auto owner = std::make_unique<TestSprite>();
    owner->clips.setAnimCallback([&](int code) {
        codes_.push_back(code);
        owner.reset();
    });
    ASSERT_TRUE(owner->clips.playAnim(slideClip(1), true, 0));
    // Taken while owner still points to the sprite; the callback empties owner during the second
    // update, and from then on this reference must not be used.
    Sprite3DClipState& doomed = owner->clips;
    doomed.update(1);
    doomed.update(1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(codes_, (std::vector<int>{Sprite3DClipState::kEndCode, Sprite3DClipState::kLoopCode}));
}

TEST_F(ClipStateTest, AFollowerTakesOverWhatItsTemplatePlays) {
    TestSprite follower;
    Animation3D* clip = slideClip(2);
    ASSERT_TRUE(clips().playAnim(clip, true, 0));
    clips().update(0.6f);

    // 0.6 s of 2 s is 0.3. The follower takes over clips and time and shows the pose, x 3, without
    // an update of its own.
    follower.clips.syncAnimationFrom(&clips(), false, -1, 1);
    EXPECT_EQ(follower.clips.getClips(), clips().getClips());
    EXPECT_NEAR(follower.clips.getTime(), 0.3f, 1e-6f);
    EXPECT_NEAR(blendedX(follower.bone("hip")), 3, 1e-5f);

    // The same clips: only a forced sync copies the time again.
    clips().update(0.4f);
    follower.clips.syncAnimationFrom(&clips(), false, -1, 1);
    EXPECT_NEAR(follower.clips.getTime(), 0.3f, 1e-6f);
    follower.clips.syncAnimationFrom(&clips(), true, -1, 2);
    EXPECT_NEAR(follower.clips.getTime(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(follower.clips.getAnimSpeed(), 2);

    // A start time plays the template's clips from there to the end, looping.
    follower.clips.syncAnimationFrom(&clips(), false, 0.5f, 1);
    EXPECT_NEAR(follower.clips.getStartFraction(), 0.25f, 1e-6f);
    EXPECT_NEAR(follower.clips.getRangeFraction(), 0.75f, 1e-6f);
    EXPECT_TRUE(follower.clips.isLoop());

    // No speed and no start time: the follower stops.
    follower.clips.syncAnimationFrom(&clips(), false, -1, 0);
    EXPECT_EQ(follower.clips.getState(), Sprite3DClipState::kIdle);
    EXPECT_TRUE(follower.clips.getClips().empty());
    // Synced to itself, a sprite keeps its clips.
    clips().syncAnimationFrom(&clips(), false, 0.5f, 1);
    ASSERT_EQ(clips().getClips().size(), 1u);
    EXPECT_EQ(clips().getClips().front(), clip);
    // Without a template, a speed alone gives nothing to play, whereas a start time of 0 or more
    // asks for a clip state even at speed 0.
    EXPECT_FALSE(Sprite3DClipState::wantsStateForSync(nullptr, -1, 1));
    EXPECT_TRUE(Sprite3DClipState::wantsStateForSync(nullptr, 0, 0));
}

TEST_F(ClipStateTest, BlendShapeCurvesAreCollectedForTheNamedMeshes) {
    Animation3DData data;
    data.totalTime = 1;
    data.blendShapeKeys["face"][2] = {{0, 0}, {1, 100}};
    data.blendShapeKeys["body"][0] = {{0, 50}};
    Animation3D* clip = Animation3D::createEmpty();
    ASSERT_TRUE(clip->init(data));
    Sprite3DClipState::BlendShapeCurveSets out;
    // The result holds only names that were asked for and have curves: hat has none in the clip,
    // and body was not asked for.
    Sprite3DClipState::collectBlendShapeCurves(*clip, {"face", "hat"}, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out.count("face"), 1u);
    // The entry points at the clip's own curves and is no copy, so it must not be used after the
    // clip is gone.
    EXPECT_EQ(out["face"], clip->getBlendShapeCurves().find("face"));
    EXPECT_EQ(out["face"]->count(2), 1u);
}

}  // namespace
}  // namespace engine
