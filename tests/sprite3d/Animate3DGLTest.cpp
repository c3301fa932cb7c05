// The clip action on 3D sprites: ranges and speed, blending by weight, the root-bone filter,
// clones, quality, blend-shape weights, node curves, rebinding after the bones change.
#include <array>
#include <cmath>
#include <memory>

#include "engine/2d/ActionManager.h"
#include "engine/3d/Bone3D.h"
#include "engine/base/Configuration.h"
#include "sprite3d/Animate3D.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Skeleton3D.h"
#include "tests/sprite3d/SkeletonFixtures.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {
namespace {

// hip -> arm -> hand, hip -> leg; the mesh is skinned to hip.
const std::string kBody = nodeJsonList(
    {R"({"id": "body", "parts": [{"meshpartid": "a", "materialid": "m", "bones": [{"node": "hip", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}]})",
     R"({"id": "hip", "skeleton": true, "children": [{"id": "arm", "children": [{"id": "hand"}]}, {"id": "leg"}]})"});

using test::blendedX;
using test::slideClip;

// Each test writes the model anew and shows one sprite of it. Most tests start an action by hand
// and step it with explicit deltas, so the expected poses follow from the numbers in the test and
// not from frame timing.
class Animate3DTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        path_ = writeModel("animate_body.c3t", {kBody, materialJson(""), {"a"}, true});
        sprite_ = show(load(path_));
        ASSERT_NE(sprite_, nullptr);
        ASSERT_NE(sprite_->getSkeleton(), nullptr);
    }
    void TearDown() override {
        // The quality lives in the Configuration singleton and outlasts a test. The quality test
        // sets it to 0 and then 1, so without this line the tests after it would run with
        // nearest-key sampling.
        Configuration::getInstance()->setAnimate3DQuality(2);
        Sprite3DTest::TearDown();
    }
    // Looks the bone up on every call, so it stays right after a reload has replaced the skeleton.
    // The name must exist, since the result is dereferenced unchecked.
    Bone3D& bone(const std::string& name) const { return *sprite_->getSkeleton()->getBoneByName(name); }
    // Started on the sprite as the action manager starts it.
    Animate3D* started(Animate3D* action) {
        // Starting already binds curves to bones or child nodes, so binding counts can be read
        // before any step.
        action->startWithTarget(sprite_);
        return action;
    }

    std::string path_;
    Sprite3D* sprite_ = nullptr;
};

struct RangeCase {
    const char* name;
    Animate3D* (*make)(Animation3D* clip);
    float start, last, duration;
};

TEST_F(Animate3DTest, FramesAndTimeRangesBecomeClipFractions) {
    // Start and last are fractions of the whole clip, here 2 seconds long. Frames 30 to the end at
    // 30 fps start at 1 s, so 1 / 2 = 0.5. A start beyond the end is kept as it is: frame 90 is 3
    // s, giving 1.5 with nothing left to play. Asking for 5 s from 1.5 s leaves 0.25 of the clip,
    // which is 0.5 s.
    const RangeCase cases[] = {
        {"frames 0-30 at 30 fps: the first second", [](Animation3D* c) { return Animate3D::createWithFrames(c, 0, 30, 30); }, 0, 0.5f, 1},
        {"from frame 30 to the end", [](Animation3D* c) { return Animate3D::createWithFrames(c, 30, -1, 30); }, 0.5f, 0.5f, 1},
        {"start past the end: nothing left", [](Animation3D* c) { return Animate3D::createWithFrames(c, 90, -1, 30); }, 1.5f, 0, 0},
        {"a range longer than the rest is cut", [](Animation3D* c) { return Animate3D::create(c, 1.5f, 5); }, 0.75f, 0.25f, 0.5f},
        {"the whole clip", [](Animation3D* c) { return Animate3D::create(c); }, 0, 1, 2},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Animate3D* action = c.make(slideClip(2));
        ASSERT_NE(action, nullptr);
        EXPECT_FLOAT_EQ(action->getStart(), c.start);
        EXPECT_FLOAT_EQ(action->getLast(), c.last);
        EXPECT_FLOAT_EQ(action->getDuration(), c.duration);
        // Both lengths agree only while the speed is 1. A changed speed alters the duration and
        // leaves the origin interval, as the backwards case below shows.
        EXPECT_FLOAT_EQ(action->getOriginInterval(), c.duration);
    }
    EXPECT_EQ(Animate3D::createWithFrames(slideClip(2), 0, 30, 0), nullptr) << "no frame rate";
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
}

