// C_math through the interpreter: node-space conversions and axes, transforms, the ray tests,
// and the CMatrix and CQuat value types, with the neutral answers for None or a dead node and
// TypeError for arguments of the wrong kind.
#include "BindingTestHost.h"
#include "bindings/MathModule.h"
#include "engine/base/Log.h"
#include "script/BuiltinModules.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Each test gets the module, a parent at the origin with a child at (100, 0), and a node wrapper
// named dead. The helper near compares nested tuples item by item within a tolerance, and the
// lengths must match too.
class MathModule : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        // The module has to be installed before the script below imports it by name.
        ASSERT_NE(Python::installModule("C_math", PyInit_C_math), nullptr);
        // dead is made with __new__ alone, so __init__ never ran and there is no node behind it.
        // It has the right type, which separates it from an argument of the wrong kind.
        run("import C_math\nfrom C_math import CMatrix, CQuat\n"
            "def near(a, b, eps=1e-4):\n"
            "    if isinstance(a, (tuple, list)): return len(a) == len(b) and all(near(x, y, eps) for x, y in zip(a, b))\n"
            "    return abs(a - b) <= eps\n"
            "parent = CNode(); child = CNode(); parent.AddChild(child); child.SetPos(100, 0)\n"
            "dead = CNode.__new__(CNode)");
    }
    void TearDown() override {
        // One test switches the debug check on. Switching it off here keeps that setting from
        // reaching the next test.
        setDebugCheckEnabled(false);
        BindingTest::TearDown();
    }
    // The message of the TypeError the statement raises ("" when none), cleared.
    std::string typeError(const std::string& statement) {
        // The statement becomes one indented line of the try body, so it must fit on a single
        // line. Message is emptied only after the statement succeeds, and exceptions other than
        // TypeError are left uncaught.
        run("try:\n    " + statement + "\n    message = ''\nexcept TypeError as e:\n    message = str(e)");
        return evalText("message");
    }
};

TEST_F(MathModule, PointsAndDirectionsBetweenNodeAndWorldSpace) {
    // A direction ignores the node's position and a point includes it: (1, 0, 0) stays as it is as
    // a vector and becomes (101, 0, 0) as a point.
    EXPECT_EQ(evalText("(C_math.Vec3ConvertToWorldSpace(child, (1, 0, 0)), "
                       "C_math.Point3ConvertToWorldSpace(child, (1, 0, 0)))"),
              "((1.0, 0.0, 0.0), (101.0, 0.0, 0.0))");
    // Both node-space conversions take the point with the node's translation.
    EXPECT_EQ(evalText("(C_math.Vec3ConvertToNodeSpace(child, (101, 2, 3)), "
                       "C_math.Point3ConvertToNodeSpace(child, (101, 2, 3)))"),
              "((1.0, 2.0, 3.0), (1.0, 2.0, 3.0))");
    // A quarter turn about z: right is +y, up is -x, forward is the negated z column.
    run("C_math.SetNodeRotationQuat(child, 0, 0, 0.70710678, 0.70710678)");
    // The quaternion is in x, y, z, w order, so (0, 0, 0.7071, 0.7071) is 90 degrees about z. It
    // takes (1, 0, 0) to (0, 1, 0), and the point version then adds the node's 100 on x. The
    // rounded components make exact comparison impossible, hence near.
    EXPECT_EQ(evalLong("near(C_math.GetNodeWorldRightVec(child), (0, 1, 0)) and "
                       "near(C_math.GetNodeWorldUpVec(child), (-1, 0, 0)) and "
                       "near(C_math.GetNodeWorldForwardVec(child), (0, 0, -1)) and "
                       "near(C_math.GetNodeRotationQuat(child), (0, 0, 0.70710678, 0.70710678)) and "
                       "near(C_math.Vec3ConvertToWorldSpace(child, (1, 0, 0)), (0, 1, 0)) and "
                       "near(C_math.Point3ConvertToWorldSpace(child, (1, 0, 0)), (100, 1, 0))"),
              1);
    // Vec3Normalize takes three numbers while its neighbours take tuples. The result is in single
    // precision, so 3 / 5 prints as 0.6000000238418579, and a zero vector comes back as zeros
    // instead of dividing by its length.
    EXPECT_EQ(evalText("(C_math.Vec3Cross((1, 0, 0), (0, 1, 0)), C_math.Vec3Dot((1, 2, 3), (4, 5, 6)), "
                       "C_math.Vec3Normalize(0, 3, 4), C_math.Vec3Normalize(0, 0, 0))"),
              "((0.0, 0.0, 1.0), 32.0, (0.0, 0.6000000238418579, 0.800000011920929), (0.0, 0.0, 0.0))");
}

