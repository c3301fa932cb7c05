// Playing movements: the event sequence of looping and one-off movements, frame events with
// their frame indexes, lists, jumps, speed, bones without a track, frame counts and easing
// numbers.
#include <string>
#include <utility>
#include <vector>

#include "armature/TweenEasing.h"
#include "armaturenode/Tween.h"
#include "tests/armaturenode/ArmatureFixture.h"

namespace armature::test {
namespace {

class ArmatureAnimationTest : public ArmatureFixture {
protected:
    // Records events as text: "start stand", "complete wave", "loop stand", "frame body up 0 0".
    void listen(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc([this](Armature*, int type, const std::string& id) {
            static const char* kNames[] = {"start", "complete", "loop"};
            events_.push_back(std::string(kNames[type]) + " " + id);
        });
        armature->getAnimation()->setFrameEventCallFunc([this](Bone* bone, const std::string& event, int origin, int now) {
            events_.push_back("frame " + bone->getName() + " " + event + " " + std::to_string(origin) + " " +
                              std::to_string(now));
        });
    }
    std::vector<std::string> take() { return std::exchange(events_, {}); }
    std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

TEST_F(ArmatureAnimationTest, EventSequencesOfOneOffAndLoopingMovements) {
    Armature* armature = hero(false);
    listen(armature);
    ArmatureAnimation* animation = armature->getAnimation();

    ASSERT_TRUE(animation->play("wave", 0));
    EXPECT_EQ(take(), (Events{"frame body up 0 0", "start wave"})) << "blend 0: the start comes with the first update";
    // Four frames of tween over key frames 0 and 2 of 0..3: frame 2 is passed at 2.25.
    step(armature, 2);
    EXPECT_EQ(take(), Events{});
    step(armature);
    EXPECT_EQ(take(), (Events{"frame body down 2 2"}));
    EXPECT_EQ(animation->getCurrentMovementID(), "wave");
    step(armature);
    EXPECT_EQ(take(), (Events{"complete wave"}));
    EXPECT_EQ(animation->getCurrentMovementID(), "") << "complete";
    step(armature, 5);
    EXPECT_EQ(take(), Events{}) << "nothing after completion";

    ASSERT_TRUE(animation->play("stand", 2));
    EXPECT_EQ(take(), Events{});
    step(armature, 2);
    EXPECT_EQ(take(), (Events{"start stand"})) << "after the blend-in of two frames";
    for (int wrap = 0; wrap < 3; ++wrap) {
        step(armature, 10);
        EXPECT_EQ(take(), (Events{"loop stand"})) << "wrap " << wrap;
    }
    EXPECT_EQ(animation->getCurrentMovementID(), "stand") << "a loop never completes";
}

// A quarter-second step (four frames a second) passes the blend-in and the whole of the 4-frame
// wave at once: it still starts, its key frames' events still come, and it completes after.
TEST_F(ArmatureAnimationTest, AStepLongerThanTheBlendAndTheMovementKeepsItsStartAndFrameEvents) {
    Armature* armature = hero(false);
    listen(armature);
    ArmatureAnimation* animation = armature->getAnimation();
    ASSERT_TRUE(animation->play("wave", 2, 0));
    EXPECT_EQ(take(), Events{});
    armature->update(0.25f);
    EXPECT_EQ(take(), (Events{"frame body up 0 3", "frame body down 2 3", "start wave"}));
    armature->update(0.25f);
    EXPECT_EQ(take(), (Events{"complete wave"}));
}

// A step from frame 1 past the end of the looping 4-frame wave (keys 0 "up" and 2 "down") still
// raises "down" before the loop, then the new loop's "up", as a busy machine's long frame must.
TEST_F(ArmatureAnimationTest, AStepAcrossTheLoopsEndKeepsTheFrameEventsItPasses) {
    Armature* armature = hero(false);
    listen(armature);
    ASSERT_TRUE(armature->getAnimation()->play("wave", 0, 1));
    EXPECT_EQ(take(), (Events{"frame body up 0 0", "start wave"}));
    step(armature);
    EXPECT_EQ(take(), Events{});
    armature->update(3.5f / 60);
    EXPECT_EQ(take(), (Events{"frame body down 2 0", "frame body up 0 0", "loop wave"}));
    step(armature, 3);
    EXPECT_EQ(take(), (Events{"frame body down 2 2"})) << "the new loop goes on as usual";
}

TEST_F(ArmatureAnimationTest, ListsPlayInOrderAndLoopWhenAsked) {
    Armature* armature = hero(false);
    listen(armature);
    armature->getAnimation()->playWithNames({"still", "wave"}, 0, false);
    step(armature, 12);
    const Events once = take();
    // The next entry starts inside the update that completes the last one; that dispatch
    // delivers its frame events first.
    const Events expected{"start still", "frame body up 0 0", "complete still", "start wave",
                          "frame body down 2 2", "complete wave"};
    EXPECT_EQ(once, expected);

    armature->getAnimation()->playWithIndexes({2, 7}, 0, true);  // 7 is not a movement
    step(armature, 6);
    const Events looped = take();
    ASSERT_GE(looped.size(), 4u);
    EXPECT_EQ(Events(looped.begin(), looped.begin() + 4),
              (Events{"start still", "complete still", "start still", "complete still"}));
}

TEST_F(ArmatureAnimationTest, JumpsSpeedAndRefusals) {
    Armature* armature = hero(false);
    ArmatureAnimation* animation = armature->getAnimation();
    EXPECT_FALSE(animation->play("fly"));
    EXPECT_FALSE(animation->playWithIndex(4));
    EXPECT_FALSE(animation->playWithIndex(-1));
    EXPECT_EQ(animation->getFrameCountByIndex(-1), -1) << "nothing played yet";

    ASSERT_TRUE(animation->play("wave", 0));
    step(armature);
    Bone* body = armature->getBone("body");
    animation->gotoAndPlay(5);  // past the duration of 4
    EXPECT_EQ(body->getDisplayManager()->getCurrentDisplayIndex(), 1) << "refused: nothing moved";
    animation->gotoAndPlay(4);
    EXPECT_EQ(body->getDisplayManager()->getCurrentDisplayIndex(), 0) << "the duration itself is accepted";
    EXPECT_FLOAT_EQ(body->getTweenData().transform.x, 2);

    ASSERT_TRUE(animation->play("still", 0));
    animation->gotoAndPause(1);  // a movement of one frame: no division by zero
    EXPECT_TRUE(animation->isPause());
    EXPECT_EQ(animation->getCurrentPercent(), 0);

    animation->setSpeedScale(2);
    EXPECT_FLOAT_EQ(body->getTween()->getProcessScale(), 2) << "every bone's tween takes the scale";
    EXPECT_FLOAT_EQ(animation->getProcessScale(), 2);
}

TEST_F(ArmatureAnimationTest, ASpeedScaleOfTwoPlaysTwoFramesPerStep) {
    Armature* armature = hero(false);
    listen(armature);
    armature->getAnimation()->setSpeedScale(2);
    ASSERT_TRUE(armature->getAnimation()->play("wave", 0));
    take();
    step(armature, 2);
    EXPECT_EQ(take(), (Events{"frame body down 2 3", "complete wave"})) << "four frames in two steps";
}

TEST_F(ArmatureAnimationTest, FrameCounts) {
    Armature* armature = hero(false);
    ArmatureAnimation* animation = armature->getAnimation();
    struct Case {
        const char* name;
        int count;
    };
    for (const Case& c : {Case{"stand", 10}, Case{"wave", 4}, Case{"fly", -1}, Case{"", -1}})
        EXPECT_EQ(animation->getFrameCountByName(c.name), c.count) << c.name;
    for (const auto& [index, count] : {std::pair{0, 10}, std::pair{2, 1}, std::pair{4, -1}})
        EXPECT_EQ(animation->getFrameCountByIndex(index), count) << index;
    ASSERT_TRUE(animation->play("wave"));
    EXPECT_EQ(animation->getFrameCountByName(""), 4) << "the current movement";
    EXPECT_EQ(animation->getFrameCountByIndex(-3), 4);
}

TEST_F(ArmatureAnimationTest, AKeyFramesEasingNumberThatNoCurveHasEasesLinearly) {
    FrameData& up = *ArmatureDataManager::getInstance()
                         ->getAnimationData("hero")
                         ->movementDataDic.at("wave")
                         ->movBoneDataDic.at("body")
                         ->frameList.front();
    Armature* armature = hero(false);
    // The body's x through the first three frames of "wave", its first key frame eased by the number.
    auto xs = [&](int easing) {
        up.tweenEasing = easing;
        EXPECT_TRUE(armature->getAnimation()->play("wave", 0));
        std::vector<float> out;
        for (int frame = 0; frame < 3; ++frame) {
            step(armature);
            out.push_back(std::as_const(*armature->getBone("body")).getTweenData().transform.x);
        }
        return out;
    };
    const std::vector<float> linear = xs(kLinear);
    EXPECT_EQ(linear, (std::vector<float>{0.75f, 1.5f, 2.f}));
    EXPECT_EQ(xs(kQuadIn), (std::vector<float>{0.28125f, 1.125f, 2.f})) << "a curve eases";
    // Among them numbers whose low byte names a curve.
    for (int easing : {kQuadIn + 256, kQuadIn - 256, kBounceInOut + 1, -1, 1000})
        EXPECT_EQ(xs(easing), linear) << easing;
}

TEST_F(ArmatureAnimationTest, ABoneWithoutATrackIsHiddenAndResetUnlessItIgnoresMovements) {
    Armature* armature = hero(false);
    Bone* tail = armature->getBone("tail");
    Bone* body = armature->getBone("body");
    ASSERT_TRUE(armature->getAnimation()->play("stand", 0));
    EXPECT_EQ(tail->getDisplayManager()->getCurrentDisplayIndex(), -1) << "stand has no track for tail";
    tail->changeDisplayWithIndex(0, false);
    EXPECT_EQ(tail->getDisplayRenderNode(), nullptr) << "no display while the armature plays";
    armature->getAnimation()->stop();
    tail->changeDisplayWithIndex(0, false);
    EXPECT_NE(tail->getDisplayRenderNode(), nullptr) << "after stop it shows";

    tail->getTweenData().transform.x = 9;
    ASSERT_TRUE(armature->getAnimation()->play("wave", 0));
    EXPECT_EQ(tail->getDisplayRenderNode(), nullptr);
    EXPECT_FLOAT_EQ(tail->getTweenData().transform.x, 0) << "the pose is reset";

    armature->getAnimation()->stop();
    tail->changeDisplayWithIndex(0, false);
    tail->setIgnoreMovementBoneData(true);
    ASSERT_TRUE(armature->getAnimation()->play("wave", 0));
    EXPECT_NE(tail->getDisplayRenderNode(), nullptr) << "ignoring movements keeps the display";
    EXPECT_NE(body->getDisplayRenderNode(), nullptr);
}

TEST_F(ArmatureAnimationTest, RemovingTheArmatureInsideACallbackKeepsItValidUntilTheDispatchEnds) {
    Armature* armature = hero();
    runFrameAndWait();  // the creation's autorelease has drained: the scene holds the only reference
    Events seen;
    armature->getAnimation()->setFrameEventCallFunc([&](Bone*, const std::string& event, int, int) {
        seen.push_back(event);
        armature->removeFromParent();
    });
    armature->getAnimation()->setMovementEventCallFunc([&](Armature* a, int type, const std::string&) {
        seen.push_back(a->getName() + " " + std::to_string(type));
    });
    ASSERT_TRUE(armature->getAnimation()->play("wave", 0));
    EXPECT_EQ(seen, (Events{"up", "hero 0"})) << "the movement event after the removal still reaches the armature";
    EXPECT_EQ(armature->getParent(), nullptr);
    runFrameAndWait();
}

TEST_F(ArmatureAnimationTest, RemovingABoneWhileItPlaysDropsItsTween) {
    Armature* armature = hero(false);
    ASSERT_TRUE(armature->getAnimation()->play("stand"));
    Bone* hand = armature->getBone("hand");
    Tween* tween = hand->getTween();
    const auto& tweens = armature->getAnimation()->getTweens();
    ASSERT_NE(std::find(tweens.begin(), tweens.end(), tween), tweens.end());
    armature->removeBone(hand, true);
    EXPECT_EQ(std::find(tweens.begin(), tweens.end(), tween), tweens.end());
    EXPECT_EQ(armature->getBone("hand"), nullptr);
    step(armature, 3);
}

}  // namespace
}  // namespace armature::test