TEST_F(Animate3DTest, StepsPlayTheRangeForwardOrBackwardsAtTheSpeed) {
    Animate3D* action = started(Animate3D::createWithFrames(slideClip(2), 0, 30, 30));
    action->step(0.5f);  // the first step already advances
    // The range is the first half of a slide from 0 to 10. Half a second is half of that range, so
    // a quarter of the clip, and x is 2.5.
    EXPECT_NEAR(blendedX(bone("hip")), 2.5f, 1e-4f) << "half of the first second";
    EXPECT_FALSE(action->isDone());
    action->step(0.5f);
    EXPECT_NEAR(blendedX(bone("hip")), 5, 1e-4f);
    EXPECT_TRUE(action->isDone());

    Animate3D* back = Animate3D::createWithFrames(slideClip(2), 0, 30, 30);
    // The sign picks the direction and the magnitude divides the time: 1 s at speed -2 lasts 0.5
    // s. A step of 0.125 s is then a quarter of the way back from clip fraction 0.5, at 0.375, so
    // x is 3.75.
    back->setSpeed(-2);
    EXPECT_FLOAT_EQ(back->getSpeed(), -2);
    EXPECT_FLOAT_EQ(back->getDuration(), 0.5f) << "half the time";
    EXPECT_FLOAT_EQ(back->getOriginInterval(), 1);
    started(back)->step(0.125f);
    EXPECT_NEAR(blendedX(bone("hip")), 3.75f, 1e-4f) << "a quarter in from the range's end";
    back->step(0.375f);
    EXPECT_NEAR(blendedX(bone("hip")), 0, 1e-4f);
    EXPECT_TRUE(back->isDone());
}

TEST_F(Animate3DTest, ActionsBlendByWeightAndARootBoneLimitsTheBones) {
    // Two holding clips, x 4 and x 8, weights 1 and 3: 1:3.
    Animate3D* light = started(Animate3D::create(slideClip(1, {"hip", "arm"}, 4, 4)));
    Animate3D* heavy = Animate3D::create(slideClip(1, {"hip", "arm"}, 8, 8));
    heavy->setWeight(-3);
    EXPECT_FLOAT_EQ(heavy->getWeight(), 3) << "the magnitude";
    started(heavy);
    // Both actions step before any bone is read, because contributions are gathered first and
    // blended when the local matrix is updated. The result is (4 * 1 + 8 * 3) / 4 = 7.
    light->step(0.1f);
    heavy->step(0.1f);
    EXPECT_NEAR(blendedX(bone("hip")), 7, 1e-4f);
    EXPECT_NEAR(blendedX(bone("arm")), 7, 1e-4f);

    Animation3D* all = slideClip(1, {"hip", "arm", "hand", "leg"}, 2, 2);
    Animate3D* armOnly = Animate3D::create(all);
    armOnly->setSubBoneRoot("arm");
    // The two earlier actions are not stepped again, so this one is alone on arm and hand. A lone
    // contribution shows unscaled whatever its weight, which is why x is 2 and not a mix with the
    // earlier 7.
    armOnly->setWeight(5);
    started(armOnly)->step(0.1f);
    EXPECT_EQ(armOnly->getBoneBindingCount(), 2u) << "arm and hand";
    EXPECT_NEAR(blendedX(bone("arm")), 2, 1e-4f);
    EXPECT_NEAR(blendedX(bone("hand")), 2, 1e-4f);
    EXPECT_NEAR(blendedX(bone("hip")), 7, 1e-4f) << "outside the subtree: keeps its last pose";
    EXPECT_NEAR(blendedX(bone("leg")), 0, 1e-4f);

    // A clone takes over neither the weight nor the root bone. Code that clones a filtered action
    // has to set both again, or the copy moves all four bones at weight 1.
    Animate3D* copy = armOnly->clone();
    EXPECT_FLOAT_EQ(copy->getWeight(), 1);
    EXPECT_EQ(copy->getSubBoneRoot(), "");
    EXPECT_EQ(started(copy)->getBoneBindingCount(), 4u) << "a clone animates the whole skeleton";

    Animate3D* unknownRoot = Animate3D::create(all);
    unknownRoot->setSubBoneRoot("tail");
    EXPECT_EQ(started(unknownRoot)->getBoneBindingCount(), 4u) << "a root that names no bone filters nothing";
}