TEST_F(MathModule, NoneOrADeadNodeGivesTheNeutralAnswers) {
    const char* identity = "(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)";
    // Both names go through the same checks because a dead wrapper must behave exactly as None
    // does here, without raising.
    for (const char* node : {"None", "dead"}) {
        SCOPED_TRACE(node);
        run(std::string("n = ") + node);
        // Points and vectors come back unchanged, the three axes all answer (0, 0, 1), the
        // rotation is the identity and the box is four zeros. The two setters do nothing and
        // return None.
        EXPECT_EQ(evalText("(C_math.Vec3ConvertToWorldSpace(n, (1, 2, 3)), C_math.Point3ConvertToWorldSpace(n, (1, 2, 3)), "
                           "C_math.Point3ConvertToNodeSpace(n, (1, 2, 3)), C_math.GetNodeWorldForwardVec(n), "
                           "C_math.GetNodeWorldRightVec(n), C_math.GetNodeWorldUpVec(n), C_math.GetNodeRotationQuat(n), "
                           "C_math.SetNodeRotationQuat(n, 1, 0, 0, 0), C_math.GetNodeBoundingBoxInWorldSpace(n), "
                           "C_math.SetNodeToParentTransform(n, CMatrix()))"),
                  "((1.0, 2.0, 3.0), (1.0, 2.0, 3.0), (1.0, 2.0, 3.0), (0.0, 0.0, 1.0), (0.0, 0.0, 1.0), "
                  "(0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0), None, (0.0, 0.0, 0.0, 0.0), None)");
        EXPECT_EQ(evalText("C_math.GetNodeToParentTransform(n)"), identity);
        EXPECT_EQ(evalText("C_math.GetNodeToWorldTransform(n)"), identity);
        // With no source node the answer is the identity split into translation, rotation and
        // scale, even though the other node is a live one placed at (100, 0).
        EXPECT_EQ(evalText("C_math.ConvertNodeToOtherNodeTransform(n, child)"),
                  "((0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0), (1.0, 1.0, 1.0))");
    }
}

TEST_F(MathModule, ArgumentsOfTheWrongKindRaiseTypeErrorNamingTheFunction) {
    // A matrix of None has a message of its own, different from the one for an object of another
    // type. For node arguments None is legal, so the wrong-kind rows use a number, a string or a
    // matrix.
    const std::pair<const char*, const char*> cases[] = {
        {"C_math.GetNodeWorldUpVec(5)", "C_math.GetNodeWorldUpVec: node must be a node or None"},
        {"C_math.GetNodeToWorldTransform(CMatrix())", "C_math.GetNodeToWorldTransform: node must be a node or None"},
        {"C_math.ConvertNodeToOtherNodeTransform(child, 'x')", "C_math.ConvertNodeToOtherNodeTransform: other must be a node or None"},
        {"C_math.SetNodeToParentTransform(child, CQuat())", "C_math.SetNodeToParentTransform: matrix must be a live CMatrix"},
        {"C_math.SetNodeToParentTransform(child, None)", "C_math.SetNodeToParentTransform Matrix must not be None!"},
        {"C_math.IntersectRayWithTriangle((0, 0, 1), (0, 0, -1), (1, 0, 0), (0, 1, 0), (0, 0, 0), node=3)",
         "C_math.IntersectRayWithTriangle: node must be a node or None"},
        {"CMatrix().Multiply(CQuat())", "CMatrix.Multiply: argument 1 must be a live CMatrix"},
        {"CQuat().Multiply(child)", "CQuat.Multiply: argument 1 must be a live CQuat"},
    };
    for (const auto& [statement, message] : cases) EXPECT_EQ(typeError(statement), message) << statement;
    // gone is a real CMatrix by type but was never initialised, and it is refused with the same
    // message as a CQuat. The check therefore looks at the value behind the wrapper as well as the
    // type.
    run("gone = CMatrix.__new__(CMatrix)");
    EXPECT_EQ(typeError("CMatrix().Multiply(gone)"), "CMatrix.Multiply: argument 1 must be a live CMatrix");
}

