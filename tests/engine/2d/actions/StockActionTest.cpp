// The stock actions: timing of interval actions, their end values, eases at sample points,
// repeats, clones and reverses.
#include <cmath>
#include <vector>

#include "../SceneGraphTestSupport.h"

#include "engine/2d/ActionColor.h"
#include "engine/2d/ActionCompose.h"
#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionProgress.h"
#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionTransform.h"

namespace engine::testing {
namespace {

// Each test drives actions by hand: it starts one on a node, steps it with chosen times and
// compares the node's state with values worked out beforehand. The first step of a timed action
// only starts its clock, which is why many tests begin with a step of 0 and why step counts come
// out one higher than duration divided by step. The node is shared by all actions within a test,
// so a later action starts from what the earlier one left.
class StockActions : public SceneGraphTest {
protected:
    // Starts the action on the node and steps it with dt until it is done; answers the steps.
    int runToEnd(FiniteTimeAction* action, float dt, int limit = 1000) {
        action->startWithTarget(node);
        int steps = 0;
        // The limit ends the loop for an action that never reports itself done, so such a failure
        // shows up as a wrong result instead of a hang.
        while (!action->isDone() && steps < limit) {
            action->step(dt);
            ++steps;
        }
        return steps;
    }
    Node* node = Node::create();
};

TEST_F(StockActions, OneSecondMoveArrivesOnTheStepWhereOneSecondHasPassed) {
    MoveBy* move = MoveBy::create(1.0f, {10, 20, 0});
    move->startWithTarget(node);
    move->step(0.25f);  // the first step only starts the clock
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // Each quarter second adds 2.5 to x, giving 2.5, 5 and 7.5. A quarter is exact in binary, so
    // the sum reaches 1 on the fifth call without rounding.
    for (int i = 1; i <= 3; ++i) {
        move->step(0.25f);
        EXPECT_FALSE(move->isDone()) << i;
        EXPECT_FLOAT_EQ(node->getPosition().x, 2.5f * i);
    }
    move->step(0.25f);
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(node->getPosition3D(), Vec3(10, 20, 0));
}

TEST_F(StockActions, EndValuesOfTheIntervalActions) {
    node->setPosition(5, 5);
    // Steps of 0.1f do not add up exactly in binary, yet the comparison is exact: the last step
    // has to land on the end value itself, neither short of it nor past it.
    runToEnd(MoveTo::create(0.5f, {1, 2, 3}), 0.1f);
    EXPECT_EQ(node->getPosition3D(), Vec3(1, 2, 3));

    runToEnd(ScaleTo::create(0.5f, 2, 2, 1), 0.1f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1);
    // The factors multiply the scale left by the action before: 2 * 1.5 = 3 and 2 * 0.5 = 1.
    runToEnd(ScaleBy::create(0.5f, 1.5f, 0.5f, 1), 0.1f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1);

    node->setRotation(350);
    // From 350 to 10 the short way is +20 rather than -340, and the result is left at 370 without
    // being brought back below 360. The next turn therefore ends at 370 + 45 = 415.
    runToEnd(RotateTo::create(0.5f, 10), 0.1f);  // the short way, through 360
    EXPECT_FLOAT_EQ(node->getRotation(), 370);
    runToEnd(RotateBy::create(0.5f, 45), 0.1f);
    EXPECT_FLOAT_EQ(node->getRotation(), 415);

    node->setOpacity(200);
    runToEnd(FadeOut::create(0.5f), 0.1f);
    EXPECT_EQ(node->getOpacity(), 0);
    runToEnd(FadeTo::create(0.5f, 128), 0.1f);
    EXPECT_EQ(node->getOpacity(), 128);
    runToEnd(TintTo::create(0.5f, 10, 20, 30), 0.1f);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
}

TEST_F(StockActions, PlaceTintByAndThePlaneMoveKeepWhatTheyDoNotName) {
    node->setPosition3D({1, 2, 9});
    Place* place = Place::create({5, 6});
    place->startWithTarget(node);
    place->step(0);  // instant: it acts on its one step
    EXPECT_EQ(node->getPosition3D(), Vec3(5, 6, 9));
    // The two-component form leaves z alone, so the 9 set at the start survives both Place and
    // this move.
    runToEnd(MoveTo::create(0.5f, Vec2{7, 8}), 0.1f);
    EXPECT_EQ(node->getPosition3D(), Vec3(7, 8, 9));

    node->setColor({100, 200, 5});
    TintBy* tint = TintBy::create(1.0f, -10, 60, -20);
    tint->startWithTarget(node);
    tint->step(0);
    tint->step(0.5f);
    // Blue goes from 5 to 5 - 10 = -5, which as a byte is 251. At the end green is 200 + 60 = 260,
    // stored as 4, and blue is -15, stored as 241.
    EXPECT_EQ(node->getColor(), Color3B(95, 230, 251));  // halfway; components wrap as bytes
    tint->step(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(90, 4, 241));
    // Wrapping loses nothing for the way back: green 4 - 60 = -56 becomes 200 and blue 241 + 20 =
    // 261 becomes 5.
    runToEnd(tint->reverse(), 0.1f);
    EXPECT_EQ(node->getColor(), Color3B(100, 200, 5));
}

TEST_F(StockActions, JumpAndBezierPaths) {
    node->setPosition(100, 100);
    // Two hops in one second take half a second each, so at 0.25 s the node is 30 above its start
    // and a quarter of the 40 along, at x = 110.
    JumpBy* jump = JumpBy::create(1.0f, {40, 0}, 30, 2);
    jump->startWithTarget(node);
    jump->step(0);
    jump->step(0.25f);  // the top of the first hop
    EXPECT_FLOAT_EQ(node->getPosition().y, 130);
    EXPECT_FLOAT_EQ(node->getPosition().x, 110);
    jump->step(0.75f);
    EXPECT_EQ(node->getPosition(), Vec2(140, 100));

    node->setPosition(0, 0);
    // The end point comes first in the list, followed by the two control points. At the halfway
    // point the weights are 1/8, 3/8, 3/8 and 1/8, so x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 =
    // 75.
    BezierTo* bezier = BezierTo::create(1.0f, {{100, 0}, {0, 100}, {100, 100}});
    bezier->startWithTarget(node);
    bezier->step(0);
    bezier->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 50);
    EXPECT_FLOAT_EQ(node->getPosition().y, 75);
    bezier->step(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(StockActions, MovesStackWithOtherMoves) {
    Node* other = node;
    MoveBy* right = MoveBy::create(1.0f, {10, 0, 0});
    MoveBy* up = MoveBy::create(1.0f, {0, 10, 0});
    right->startWithTarget(other);
    up->startWithTarget(other);
    // The two moves take turns on one node, and each must add its share to the present position.
    // If each wrote start plus progress instead, the one stepped last would wipe out the other's
    // axis.
    for (float dt : {0.0f, 0.5f, 0.5f}) {
        right->step(dt);
        up->step(dt);
    }
    EXPECT_EQ(other->getPosition(), Vec2(10, 10));
}

TEST_F(StockActions, ReaimedMoveArrivesAtTheNewEndOnTime) {
    MoveTo* move = MoveTo::create(1.0f, {100, 0, 0});
    move->setEndPosition({0, 0, 0});  // not started: no effect
    move->startWithTarget(node);
    move->step(0);
    move->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 50);
    // Changing the target keeps the clock running: 0.5 + 0.25 + 0.25 still makes the one second,
    // and the node ends at (50, 50) instead of going on to x = 100.
    move->setEndPosition({50, 50, 0});
    move->step(0.25f);
    EXPECT_FALSE(move->isDone());
    move->step(0.25f);
    EXPECT_TRUE(move->isDone());
    EXPECT_FLOAT_EQ(node->getPosition().x, 50);
    EXPECT_FLOAT_EQ(node->getPosition().y, 50);
}

TEST_F(StockActions, EaseCurvesMatchTheirFormulasAtSamplePoints) {
    const float pi = 3.14159265358979f;
    struct Case {
        const char* name;
        float (*curve)(float);
        float t, expected;
    };
    // The end points need their own handling in the curves. At t = 0 the exponential formula gives
    // 2^-10 - 0.001, about -0.00002, which is outside the tolerance of 1e-6; at t = 1 the outward
    // one would give about 0.999 instead of 1.
    const Case cases[] = {
        {"exp in 0", ease::exponentialIn, 0, 0},
        {"exp in .5", ease::exponentialIn, 0.5f, std::pow(2.0f, -5.0f) - 0.001f},
        {"exp out .5", ease::exponentialOut, 0.5f, 1 - std::pow(2.0f, -5.0f)},
        {"exp out 1", ease::exponentialOut, 1, 1},
        {"exp inout .25", ease::exponentialInOut, 0.25f, 0.5f * std::pow(2.0f, -5.0f)},
        {"exp inout .75", ease::exponentialInOut, 0.75f, 0.5f * (2 - std::pow(2.0f, -5.0f))},
        {"sine in .5", ease::sineIn, 0.5f, 1 - std::cos(pi / 4)},
        {"sine out .5", ease::sineOut, 0.5f, std::sin(pi / 4)},
        {"sine inout .25", ease::sineInOut, 0.25f, -0.5f * (std::cos(pi / 4) - 1)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 1e-6f) << c.name;

    // With rate 2, in squares the time and out takes its square root. The combined curve does half
    // of a squared curve on each side: 0.5 * 0.5^2 = 0.125, mirrored to 1 - 0.125 = 0.875.
    EXPECT_NEAR(ease::in(0.5f, 2), 0.25f, 1e-6f);
    EXPECT_NEAR(ease::out(0.25f, 2), 0.5f, 1e-6f);
    EXPECT_NEAR(ease::inOut(0.25f, 2), 0.125f, 1e-6f);
    EXPECT_NEAR(ease::inOut(0.75f, 2), 0.875f, 1e-6f);
    // Elastic with period p: -2^(10(t-1)) sin((t-1-p/4) 2pi/p).
    const float p = 0.3f;
    EXPECT_NEAR(ease::elasticIn(0.5f, p), -std::pow(2.0f, -5.0f) * std::sin((-0.5f - p / 4) * 2 * pi / p), 1e-6f);
    EXPECT_NEAR(ease::elasticOut(0.5f, p), std::pow(2.0f, -5.0f) * std::sin((0.5f - p / 4) * 2 * pi / p) + 1, 1e-6f);
    // The formula alone would leave about 0.0005 over at t = 1, so exact equality holds only if
    // the ends are returned as they are.
    EXPECT_EQ(ease::elasticOut(1, p), 1);
    EXPECT_EQ(ease::elasticInOut(0, p), 0);
}

TEST_F(StockActions, EaseDrivesItsInnerActionThroughTheCurve) {
    // Half the time squared is a quarter of the way, hence x = 25; at the end the curve gives 1
    // and the inner move is complete.
    EaseIn* eased = EaseIn::create(MoveBy::create(1.0f, {100, 0, 0}), 2);
    eased->startWithTarget(node);
    eased->step(0);
    eased->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 25);
    eased->step(0.5f);
    EXPECT_TRUE(eased->isDone());
    EXPECT_FLOAT_EQ(node->getPosition().x, 100);
    // The reverse of an exponential in is an exponential out of the reversed move.
    auto* back = dynamic_cast<EaseExponentialOut*>(EaseExponentialIn::create(MoveBy::create(1, {1, 0, 0}))->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_NE(dynamic_cast<MoveBy*>(back->getInnerAction()), nullptr);
}

TEST_F(StockActions, RepeatRunsItsInnerActionTheGivenTimes) {
    int calls = 0;
    Repeat* repeat = Repeat::create(Sequence::createWithTwoActions(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 1.5f);
    // One step starts the clock and fifteen of 0.1 s cover the 1.5 s. The call sits at the very
    // end of each round, so a round that was cut short would show as a missing call.
    EXPECT_EQ(runToEnd(repeat, 0.1f), 16);
    EXPECT_EQ(calls, 3);

    node->setPosition(0, 0);
    // Each round moves on from where the last one ended, giving 10 + 10 = 20.
    runToEnd(Repeat::create(MoveBy::create(0.5f, {10, 0, 0}), 2), 0.25f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 20);
}

// An instant action repeated runs once a round, every round in the one step.
TEST_F(StockActions, RepeatOfAnInstantActionRunsItEachRoundAtOnce) {
    int calls = 0;
    // A single step is enough here, unlike with timed actions, whose first step only starts the
    // clock.
    EXPECT_EQ(runToEnd(Repeat::create(CallFunc::create([&] { ++calls; }), 3), 0.1f), 1);
    EXPECT_EQ(calls, 3);
}

TEST_F(StockActions, RepeatForeverCarriesTheOverrunIntoTheNextRound) {
    RepeatForever* forever = RepeatForever::create(MoveBy::create(1.0f, {10, 0, 0}));
    forever->startWithTarget(node);
    forever->step(0);
    // The full round brings 10, and the remaining 0.25 s counts towards the next round for another
    // 2.5. This action is stepped by hand because it never becomes done and runToEnd would go on
    // to its limit.
    forever->step(1.25f);  // one round and a quarter
    EXPECT_FALSE(forever->isDone());
    EXPECT_FLOAT_EQ(node->getPosition().x, 12.5f);
}

TEST_F(StockActions, SpawnRunsBothAndLastsAsLongAsTheLonger) {
    Spawn* spawn = Spawn::create({MoveBy::create(1.0f, {10, 0, 0}), FadeOut::create(0.5f)});
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
    node->setPosition(0, 0);
    node->setOpacity(255);
    spawn->startWithTarget(node);
    spawn->step(0);
    // After half a second the shorter fade is already complete while the move is halfway, so the
    // fade runs at its own length and is not stretched to the spawn's.
    spawn->step(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getPosition().x, 5);
    // An empty list gives null rather than an empty action, so callers that build lists at run
    // time must check the result.
    EXPECT_EQ(Spawn::create({}), nullptr);
}

TEST_F(StockActions, ClonesStartFreshAndReversesUndo) {
    node->setPosition(0, 0);
    MoveBy* move = MoveBy::create(1.0f, {10, 5, 0});
    runToEnd(move, 0.5f);
    runToEnd(move->reverse(), 0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // The move has already run to its end, but its clone is not done: the elapsed time is not
    // carried over.
    ClonableAction* copy = move->clone();
    EXPECT_NE(dynamic_cast<MoveBy*>(copy), nullptr);
    EXPECT_FALSE(copy->isDone());
    // A move to an absolute place has no reverse and answers null, whereas Show and Hide are each
    // other's opposite in kind.
    EXPECT_EQ(MoveTo::create(1, Vec3{})->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
}

// One object serves as the node handed to startWithTarget and as the holder of the percentage that
// the progress actions read and write.
struct Gauge : Node, ProgressTarget {
    float percentage = 40;
    float getPercentage() const override { return percentage; }
    void setPercentage(float value) override { percentage = value; }
};

TEST_F(StockActions, ProgressActionsDriveThePercentage) {
    auto* gauge = new Gauge;
    // The given start value counts, not the gauge's own 40: after one of two seconds the
    // percentage is halfway from 100 to 0.
    ProgressFromTo* down = ProgressFromTo::create(2.0f, 100, 0);
    down->startWithTarget(gauge);
    down->step(0);
    down->step(1.0f);
    EXPECT_FLOAT_EQ(gauge->percentage, 50);
    ProgressTo* to = ProgressTo::create(1.0f, 80);
    // ProgressTo takes its start from the target when it is started, so this must be set first.
    // Halfway from 40 to 80 is 60.
    gauge->percentage = 40;
    to->startWithTarget(gauge);
    to->step(0);
    to->step(0.5f);
    EXPECT_FLOAT_EQ(gauge->percentage, 60);
    // The gauge was made with new, so the test holds that reference and gives it up after the last
    // read.
    gauge->release();
}

}  // namespace
}  // namespace engine::testing