TEST_F(Animate3DTest, QualityZeroEvaluatesNothingAndQualityOneSnapsToTheNearerKey) {
    Configuration::getInstance()->setAnimate3DQuality(0);
    Animate3D* off = started(Animate3D::create(slideClip(1)));
    off->step(0.5f);
    // The matrix is updated before reading, so a contribution recorded by mistake would show. With
    // none recorded the bone keeps its x of exactly 0.
    bone("hip").updateLocalMat();
    EXPECT_EQ(bone("hip").getLocalMat().m[12], 0) << "no contribution";

    Configuration::getInstance()->setAnimate3DQuality(1);
    Animate3D* nearest = started(Animate3D::create(slideClip(1)));
    // The keys lie at 0 and 1 s. At 0.3 s the first is nearer and x is 0; the second step brings
    // the time to 0.7 s, where the last is nearer and x is 10.
    nearest->step(0.3f);
    EXPECT_NEAR(blendedX(bone("hip")), 0, 1e-4f);
    nearest->step(0.4f);
    EXPECT_NEAR(blendedX(bone("hip")), 10, 1e-4f);
    EXPECT_EQ(nearest->getQuality(), 1);
}

TEST_F(Animate3DTest, AZeroDurationClipPlaysItsPoseAtTimeZero) {
    // Fractions of a clip without length would be 0 / 0. Start and last are 0 instead, the first
    // of the two keys (6, not 9) is shown, and a single step finishes the action.
    Animate3D* action = Animate3D::createWithFrames(slideClip(0, {"hip"}, 6, 9), 0, -1, 30);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getStart(), 0);
    EXPECT_EQ(action->getLast(), 0);
    started(action)->step(0.1f);
    EXPECT_NEAR(blendedX(bone("hip")), 6, 1e-4f) << "the first key, not NaN";
    EXPECT_TRUE(action->isDone());
}

TEST_F(Animate3DTest, BindingsFollowAReloadAndBonesAnExtraSkinAddsOrTakesAway) {
    // The skeleton has no "tail" yet, so only one of the two curves binds. The action is never
    // restarted below: each later step has to notice by itself that the bones changed.
    Animate3D* action = started(Animate3D::create(slideClip(2, {"hip", "tail"}, 4, 4)));
    action->step(0.1f);
    EXPECT_EQ(action->getBoneBindingCount(), 1u);
    ASSERT_TRUE(sprite_->reloadWithFile(path_));
    action->step(0.1f);
    EXPECT_NEAR(blendedX(bone("hip")), 4, 1e-4f) << "the new skeleton's bone moves";

    sprite_->getSkeleton()->addBones(test::records(test::boneRecord("tail")), 5);
    action->step(0.1f);
    EXPECT_EQ(action->getBoneBindingCount(), 2u);
    EXPECT_NEAR(blendedX(bone("tail")), 4, 1e-4f);
    // The binding must go together with the bone, otherwise the next step would still write to a
    // bone that the skeleton no longer has.
    sprite_->getSkeleton()->removeBonesByTag(5);
    action->step(0.1f);
    EXPECT_EQ(action->getBoneBindingCount(), 1u) << "a removed bone is let go";
}

