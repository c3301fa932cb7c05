// Action lines of an animation block: each keyword's action as its node shows it after a run,
// and the tree that TAB nesting builds (children, repeats, empty groups, unknown keywords).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animset/AnimActionLines.h"
#include "animset/RepeatForeverEx.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/ActionTransform.h"
#include "engine/2d/Node.h"

namespace engine::extension {
namespace {

class ActionLines : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { node->release(); }
    // A fresh node at (1, 2, 7) in grey.
    void reset() {
        if (node) node->release();
        node = Node::create();
        node->retain();
        node->setPosition3D({1, 2, 7});
        node->setColor({100, 100, 100});
    }
    // Starts the action on the node and steps it by a tenth of a second until it is done.
    void run(Action* action) {
        ASSERT_NE(action, nullptr);
        action->startWithTarget(node);
        action->step(0);
        for (int i = 0; i < 1000 && !action->isDone(); ++i) action->step(0.1f);
    }
    Action* parse(const std::string& text, std::size_t& at, int depth = 0) {
        return parseActionLine(text, at, depth);
    }
    Node* node = nullptr;
};

TEST_F(ActionLines, EachKeywordGivesItsAction) {
    struct Case {
        std::string line;
        bool visible;
        Vec3 position;
        Color3B color;
        std::uint8_t opacity;
        Vec3 scale;
        float rotation;
    };
    const Vec3 at{1, 2, 7}, one{1, 1, 1};
    const Color3B grey{100, 100, 100};
    for (const Case& c : {
             Case{"\tVisible 00\n", true, at, grey, 255, one, 0},  // only the exact "0" hides
             Case{"\tVisible 0\n", false, at, grey, 255, one, 0},
             Case{"\tVisible 0\r\n", false, at, grey, 255, one, 0},
             Case{"\tVisible\n", true, at, grey, 255, one, 0},
             Case{"\tPlace 10 20\n", true, {10, 20, 7}, grey, 255, one, 0},  // instant, z kept
             Case{"\tPlace 10 20 30\n", true, {10, 20, 30}, grey, 255, one, 0},
             Case{"\tMoveTo 0.5 5 6\n", true, {5, 6, 7}, grey, 255, one, 0},
             Case{"\tMoveTo 0.5 5 6 8\n", true, {5, 6, 8}, grey, 255, one, 0},
             Case{"\tMoveTo 0.5\n", true, {0, 0, 7}, grey, 255, one, 0},  // missing values read 0
             Case{"\tMoveBy 0.5 5 6\n", true, {6, 8, 7}, grey, 255, one, 0},
             Case{"\tMoveBy 0.5 5 6 1\n", true, {6, 8, 8}, grey, 255, one, 0},
             Case{"\tScaleTo 0.5 2 3\n", true, at, grey, 255, {2, 3, 1}, 0},
             Case{"\tScaleTo 0.5 2 3 4\n", true, at, grey, 255, {2, 3, 4}, 0},
             Case{"\tScaleBy 0.5 2 3\n", true, at, grey, 255, {2, 3, 1}, 0},
             Case{"\tRotateTo 0.5 30\n", true, at, grey, 255, one, 30},
             Case{"\tRotateBy 0.5 -45\n", true, at, grey, 255, one, -45},
             Case{"\tFadeTo 0.5 300\n", true, at, grey, 44, one, 0},  // low 8 bits
             Case{"\tTintTo 0.5 266 0 255\n", true, at, {10, 0, 255}, 255, one, 0},
             Case{"\tTintBy 0.5 -10 20 0\n", true, at, {90, 120, 100}, 255, one, 0},
             Case{"\tDelayTime 0.3\n", true, at, grey, 255, one, 0},
             Case{"\tBezierBy 1 10 0 0 10 10 10\n", true, {11, 2, 7}, grey, 255, one, 0},
             Case{"\tBezierTo 1 10 0 0 10 10 10\n", true, {10, 0, 7}, grey, 255, one, 0},
         }) {
        reset();
        node->setVisible(c.line.find("Visible") == std::string::npos || !c.visible);
        std::size_t position = 0;
        run(parse(c.line, position));
        EXPECT_EQ(position, c.line.size()) << c.line;
        EXPECT_EQ(node->isVisible(), c.visible) << c.line;
        EXPECT_EQ(node->getPosition3D(), c.position) << c.line;
        EXPECT_EQ(node->getColor(), c.color) << c.line;
        EXPECT_EQ(node->getOpacity(), c.opacity) << c.line;
        EXPECT_EQ(Vec3(node->getScaleX(), node->getScaleY(), node->getScaleZ()), c.scale) << c.line;
        EXPECT_FLOAT_EQ(node->getRotation(), c.rotation) << c.line;
    }
}

TEST_F(ActionLines, TheSetsOwnSettersActOnTheirFirstStep) {
    struct Case {
        std::string line;
        bool visible;
        Vec3 position;
        Vec3 scale;
        Vec3 rotation;
    };
    // The node answers a plane rotation as a turn about -z.
    for (const Case& c : {
             Case{"\tActionReset 0 10 20 2 3 45\n", false, {10, 20, 7}, {2, 3, 1}, {0, 0, -45}},
             Case{"\tActionReset3D 1 1 2 3 4 5 6 7 8 9\n", true, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
             Case{"\tScale 2 3\n", true, {1, 2, 7}, {2, 3, 1}, {0, 0, 0}},
             Case{"\tScale 2 3 4\n", true, {1, 2, 7}, {2, 3, 4}, {0, 0, 0}},
             Case{"\tRotate 30\n", true, {1, 2, 7}, {1, 1, 1}, {0, 0, -30}},
             Case{"\tRotate 10 20 30\n", true, {1, 2, 7}, {1, 1, 1}, {10, 20, 30}},
         }) {
        reset();
        std::size_t position = 0;
        run(parse(c.line, position));
        EXPECT_EQ(node->isVisible(), c.visible) << c.line;
        EXPECT_EQ(node->getPosition3D(), c.position) << c.line;
        EXPECT_EQ(Vec3(node->getScaleX(), node->getScaleY(), node->getScaleZ()), c.scale) << c.line;
        EXPECT_EQ(node->getRotation3D(), c.rotation) << c.line;
    }

    std::size_t position = 0;
    const std::string lines = "\tOpacity 300\n\tPlaceZ -4\n\tSetColor 1 258 3\n";
    for (int i = 0; i < 3; ++i) run(parse(lines, position));
    EXPECT_EQ(node->getOpacity(), 44);
    EXPECT_EQ(node->getLocalZOrder(), -4);
    EXPECT_EQ(node->getColor(), Color3B(1, 2, 3));
}

TEST_F(ActionLines, PlaySwitchPausesOnlyForTheExactZero) {
    // On the heap and held by the node: a released node waits in the delete queue, and its
    // manager must outlive it.
    auto* manager = new ActionManager();
    node->setActionManager(manager);
    manager->release();
    node->runAction(MoveBy::create(10, {10, 0, 0}));
    for (const char* line : {"\tPlaySwitch 00\n", "\tPlaySwitch 0\n", "\tPlaySwitch 1\n"}) {
        std::size_t position = 0;
        run(parse(line, position));
        EXPECT_EQ(manager->isTargetPaused(node), std::string(line) == "\tPlaySwitch 0\n") << line;
    }
    node->stopAllActions();
}

TEST_F(ActionLines, ThreeDimensionalRotationsTakeThreeAngles) {
    std::size_t position = 0;
    run(parse("\tRotateTo 0.5 10 20 30\n", position));
    EXPECT_EQ(node->getRotation3D(), Vec3(10, 20, 30));
    position = 0;
    run(parse("\tRotateBy 0.5 1 2 3\n", position));
    EXPECT_EQ(node->getRotation3D(), Vec3(11, 22, 33));
}

TEST_F(ActionLines, RepeatTakesOnlyItsFirstChildAndTheSecondBecomesItsSibling) {
    const std::string text =
        "\tSequence\n"
        "\t\tRepeat 2\n"
        "\t\t\tMoveBy 1 10 0\n"
        "\t\t\tMoveBy 1 0 5\n"
        "\tMoveBy 1 100 100\n";
    std::size_t position = 0;
    auto* sequence = dynamic_cast<FiniteTimeAction*>(parse(text, position));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(position, text.find("\tMoveBy 1 100"));
    EXPECT_FLOAT_EQ(sequence->getDuration(), 3);
    run(sequence);
    EXPECT_EQ(node->getPosition3D(), Vec3(21, 7, 7));

    // At the top level the second child is read as the next line of the block.
    const std::string top = "\tRepeat 3\n\t\tFadeTo 1 0\n\t\tMoveBy 1 4 0\n";
    position = 0;
    auto* repeat = dynamic_cast<FiniteTimeAction*>(parse(top, position));
    ASSERT_NE(repeat, nullptr);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3);
    run(repeat);
    EXPECT_EQ(node->getOpacity(), 0);
    run(parse(top, position));
    EXPECT_EQ(node->getPosition3D(), Vec3(25, 7, 7));
    EXPECT_EQ(position, top.size());
}

TEST_F(ActionLines, AnInstantActionRepeatedBillionsOfTimesIsSetInOneStep) {
    const std::string text =
        "\tSequence\n"
        "\t\tRepeat 2147483647\n"
        "\t\t\tPlace 7 9\n"
        "\t\tRepeat 0\n"
        "\t\t\tVisible 0\n";
    std::size_t position = 0;
    Action* sequence = parse(text, position);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(position, text.size());
    run(sequence);
    EXPECT_TRUE(sequence->isDone());
    EXPECT_EQ(node->getPosition3D(), Vec3(7, 9, 7));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionLines, EmptyContainersAndUnknownKeywordsGiveNothingButConsumeTheirLine) {
    const std::string text =
        "\tSequence\n"
        "\tSpawn\n"
        "\tRepeat 2\n"
        "\tRepeatForever\n"
        "\tRepeat -10\n\t\tMoveBy 1 100 0\n"
        "\tRepeat 4294967286\n\t\tMoveBy 1 100 0\n"
        "\tBogus 1 2\n"
        "\tmoveBy 1 1 1\n"
        "\tMoveBy 1 3 0\n";
    std::size_t position = 0;
    // Counts that would wrap to billions of repetitions give nothing either.
    for (int i = 0; i < 8; ++i) {
        const std::size_t start = position;
        EXPECT_EQ(parse(text, position), nullptr) << i;
        EXPECT_EQ(text[position - 1], '\n') << i;
        EXPECT_GT(position, start) << i;
    }
    run(parse(text, position));
    EXPECT_EQ(node->getPosition3D(), Vec3(4, 2, 7));

    // An unknown line's deeper lines are read by the enclosing container.
    const std::string inner =
        "\tSequence\n"
        "\t\tBogus\n"
        "\t\t\tMoveBy 1 100 0\n"
        "\t\tMoveBy 1 1 0\n";
    position = 0;
    run(parse(inner, position));
    EXPECT_EQ(node->getPosition3D(), Vec3(105, 2, 7));
    EXPECT_EQ(position, inner.size());
}

TEST_F(ActionLines, OverIndentedChildrenAreStillChildren) {
    const std::string text =
        "\t\tSpawn\n"
        "\t\t\t\t\tFadeTo 1 0\n"
        "\t\t\tMoveBy 2 4 0\n"
        "\t\tVisible 0\n";
    std::size_t position = 0;
    auto* spawn = dynamic_cast<FiniteTimeAction*>(parse(text, position, 1));
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2);
    run(spawn);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getPosition3D(), Vec3(5, 2, 7));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(position, text.find("\t\tVisible"));
}

