// The view's design resolution under each policy and its touch dispatch with the scripts'
// filters, on a view without a window.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/window/GLView.h"
#include "tests/engine/window/TouchesLeftDown.h"

namespace engine {
namespace {

// Stubs out the window and context calls, leaving the base class's own size and touch code to be
// tested.
class BareView : public GLView {
public:
    void pollEvents() override {}
    int makeContextCurrent(bool) override { return 0; }
    void swapBuffers() override {}
    bool isOpenGLReady() override { return false; }
    bool windowShouldClose() override { return false; }
    void end() override {}
};

struct Dispatched {
    int code;
    std::vector<int> indices;
    std::vector<dmath::Vec2> points;
};

class ScriptedFilter : public TouchFilter {
public:
    // Empty means the filter has no opinion, false refuses the touch and true accepts it. Both
    // kinds of call give this answer and log their phase.
    std::optional<bool> answer;
    std::vector<int> phases;
    std::optional<bool> call(int phase, int, float, float) override {
        phases.push_back(phase);
        return answer;
    }
    std::optional<bool> callWithForce(int phase, int, float, float, float, float) override {
        phases.push_back(phase);
        return answer;
    }
};

class GLViewTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No design size is set, so points reach the dispatcher unscaled unless a test sets one.
        view.setFrameSize(200, 100);
        // The dispatcher is static and captures the fixture, so TearDown has to reset it. It
        // copies ids and positions out at once, so later changes to a touch cannot alter what was
        // recorded.
        GLView::setTouchDispatcher([this](int code, const std::vector<Touch*>& touches) {
            Dispatched event{code, {}, {}};
            for (Touch* touch : touches) {
                event.indices.push_back(touch->getId());
                event.points.push_back(touch->getLocationInView());
            }
            events.push_back(event);
        });
    }
    void TearDown() override {
        // The touch table is shared between views, so a touch left down would take an index from
        // the next test. This runs while the dispatcher is still set and the event list still
        // exists.
        testing::cancelTouchesLeftDown(view);
        GLView::setTouchDispatcher(nullptr);
    }

    // The handlers take arrays; the address of each parameter serves as an array of one.
    void begin(int id, float x, float y) { view.handleTouchesBegin(1, &id, &x, &y); }
    void move(int id, float x, float y) { view.handleTouchesMove(1, &id, &x, &y); }
    void end(int id, float x, float y) { view.handleTouchesEnd(1, &id, &x, &y); }

    BareView view;
    std::vector<Dispatched> events;
};

TEST(GLViewPolicy, FixedHeightWidensTheDesignToTheFrame) {
    BareView view;
    view.setFrameSize(1000, 600);
    // The scale is 600 / 640 = 0.9375. The width becomes 1000 / 0.9375 = 1066.67, rounded up to
    // 1067. That makes the viewport 1067 * 0.9375 = 1000.31 wide, and centring it in the frame
    // puts its x at about -0.16.
    view.setDesignResolutionSize(960, 640, kFixedHeight);
    EXPECT_FLOAT_EQ(view.getScaleX(), 0.9375f);
    EXPECT_FLOAT_EQ(view.getScaleY(), 0.9375f);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1067);
    EXPECT_NEAR(view.getViewPortRect().x, -0.16, 0.005);
    EXPECT_NEAR(view.getViewPortRect().width, 1000.31, 0.005);
    EXPECT_FLOAT_EQ(view.getViewPortRect().height, 600);
}

TEST(GLViewPolicy, EachPolicyScalesAsItSays) {
    struct Case {
        int policy;
        float scaleX, scaleY, originX, originY;
    };
    // Frame 400 x 100 for a design of 200 x 100.
    for (const Case& c : {Case{kExactFit, 2, 1, 0, 0}, Case{kNoBorder, 2, 2, 0, 25}, Case{kShowAll, 1, 1, 0, 0},
                          Case{kFixedWidth, 2, 2, 0, 0}}) {
        BareView view;
        view.setFrameSize(400, 100);
        // The axis ratios are 2 and 1. Exact fit keeps both, no border takes the larger and show
        // all the smaller. With no border only 50 of the 100 design units fit in height, so the
        // visible part starts at 25. Fixed width also scales by 2 but shortens the design to 50,
        // so nothing is cut off.
        view.setDesignResolutionSize(200, 100, c.policy);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX) << c.policy;
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY) << c.policy;
        EXPECT_FLOAT_EQ(view.getVisibleOrigin().x, c.originX) << c.policy;
        EXPECT_FLOAT_EQ(view.getVisibleOrigin().y, c.originY) << c.policy;
    }
}

