// C_publicEx: cubic and call driving actions feeding update handlers, and their bad input.
#include "BindingTestHost.h"

namespace engine::testing {
namespace {

// Drives script actions on a node and checks what their handlers receive or change. SetUp gives
// the script a node `n`, a list `seen` and a handler `record` that appends each value it gets,
// rounded to five places. A test assigns its action to `a`, connects handlers and then calls
// stepTo or stepOnce, which both work on those globals, so `a` must exist first. Results are read
// back from `seen`, the node or the log.
class UpdateActions : public BindingTest {
protected:
    // Runs the driving action held by `a` on node `n` and steps it to the progress t.
    void stepTo(float t) {
        // The zero step delivers a value of its own, so each run adds two entries to `seen` and
        // the one for t comes last.
        run("a.StartWithTarget(n); a.Step(0); a.Step(" + std::to_string(t) + ")");
    }
    // One step of a call action, which ends on it.
    void stepOnce() { run("a.StartWithTarget(n); a.Step(0)"); }
    void SetUp() override {
        BindingTest::SetUp();
        run("n = CNode(); seen = []\nrecord = CUpdateCallFunc(lambda node, v: seen.append(round(v, 5)))");
    }
};

TEST_F(UpdateActions, CubicSegmentsGiveTheCurveValue) {
    run("a = CActionCubic([0, 1], [0, 0], [0, 0], [3, 0], [-2, 0], 1.0); a.connect(record)");
    stepTo(0.5f);
    stepTo(0.25f);
    // The lists after the knots are the constant, linear, quadratic and cubic coefficients, so
    // this is 3t² - 2t³: 0.75 - 0.25 = 0.5 at 0.5, and 0.1875 - 0.03125 = 0.15625 at 0.25.
    EXPECT_EQ(evalText("seen[1::2]"), "[0.5, 0.15625]");
    run("seen.clear(); a = CActionCubic([0, 0.5, 1], [1, 2, 3], [0]*3, [0]*3, [0]*3, 1.0); a.connect(record)");
    stepTo(0.5f);
    EXPECT_EQ(evalText("seen[-1]"), "2.0");  // the later segment at an inner knot
    run("seen.clear(); a = CActionCubic([0.2, 0.4], [1, 1], [0, 0], [0, 0], [0, 0], 1.0); a.connect(record)");
    stepTo(0.8f);
    EXPECT_EQ(evalText("seen[-1]"), "0.0");  // outside the knots
    // Without knots the progress itself is the value.
    run("seen.clear(); a = CActionCubic([], [], [], [], [], 1.0); a.connect(record)");
    stepTo(0.3f);
    EXPECT_EQ(evalText("seen[-1]"), "0.3");
    // One knot spans no segment, so the constant 7 is not used even at the knot.
    run("seen.clear(); a = CActionCubic([0.5], [7], [0], [0], [0], 1.0); a.connect(record)");
    stepTo(0.5f);
    EXPECT_EQ(evalText("seen[-1]"), "0.0");
}

TEST_F(UpdateActions, HandlersApplyTheirValues) {
    run("a = CActionCall()\n"
        "for h in (CUpdateOpacity(0, 300), CUpdateColor((0, 0, 0), [10, 20, 300]), CUpdateXY((0, 0), (4, 6)),"
        " CUpdateZOrder(0, 5.7), CUpdateScaleX(1, 3), CUpdateVisible(0), record):\n    a.connect(h)");
    stepOnce();
    // The handlers get 1.0 and land on their end values: 300 keeps its low byte, 300 - 256 = 44,
    // and the order 5.7 is cut to 5.
    EXPECT_EQ(evalText("(n.GetOpacity(), n.GetColor(), n.GetPos(), n.GetZ(), n.GetScale(), n.IsVisible())"),
              "(44, (10, 20, 44), (4.0, 6.0), 5, (3.0, 1.0), 0)");
    EXPECT_EQ(evalText("seen"), "[1.0]");  // a call action applies each handler once
    EXPECT_EQ(evalLong("a.IsDone()"), 1);
}

TEST_F(UpdateActions, RotationsWrapIntoOneTurnAndHugeAnglesEnd) {
    run("a = CActionCubic([], [], [], [], [], 1.0); a.connect(CUpdateRotate(350, 20))");
    stepTo(1.0f);
    // The second number is added to the start: 350 + 20 = 370, which wraps to 10. Half way the sum
    // is exactly 360 and stays 360.
    EXPECT_EQ(evalText("n.GetRotation()"), "10.0");
    stepTo(0.5f);
    EXPECT_EQ(evalText("n.GetRotation()"), "360.0");
    for (const char* start : {"1e30", "-1e30", "float('inf')", "float('-inf')", "float('nan')"}) {
        run(std::string("a = CActionCall(); a.connect(CUpdateRotate(") + start + ", 0))");
        stepTo(0);
        // A NaN result fails these comparisons too, so both bounds together demand a real angle.
        EXPECT_GE(PyFloat_AsDouble(eval("n.GetRotation()").get()), 0.0) << start;
        EXPECT_LE(PyFloat_AsDouble(eval("n.GetRotation()").get()), 360.0) << start;
    }
}

TEST_F(UpdateActions, ShortListsAreRefusedAndReported) {
    for (const char* code : {"CActionCubic([0, 0.5, 1], [0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], 1)",
                             "CActionCubic([0, 1], 5, [0], [0], [0], 1)", "CUpdateColor((1, 2), (1, 2, 3))",
                             "CUpdateXY((1,), (1, 2))", "CUpdateOpacity('x', 1)"}) {
        run(std::string("bad = ") + code);
        EXPECT_EQ(takeError(), "") << code;
        // A refused cubic is still an action that takes handlers, while the refused update
        // handlers have no `connect`.
        EXPECT_EQ(evalText("bad.connect(record) if hasattr(bad, 'connect') else 'empty'"),
                  std::string(code).rfind("CActionCubic", 0) == 0 ? "None" : "empty")
            << code;
    }
    drainLog();
    EXPECT_GE(logCount("PY_Cubic_Init"), 2);
    EXPECT_GE(logCount("PY_CColor_Init"), 1);
    EXPECT_GE(logCount("PY_CSetXY_Init"), 1);
}

TEST_F(UpdateActions, CallbackErrorsArePrintedAndCleared) {
    run("def bad(node, v):\n    raise ValueError('tween boom')\n"
        "a = CActionCall(); a.connect(CUpdateCallFunc(bad)); a.connect(record)");
    stepOnce();
    EXPECT_EQ(takeError(), "");
    EXPECT_EQ(evalText("seen"), "[1.0]");  // the next handler still ran
    drainLog();
    EXPECT_GE(logCount("tween boom"), 1);
}

TEST_F(UpdateActions, ConnectRefusesOtherObjectsAndActionsDoNotCopy) {
    run("a = CActionCall()");
    EXPECT_EQ(raised("a.connect(CNode())"), "TypeError");
    EXPECT_EQ(evalText("(a.Reverse(), a.Clone(), CActionCubic([], [], [], [], [], 1).Clone())"), "(None, None, None)");
    EXPECT_EQ(evalText("type(a).__name__"), "CCall");
    EXPECT_EQ(evalText("CUpdateCallFunc(5).__class__.__name__"), "CCUpdateCallFunc");
}

}  // namespace
}  // namespace engine::testing