TEST_F(ActionLines, ALineNotDeeperThanTheDepthIsLeftAlone) {
    std::size_t position = 0;
    EXPECT_EQ(parse("\tVisible 0\n", position, 1), nullptr);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(parse("Visible 0\n", position), nullptr);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(parse("", position), nullptr);
    // The last line may lack its line feed.
    run(parse("\tPlace 3 4", position));
    EXPECT_EQ(position, 10u);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

TEST_F(ActionLines, RepeatForeverIsTheSetsOwnAndKeepsRepeating) {
    const std::string text = "\tRepeatForever\n\t\tMoveBy 1 1 0\n";
    std::size_t position = 0;
    auto* forever = dynamic_cast<RepeatForeverEx*>(parse(text, position));
    ASSERT_NE(forever, nullptr);
    forever->retain();
    EXPECT_FLOAT_EQ(forever->getInnerDuration(), 1);
    forever->startWithTarget(node);
    forever->step(0);
    for (int i = 0; i < 25; ++i) forever->step(0.1f);
    EXPECT_FALSE(forever->isDone());
    EXPECT_NEAR(node->getPosition().x, 3.5f, 1e-4);
    forever->update(1);  // its own update does nothing
    EXPECT_NEAR(node->getPosition().x, 3.5f, 1e-4);
    RepeatForeverEx* copy = forever->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getInnerDuration(), 1);
    forever->release();
}