TEST_F(MathModule, TransformsOfNodesAndBetweenNodes) {
    // The sixteen numbers run column by column, so the translation (5, 6, 7) sits at indices 12 to
    // 14 and the scale of 2 on the diagonal.
    run("m = CMatrix(); m.SetValue((2, 0, 0, 0,  0, 2, 0, 0,  0, 0, 2, 0,  5, 6, 7, 1))\n"
        "C_math.SetNodeToParentTransform(child, m)");
    EXPECT_EQ(evalText("C_math.GetNodeToParentTransform(child)"),
              "(2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 5.0, 6.0, 7.0, 1.0)");
    run("parent.SetPos(10, 20)");
    // The child's scale is applied first, then its translation, then the parent's: (1, 1, 1)
    // becomes (2, 2, 2), then (7, 8, 9), then (17, 28, 9).
    EXPECT_EQ(evalText("C_math.Point3ConvertToWorldSpace(child, (1, 1, 1))"), "(17.0, 28.0, 9.0)");
    EXPECT_EQ(evalLong("near(C_math.ConvertNodeToOtherNodeTransform(child, child), ((0, 0, 0), (0, 0, 0, 1), (1, 1, 1)))"),
              1);
    // Relative to its parent the child keeps its own translation, (5, 6, 7). The parent's (10, 20)
    // cancels out here and appears in the next check, where None as the target means world space
    // and gives (15, 26, 7).
    EXPECT_EQ(evalLong("near(C_math.ConvertNodeToOtherNodeTransform(child, parent), ((5, 6, 7), (0, 0, 0, 1), (2, 2, 2)))"),
              1);
    EXPECT_EQ(evalLong("near(C_math.ConvertNodeToOtherNodeTransform(child, None), ((15, 26, 7), (0, 0, 0, 1), (2, 2, 2)))"),
              1);
}