TEST(GLViewPolicy, AZeroDesignSizeIsIgnored) {
    BareView view;
    view.setFrameSize(400, 100);
    // One zero side is enough to have the call ignored: the policy stays unknown and the design
    // size remains that of the frame.
    view.setDesignResolutionSize(0, 640, kShowAll);
    EXPECT_EQ(view.getResolutionPolicy(), kUnknownPolicy);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 400);
}

TEST_F(GLViewTouchTest, ATouchBeginsMovesAndEndsWithOneIndex) {
    begin(77, 10, 20);
    begin(77, 30, 30);  // the same platform id again: ignored until it ends
    move(77, 15, 25);
    end(77, 16, 26);
    // Three events from four calls, as the repeated begin adds none. The platform id 77 is
    // translated to index 0, and the end frees both the index bit and the id's entry.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, kTouchBegan);
    EXPECT_EQ(events[0].indices, std::vector<int>{0});
    EXPECT_EQ(events[1].code, kTouchMoved);
    EXPECT_FLOAT_EQ(events[1].points[0].x, 15);
    EXPECT_EQ(events[2].code, kTouchEnded);
    EXPECT_EQ(touchTable().mask, 0u);
    EXPECT_TRUE(touchTable().indexOfId.empty());
}

TEST_F(GLViewTouchTest, ARefusedBeginFreesItsIndexForTheNextTouch) {
    auto filter = std::make_shared<ScriptedFilter>();
    // The refused touch is never dispatched and must not keep its index, or the touch with id 2
    // would get 1 instead of 0.
    filter->answer = false;
    view.setTouchFilterCallback(filter);
    begin(1, 10, 10);
    EXPECT_TRUE(events.empty());
    filter->answer = std::nullopt;  // None leaves the touch accepted
    begin(2, 10, 10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].indices, std::vector<int>{0});
}

TEST_F(GLViewTouchTest, TheForceFilterHasTheLastWordAndCancelReachesFiltersAsAnEnd) {
    auto plain = std::make_shared<ScriptedFilter>();
    auto force = std::make_shared<ScriptedFilter>();
    // The filters disagree and the touch still begins, so the force filter's answer overrides the
    // plain one. The plain filter is asked all the same, as its logged phase 0 shows.
    plain->answer = false;
    force->answer = true;
    view.setTouchFilterCallback(plain);
    view.setTouchForceFilterCallback(force);
    begin(5, 10, 10);
    ASSERT_EQ(events.size(), 1u);
    int id = 5;
    float x = 1, y = 1;
    view.handleTouchesCancel(1, &id, &x, &y);
    EXPECT_EQ(events.back().code, kTouchCancelled);
    // Filters see phase 2 for the cancel, while the dispatcher is told kTouchCancelled.
    EXPECT_EQ(plain->phases, (std::vector<int>{0, 2}));
}

TEST_F(GLViewTouchTest, OutOfRangePointsAreTheLimitsOfBeginAndEnd) {
    begin(1, 100000, 0);  // exactly 100000 is accepted
    ASSERT_EQ(events.size(), 1u);
    end(1, 100000, 0);  // an end there is not dispatched, yet the touch goes
    EXPECT_EQ(events.size(), 1u);
    // The index has to be freed even when the end is not dispatched, or it would stay taken.
    EXPECT_EQ(touchTable().mask, 0u);
}

TEST_F(GLViewTouchTest, TheSixteenthTouchIsDropped) {
    // Fifteen indices exist, which makes the mask 0x7FFF, its fifteen low bits. The last begin
    // finds none free and raises no event.
    for (int id = 0; id < 16; ++id) begin(100 + id, 1, 1);
    EXPECT_EQ(events.size(), 15u);
    EXPECT_EQ(touchTable().mask, 0x7FFFu);
}

TEST_F(GLViewTouchTest, PointsAreInDesignCoordinatesOfTheViewport) {
    // The 200 by 100 frame has the same shape as the design, so there is no border to subtract and
    // (40, 20) is simply halved to (20, 10).
    view.setDesignResolutionSize(100, 50, kShowAll);  // scale 2
    begin(3, 40, 20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].points[0].x, 20);
    EXPECT_FLOAT_EQ(events[0].points[0].y, 10);
}

}  // namespace
}  // namespace engine