TEST_F(Animate3DTest, AnotherTargetSetUnderTheActionIsBoundBeforeItMoves) {
    Sprite3D* other = show(load(path_));
    ASSERT_NE(other, nullptr);
    Animate3D* action = started(Animate3D::create(slideClip(1, {"hip"}, 4, 4)));
    // Only the target changes here, without a new start. The step has to see that its bindings
    // belong to another target and rebuild them before it writes a pose.
    action->setTarget(other);  // as a wrapping action may retarget it
    action->step(0.1f);
    EXPECT_NEAR(blendedX(*other->getSkeleton()->getBoneByName("hip")), 4, 1e-4f);
    EXPECT_NEAR(blendedX(bone("hip")), 0, 1e-4f) << "the first target gets nothing more";

    Node* holder = keep(Node::create());
    Node* hip = Node::create();
    hip->setName("hip");
    holder->addChild(hip);
    // This target has no skeleton, so the bone binding is given up and the curve drives the child
    // node named "hip" directly.
    action->setTarget(holder);
    action->step(0.1f);
    EXPECT_NEAR(hip->getPosition3D().x, 4, 1e-4f) << "a plain node: its child of the curve's name";
    EXPECT_EQ(action->getBoneBindingCount(), 0u);
}

TEST_F(Animate3DTest, CurvesWithoutABoneMoveChildNodesOfTheirName) {
    Node* holder = keep(Node::create());
    Node* hand = Node::create();
    hand->setName("hand");
    holder->addChild(hand);
    // The curve "nobody" matches neither a bone nor a child and is passed over without failing the
    // start, which leaves one node binding.
    Animate3D* action = Animate3D::create(slideClip(1, {"hand", "nobody"}));
    action->startWithTarget(holder);
    EXPECT_EQ(action->getNodeBindingCount(), 1u);
    action->step(0.5f);
    EXPECT_NEAR(hand->getPosition3D().x, 5, 1e-4f);
}

TEST_F(Animate3DTest, BlendShapeValuesArePercentAndTinyOnesAreLeftOut) {
    Animation3D::BlendShapeCurves curves;
    const float times[] = {0, 1};
    // Index 1 holds 0.5 percent and gives 0.005. Index 2 holds 0.009 percent and is dropped as too
    // small. Index 3 is halfway from 0 to 100, so 50 percent gives 0.5.
    const std::pair<int, std::array<float, 2>> keys[] = {{1, {0.5f, 0.5f}}, {2, {0.009f, 0.009f}}, {3, {0, 100}}};
    for (const auto& [index, values] : keys) {
        auto curve = std::make_unique<Animation3D::Curve>();
        curve->weightCurve = AnimationCurve<1>::create(times, values.data(), 2);
        // The curve is reference counted, so the record that keeps it takes a reference of its
        // own.
        curve->weightCurve->retain();
        curves[index] = std::move(curve);
    }
    curves[4] = std::make_unique<Animation3D::Curve>();  // no weight curve
    const std::map<int, float> weights = Animate3D::blendShapeWeights(curves, 0.5f);
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_FLOAT_EQ(weights.at(1), 0.005f);
    EXPECT_FLOAT_EQ(weights.at(3), 0.5f);
}

TEST_F(Animate3DTest, PlaySubAnimRunsAnActionBesideTheSpritesOwnPlayback) {
    Animate3D* action = sprite_->playSubAnim(slideClip(1, {"hip", "arm", "hand"}, 3, 3), 2, "arm");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(action->getWeight(), 2);
    EXPECT_EQ(action->getSubBoneRoot(), "arm");
    EXPECT_EQ(action->getTarget(), sprite_);
    // The bindings exist as soon as the call returns, before any frame has run. The curve for hip
    // is left out because hip lies above the root bone "arm".
    EXPECT_EQ(action->getBoneBindingCount(), 2u);
    EXPECT_EQ(sprite_->getClipState(), nullptr) << "the sprite's own player is not made";
    EXPECT_EQ(sprite_->playSubAnim(nullptr, 1, ""), nullptr);
}

}  // namespace
}  // namespace engine::testing