TEST_F(MathModule, RaysAgainstTrianglesAndBoxes) {
    // hit calls both triangle functions with the same arguments, so each row below requires the
    // two to agree. square holds three corners of a square, which make up one half of it.
    run("tri = ((-1, -1, 0), (1, -1, 0), (0, 1, 0))\nsquare = ((1, 1, 0), (1, -1, 0), (-1, -1, 0))\n"
        "def hit(src, dst, points, **kw):\n"
        "    return (C_math.IntersectRayWithTriangle(src, dst, *points, **kw), "
        "C_math.IntersectRayWithTriangleD(src, dst, *points, **kw))");
    // The point (-0.5, 0.5) lies in the half of the square that the three corners leave out, so it
    // is missed until checkSymmetry covers the mirrored half. Three equal corners give no hit. The
    // box is given as minimum then maximum, a ray running along its y = 1 face counts as a miss,
    // and so does a segment that ends at x = -0.1, short of the box.
    const std::pair<const char*, const char*> cases[] = {
        {"hit((0, 0, 1), (0, 0, -1), tri)", "((0.0, 0.0, 0.0), (0.0, 0.0, 0.0))"},
        // t = 1 / 0.9 lies past the segment's end.
        {"hit((0, 0, 1), (0, 0, 0.1), tri)", "(None, None)"},
        {"hit((0, 0, 1), (0, 0, -1), ((0, 0, 0),) * 3)", "(None, None)"},
        {"hit((-0.5, 0.5, 5), (-0.5, 0.5, -5), square)", "(None, None)"},
        {"hit((-0.5, 0.5, 5), (-0.5, 0.5, -5), square, checkSymmetry=True)", "((-0.5, 0.5, 0.0), (-0.5, 0.5, 0.0))"},
        // The triangle is in the node's space: the node sits at (100, 0).
        {"hit((100, 0, 1), (100, 0, -1), tri, node=child)", "((100.0, 0.0, 0.0), (100.0, 0.0, 0.0))"},
        {"hit((0, 0, 1), (0, 0, -1), tri, node=None)", "((0.0, 0.0, 0.0), (0.0, 0.0, 0.0))"},
        {"C_math.IntersectRayWithAABB((-5, 0.5, 0.5), (5, 0.5, 0.5), (0, 0, 0, 1, 1, 1))", "(0.0, 0.5, 0.5)"},
        {"C_math.IntersectRayWithAABB((-5, 1, 0.5), (5, 1, 0.5), (0, 0, 0, 1, 1, 1))", "None"},
        {"C_math.IntersectRayWithAABB((-5, 0.5, 0.5), (-0.1, 0.5, 0.5), (0, 0, 0, 1, 1, 1))", "None"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(evalText(expression), expected) << expression;
}

TEST_F(MathModule, RayArgumentsThatDoNotParseLogTheirLine) {
    setDebugCheckEnabled(true);
    CapturedErrors errors;
    // The log lines do not identify the function called: the D variant logs under the name without
    // the D, and the box test does so for its raySrc and pyAABB lines. The rows also show that a
    // list is refused where a tuple is wanted, as are tuples that are too short.
    const std::pair<const char*, const char*> cases[] = {
        {"C_math.IntersectRayWithTriangle((0, 0, 1), (0, 0, -1))", "C_math.IntersectRayWithTriangle params error!"},
        {"C_math.IntersectRayWithTriangleD([0, 0, 1], (0, 0, -1), (1, 0, 0), (0, 1, 0), (0, 0, 0))",
         "C_math.IntersectRayWithTriangle raySrc format error!"},
        {"C_math.IntersectRayWithTriangle((0, 0, 1), (0, 'z', -1), (1, 0, 0), (0, 1, 0), (0, 0, 0))",
         "C_math.IntersectRayWithTriangle rayDst format error!"},
        {"C_math.IntersectRayWithTriangle((0, 0, 1), (0, 0, -1), (1, 0), (0, 1, 0), (0, 0, 0))",
         "C_math.IntersectRayWithTriangle triP1 format error!"},
        {"C_math.IntersectRayWithTriangleD((0, 0, 1), (0, 0, -1), (1, 0, 0), [0, 1, 0], (0, 0, 0))",
         "C_math.IntersectRayWithTriangle triP2 format error!"},
        {"C_math.IntersectRayWithTriangle((0, 0, 1), (0, 0, -1), (1, 0, 0), (0, 1, 0), None)",
         "C_math.IntersectRayWithTriangle triP3 format error!"},
        {"C_math.IntersectRayWithAABB((0, 0, 1), (0, 0, -1))", "C_math.IntersectRayWithAABB params error!"},
        {"C_math.IntersectRayWithAABB((0, 0), (0, 0, -1), (0, 0, 0, 1, 1, 1))",
         "C_math.IntersectRayWithTriangle raySrc format error!"},
        {"C_math.IntersectRayWithAABB((0, 0, 1), (0, 0, -1), (0, 0, 0, 1, 1))",
         "C_math.IntersectRayWithTriangle pyAABB format error!"},
    };
    for (const auto& [statement, line] : cases) {
        // Two of the rows expect the same raySrc line, so an absolute count would be wrong for the
        // second. Comparing with the count taken just before the call asks for exactly one new
        // line per row.
        const int before = errors.count(line);
        EXPECT_EQ(raised(statement), "TypeError") << statement;
        EXPECT_EQ(errors.count(line), before + 1) << statement;
    }
}

TEST_F(MathModule, MatrixValues) {
    EXPECT_EQ(evalText("CMatrix().GetValue()"),
              "(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)");
    run("t = CMatrix(); t.SetValue((1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  5, 6, 7, 1))");
    // The translation is added to a point and left out for a vector: (1, 2, 3) becomes (6, 8, 10)
    // in the first case and stays the same in the second.
    EXPECT_EQ(evalText("(t.TransformPoint(1, 2, 3), t.TransformVector(1, 2, 3))"), "((6.0, 8.0, 10.0), (1.0, 2.0, 3.0))");
    run("z = CMatrix(); z.SetValue((0,) * 16)");
    // A matrix of zeros has no inverse. The answer is sixteen zeros, not an exception, so a caller
    // has to recognise that case by the values.
    EXPECT_EQ(evalText("z.GetInversed()"), "(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)");
    // A rotation by a quarter turn about x, scaled and moved: times its inverse is the
    // identity, and its parts recompose to it.
    run("r = CMatrix(); r.SetValue((2, 0, 0, 0,  0, 0, 3, 0,  0, -4, 0, 0,  5, 6, 7, 1))\n"
        "inv = CMatrix(); inv.SetValue(r.GetInversed())\n"
        "parts = r.Decompose()");
    EXPECT_EQ(evalLong("near(r.Multiply(inv), CMatrix().GetValue())"), 1);
    // The scale is the length of each column: (2, 0, 0), (0, 0, 3) and (0, -4, 0) give 2, 3 and 4.
    // What remains after dividing by them is the quarter turn about x.
    EXPECT_EQ(evalLong("near(parts, ((5, 6, 7), (0.70710678, 0, 0, 0.70710678), (2, 3, 4)))"), 1);
    // Multiply returns a plain tuple, so each product has to be put into a CMatrix before it can
    // be multiplied again. The order is translation times rotation times scale, so that the scale
    // acts on a point first; swapping the factors would give another matrix because the scale is
    // uneven.
    run("(tx, ty, tz), q, (sx, sy, sz) = parts\n"
        "rot = CQuat(); rot.SetValue(q)\nangle, axis = rot.ToAxisAngle()\n"
        "back = CMatrix(); back.SetValue((sx,0,0,0, 0,sy,0,0, 0,0,sz,0, tx,ty,tz,1))\n"
        "turn = CMatrix(); turn.SetValue((1,0,0,0, 0,0,1,0, 0,-1,0,0, 0,0,0,1))\n"
        "moved = CMatrix(); moved.SetValue((1,0,0,0, 0,1,0,0, 0,0,1,0, tx,ty,tz,1))\n"
        "scaled = CMatrix(); scaled.SetValue((sx,0,0,0, 0,sy,0,0, 0,0,sz,0, 0,0,0,1))\n"
        "tr = CMatrix(); tr.SetValue(moved.Multiply(turn))");
    // The angle is in degrees, and the recomposed matrix is compared within the tolerance because
    // the quaternion and scale went through square roots.
    EXPECT_EQ(evalLong("near(angle, 90) and near(axis, (1, 0, 0)) and near(tr.Multiply(scaled), r.GetValue())"), 1);
    // Multiply leaves both matrices as they were; the other one is applied first.
    EXPECT_EQ(evalText("(t.Multiply(z)[12:], z.Multiply(t)[15], t.GetValue()[12:])"),
              "((0.0, 0.0, 0.0, 0.0), 0.0, (5.0, 6.0, 7.0, 1.0))");
    // SetValue wants a tuple: sixteen zeros in a list are refused, though the same values in a
    // tuple were accepted above.
    EXPECT_EQ(raised("t.SetValue([0] * 16)"), "TypeError");
    EXPECT_EQ(raised("t.TransformPoint('a', 2, 3)"), "TypeError");
}

TEST_F(MathModule, QuaternionValues) {
    EXPECT_EQ(evalText("CQuat().GetValue()"), "(0.0, 0.0, 0.0, 1.0)");
    // ToAxisAngle returns the angle in degrees first and then the axis, so these components give
    // 90 and (0, 0, 1).
    run("q = CQuat(); q.SetValue((0, 0, 0.7071068, 0.7071068))\nangle, axis = q.ToAxisAngle()");
    EXPECT_EQ(evalLong("near(angle, 90) and near(axis, (0, 0, 1))"), 1);
    run("zero = CQuat(); zero.SetValue((0, 0, 0, 0))\ntwo = CQuat(); two.SetValue((0, 0, 0, 2))\n"
        "y = CQuat(); y.SetValue((0, 1, 0, 0))");
    // The inverse is the conjugate divided by the squared length: for w = 2 that is 2 / 4 = 0.5,
    // and for the unit quaternion y it equals the conjugate. A zero quaternion gives zeros for
    // both operations. The comparison is on text, so the sign of the negated zeros matters, and
    // the last item shows that the calls left two unchanged.
    EXPECT_EQ(evalText("(zero.GetInversed(), zero.GetNormalized(), two.GetInversed(), two.GetNormalized(), "
                       "y.GetInversed(), y.GetConjugated(), two.GetValue())"),
              "((0.0, 0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 0.0), (-0.0, -0.0, -0.0, 0.5), (0.0, 0.0, 0.0, 1.0), "
              "(-0.0, -1.0, -0.0, 0.0), (-0.0, -1.0, -0.0, 0.0), (0.0, 0.0, 0.0, 2.0))");
    // Two quarter turns about z are a half turn; a quarter turn times its inverse is none.
    run("qi = CQuat(); qi.SetValue(q.GetInversed())\nhalf = CQuat(); half.SetValue(q.Multiply(q))");
    // Multiplying q by itself gives z = 2 * 0.7071 * 0.7071 = 1 and w = 0.7071 * 0.7071 - 0.7071 *
    // 0.7071 = 0, which is the 180 degrees checked at the end.
    EXPECT_EQ(evalLong("near(half.GetValue(), (0, 0, 1, 0)) and near(q.Multiply(qi), (0, 0, 0, 1)) and "
                       "near(half.ToAxisAngle()[0], 180)"),
              1);
}

TEST_F(MathModule, DeadValuesWarnAndASecondInitReplacesTheValue) {
    // The capture has to exist before the second __init__ below, whose error it counts. The
    // warnings for dead values are counted separately through logCount.
    CapturedErrors errors;
    run("m = CMatrix.__new__(CMatrix)\nq = CQuat.__new__(CQuat)");
    EXPECT_EQ(evalText("(m.GetValue(), q.ToAxisAngle())"), "(None, None)");
    EXPECT_EQ(logCount("Warning: Matrix GetValue failed!"), 1);
    EXPECT_EQ(logCount("Warning: Quat ToAxisAngle failed!"), 1);
    // The second __init__ is reported but still takes effect: the threes are replaced by the
    // identity, so the first two values read 1.0 and 0.0.
    run("n = CMatrix(); n.SetValue((3,) * 16); n.__init__()");
    EXPECT_EQ(evalText("n.GetValue()[:2]"), "(1.0, 0.0)");
    EXPECT_EQ(errors.count("ERROR: Instance is __init__ more than one!"), 1);
}

}  // namespace
}  // namespace engine::testing
