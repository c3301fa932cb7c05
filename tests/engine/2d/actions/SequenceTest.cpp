// Sequences in both forms, the progress the composed actions hand on, and the call action's
// kinds of callee.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "../SceneGraphTestSupport.h"

#include "engine/2d/ActionCompose.h"
#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionTransform.h"
#include "engine/base/Configuration.h"

namespace engine::testing {
namespace {

// Records the fractions it is updated with.
struct Probe : ActionInterval {
    std::vector<float>* log;
    Probe(float duration, std::vector<float>* l) : ActionInterval(duration), log(l) {}
    void update(float t) override { log->push_back(t); }
    Probe* clone() const override { return autoreleased<Probe>(duration_, log); }
};

// The configuration key of the flat-sequence switch (found by its hash).
constexpr const char* kFlatSequenceKey = "Kp>~F";

class Sequences : public SceneGraphTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        Configuration::getInstance()->setConfigInfo(kFlatSequenceKey, ConfigValue(GetParam()));
    }
    void TearDown() override { Configuration::getInstance()->setConfigInfo(kFlatSequenceKey, ConfigValue(false)); }
    Node* node = Node::create();
};

TEST_P(Sequences, TheConfigurationChoosesTheForm) {
    Sequence* sequence = Sequence::createWithTwoActions(DelayTime::create(1), DelayTime::create(1));
    EXPECT_EQ(sequence->isFlat(), GetParam());
}

TEST_P(Sequences, InstantActionsRunOnceWhenPassed) {
    int calls = 0;
    std::vector<float> first, last;
    Sequence* sequence = Sequence::create(
        {autoreleased<Probe>(1.0f, &first), CallFunc::create([&] { ++calls; }), autoreleased<Probe>(1.0f, &last)});
    sequence->startWithTarget(node);
    sequence->update(0.25f);
    sequence->update(0.6f);  // passes the call within one update
    sequence->update(0.8f);
    sequence->update(1.0f);
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(last.empty());
    EXPECT_FLOAT_EQ(last.back(), 1.0f);
    EXPECT_FLOAT_EQ(first.back(), 1.0f);
}