// Durations that overflow or are not numbers: each tree runs to its end or for 1000 steps, and
// the node's colour and opacity are what the progress of numbers in [0, 1] gives.
TEST_F(ActionLines, DurationsThatOverflowLeaveColoursThatAreNumbers) {
    const Color3B grey{100, 100, 100}, tinted{90, 120, 100};
    const struct {
        const char* lines;
        Color3B color;
        std::uint8_t opacity;
    } cases[] = {
        // An endless repeat comes first, so the tint is never reached.
        {"\tSequence\n\t\tRepeat 4\n\t\t\tSpawn\n\t\t\t\tMoveBy 1e39 10 0\n"
         "\t\tSpawn\n\t\t\tMoveBy 2 10 0\n\t\t\tTintBy 2 -10 20 0\n",
         grey, 255},
        {"\tSequence\n\t\tTintBy inf -10 20 0\n\t\tTintBy inf -10 20 0\n", grey, 255},
        {"\tTintBy inf -10 20 0\n", grey, 255},
        // Beside an endless move, a two-second tint is over at once.
        {"\tSpawn\n\t\tMoveBy inf 10 0\n\t\tTintBy 2 -10 20 0\n", tinted, 255},
        // A duration that is not a number is none.
        {"\tTintBy nan -10 20 0\n", tinted, 255},
        {"\tTintTo nan 0 0 255\n", {0, 0, 255}, 255},
        {"\tFadeTo nan 55\n", grey, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        reset();
        std::size_t position = 0;
        run(parse(c.lines, position));
        EXPECT_EQ(node->getColor(), c.color);
        EXPECT_EQ(node->getOpacity(), c.opacity);
    }
}

// The input a fuzz run found: its tints run inside spawns and repeats beside moves of 1e85
// seconds; read as the set reader reads it, it leaves the node grey.
TEST_F(ActionLines, TheFuzzedTreeOfEndlessMovesLeavesTheColourAsItWas) {
    std::ifstream in(std::string(ZQ_TEST_DATA) + "/animset/tintby-nan.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    std::size_t position = 0, trees = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        if (Action* action = parse(text, position)) {
            ++trees;
            action->retain();
            run(action);
            action->release();
        }
        if (position == start) {  // a line not deeper than depth 0, stepped over as the set reader does
            const std::size_t end = text.find('\n', position);
            position = end == std::string::npos ? text.size() : end + 1;
        }
    }
    EXPECT_EQ(trees, 2u);
    EXPECT_EQ(node->getColor(), (Color3B{100, 100, 100}));
}

TEST_F(ActionLines, CutOrHostileTextNeverReadsPastItsEnd) {
    const std::string text =
        "\tSequence\n\t\tRepeat 2\r\n\t\t\tSpawn\n\t\t\t\tTintBy 1 -1 -2 -3\n\t\t\t\tPlace 1\n"
        "\t\tBezierTo 1 1 2\n\t\tRepeatForever\n\t\t\t\t\t\tMoveTo 1 2 3 4 5 6\n";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string cut = text.substr(0, length);
        std::size_t position = 0;
        for (int lines = 0; position < cut.size() && lines < 20; ++lines) parse(cut, position);
        EXPECT_LE(position, cut.size());
    }
    // Deep nesting stops reading children instead of exhausting the stack.
    std::string deep;
    for (int i = 1; i <= 2000; ++i) deep += std::string(i, '\t') + "Sequence\n";
    std::size_t position = 0;
    for (int lines = 0; position < deep.size() && lines < 3000; ++lines) parse(deep, position);
    EXPECT_EQ(position, deep.size());
}

}  // namespace
}  // namespace engine::extension