TEST_P(Sequences, ATrailingInstantActionRunsOnceAtTheEnd) {
    int calls = 0;
    std::vector<float> moves;
    Sequence* sequence = Sequence::create({autoreleased<Probe>(1.0f, &moves), CallFunc::create([&] { ++calls; })});
    if (GetParam()) {
        sequence->startWithTarget(node);
        EXPECT_EQ(sequence->getSplits(), (std::vector<float>{1.0f, 0.0f}));
    }
    sequence->startWithTarget(node);
    for (int i = 0; i < 3; ++i) sequence->step(0.5f);
    EXPECT_TRUE(sequence->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(moves.back(), 1.0f);
}

TEST_P(Sequences, AllZeroDurationsGiveTheSmallestDuration) {
    Sequence* sequence = Sequence::create({CallFunc::create([] {}), CallFunc::create([] {})});
    EXPECT_FLOAT_EQ(sequence->getDuration(), FLT_EPSILON);
}

// Durations that overflowed to infinity or are not a number, as a set file's action lines may
// give them: every action still hands its children a progress in [0, 1], and a repeat of
// billions whose duration overflowed stays in its first round instead of passing them all.
TEST_P(Sequences, ProgressStaysANumberFromZeroToOneWhenDurationsOverflow) {
    const float inf = INFINITY, nan = NAN;
    std::vector<float> first, second;
    const auto probe = [](float duration, std::vector<float>* log) { return autoreleased<Probe>(duration, log); };
    struct Case {
        const char* tree;
        std::function<FiniteTimeAction*()> make;
        std::vector<float> first, second;
    };
    const Case cases[] = {
        // The fuzzed tree: a sequence whose first action is endless never reaches the second.
        {"a probe after a repeat of an endless probe",
         [&] { return Sequence::create({Repeat::create(probe(inf, &first), 4), probe(2, &second)}); },
         {0, 0, 0},
         {}},
        {"a spawn of an endless and a two-second probe",
         [&] { return Spawn::create({probe(inf, &first), probe(2, &second)}); },
         {0, 0, 0},
         {1}},
        {"a probe of no duration that is a number", [&] { return probe(nan, &first); }, {0, 1, 1}, {}},
        {"a curve at a rate that is not a number", [&] { return EaseIn::create(probe(1, &first), nan); }, {0, 0.5f, 1}, {}},
        {"a probe beside a repeat of billions of a 1e30-second move",
         [&] {
             return Spawn::create(
                 {Repeat::create(MoveBy::create(1e30f, {10, 0, 0}), 2147483647u), probe(1, &second)});
         },
         {},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        first.clear();
        second.clear();
        node->setPosition(0, 0);
        FiniteTimeAction* action = c.make();
        ASSERT_NE(action, nullptr);
        action->startWithTarget(node);
        for (float dt : {0.0f, 0.5f, 1e30f}) action->step(dt);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Sequences, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Flat" : "Nested"; });

class FlatSequence : public Sequences {};

TEST_P(FlatSequence, ThreeEqualSpansSplitInThirds) {
    std::vector<float> a, b, c;
    Sequence* sequence = Sequence::create(
        {autoreleased<Probe>(1.0f, &a), autoreleased<Probe>(1.0f, &b), autoreleased<Probe>(1.0f, &c)});
    sequence->startWithTarget(node);
    EXPECT_NEAR(sequence->getSplits()[0], 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(sequence->getSplits()[1], 2 / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sequence->getSplits()[2], 1.0f);
    sequence->update(0.2f);
    EXPECT_NEAR(a.back(), 0.6f, 1e-6f);
    sequence->update(0.5f);
    EXPECT_FLOAT_EQ(a.back(), 1.0f);
    EXPECT_NEAR(b.back(), 0.25f, 1e-6f);  // measured against the rest of the sequence
    sequence->update(0.5f);
    EXPECT_NEAR(b.back(), 0.5f, 1e-6f);
}

// A timeless action that is never done by itself (as a kit action may be).
struct TimelessProbe : FiniteTimeAction {
    std::vector<float>* log;
    explicit TimelessProbe(std::vector<float>* l) : log(l) {}
    bool isDone() const override { return false; }
    void update(float t) override { log->push_back(t); }
};

TEST_P(FlatSequence, AZeroLengthSpanCountsAsFinished) {
    // Thirds of 0.1 s sum to just below 1, so the last span (of length 0) is not restarted.
    std::vector<float> a, timeless;
    Sequence* sequence = Sequence::create({autoreleased<Probe>(0.1f, &a), autoreleased<Probe>(0.1f, &a),
                                           autoreleased<Probe>(0.1f, &a), autoreleased<TimelessProbe>(&timeless)});
    sequence->startWithTarget(node);
    ASSERT_EQ(sequence->getSplits()[2], sequence->getSplits()[3]);
    ASSERT_LT(sequence->getSplits()[3], 1.0f);
    for (int i = 0; i < 4; ++i) sequence->update(1.0f);  // one action forward per update
    sequence->update(0.9f);  // an overshooting ease brings t back inside the zero span
    ASSERT_FALSE(timeless.empty());
    for (float t : timeless) {
        EXPECT_TRUE(std::isfinite(t)) << t;
        EXPECT_FLOAT_EQ(t, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flat, FlatSequence, ::testing::Values(true));

TEST(CallFunc, CallsItsCalleeAndClonesShareAScriptCall) {
    struct Counter : ActionScriptCall {
        int calls = 0, withNode = 0;
        void execute() override { ++calls; }
        void executeWithNode(Ref*) override { ++withNode; }
    };
    auto counter = std::make_shared<Counter>();
    CallFunc* call = CallFunc::createWithScriptCall(counter);
    call->update(0.3f);
    call->step(0);
    call->clone()->execute();
    call->executeWithNode(nullptr);
    EXPECT_EQ(counter->calls, 3);
    EXPECT_EQ(counter->withNode, 1);

    int plain = 0;
    CallFunc::create([&] { ++plain; })->clone()->execute();
    EXPECT_EQ(plain, 1);
}

}  // namespace
}  // namespace engine::testing
