// Ribbon strips: the two- and four-vertex segments with their repeats, the three faces, faded
// widths and colours, the joined ribbon's hidden first point, and the vertex limit.
#include "effects/RibbonBatches.h"
#include "effects/RibbonEmitter.h"
#include "effects/UnitMath.h"
#include "tests/effects/EmitterFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace Eff3D::testing {
namespace {

using engine::Vec3;

struct Expected {
    Vec3 position;
    float u, v;
};

class RibbonFillTest : public EmitterTest {
protected:
    void SetUp() override {
        EmitterTest::SetUp();
        SetOneBurst(ribbonRes, 1000, 1);
    }
    // One unit whose ribbon holds points at x = 0 and x = 1, width 2, full life.
    CRibbonEffect2& twoPointRibbon() {
        emitter = std::make_unique<CRibbonEmitter>(&effect, &ribbonRes, 1, 1);
        emitter->Tick(CEmitter::kStep, true);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        EXPECT_EQ(emitter->LiveCount(), 1u);
        CRibbonEffect2& r = *emitter->Ribbon(emitter->Store().Live()[0]);
        // The step above already took a sample. It is thrown away, and since the reset leaves
        // pointCounter running, counter and ordinals are set by hand below to match a fresh trail
        // of two points.
        r.ResetTrail();
        r.color = {10, 20, 30, 200};
        r.AddPoint({0, 0, 0}, {}, 2, CEmitter::kStep);
        r.AddPoint({1, 0, 0}, {}, 2, CEmitter::kStep);
        r.pointCounter = 2;
        r.points[0].ordinal = 0, r.points[1].ordinal = 1;
        batch.emitters = {emitter.get()};
        batch.res = &ribbonRes;
        batch.effect = &effect;
        batch.createProxy();
        return r;
    }
    void expectStrip(std::uint32_t count, const std::vector<Expected>& want) {
        ASSERT_EQ(count, want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            SCOPED_TRACE(k);
            const RibbonVertex& v = batch.vertices[k];
            EXPECT_NEAR(v.position.x, want[k].position.x, 1e-6f);
            EXPECT_NEAR(v.position.y, want[k].position.y, 1e-6f);
            EXPECT_NEAR(v.position.z, want[k].position.z, 1e-6f);
            EXPECT_FLOAT_EQ(v.u, want[k].u);
            EXPECT_FLOAT_EQ(v.v, want[k].v);
        }
    }

    CRibbonEmitterRes ribbonRes{nullptr, CEmitterRes::kRibbon};
    // The batch holds a plain pointer to this emitter; being declared later, it is destroyed
    // first.
    std::unique_ptr<CRibbonEmitter> emitter;
    RibbonEmitterBatch batch;
};

TEST_F(RibbonFillTest, TwoVertexRibbonIsSixVerticesWithItsRepeats) {
    ribbonRes.m_RibbonNarrow = true;
    twoPointRibbon();
    // Two points with two edges make 4 vertices; the first and last are written twice, 6 in all.
    // The repeats form triangles without area, the usual way to join strips in one draw. Width 2
    // reaches 2 to each side, and u falls from 1 at the oldest point to 0 at the newest.
    expectStrip(batch.fill({}), {{{0, 2, 0}, 1, 0},
                                 {{0, 2, 0}, 1, 0},
                                 {{0, -2, 0}, 1, 1},
                                 {{1, 2, 0}, 0, 0},
                                 {{1, -2, 0}, 0, 1},
                                 {{1, -2, 0}, 0, 1}});
    EXPECT_EQ(batch.vertices[1].color, engine::Color4B(10, 20, 30, 200));
}

TEST_F(RibbonFillTest, FourVertexRibbonIsTwelveVerticesOfTwoHalfStrips) {
    CRibbonEffect2& r = twoPointRibbon();
    // Each half is a strip of 6 with its own repeats: the first covers y 2 to 0 and v 0 to 0.5,
    // the second y 0 to -2 and v 0.5 to 1, meeting on the centre line.
    expectStrip(batch.fill({}), {{{0, 2, 0}, 1, 0},
                                 {{0, 2, 0}, 1, 0},
                                 {{0, 0, 0}, 1, 0.5f},
                                 {{1, 2, 0}, 0, 0},
                                 {{1, 0, 0}, 0, 0.5f},
                                 {{1, 0, 0}, 0, 0.5f},
                                 {{0, 0, 0}, 1, 0.5f},
                                 {{0, 0, 0}, 1, 0.5f},
                                 {{0, -2, 0}, 1, 1},
                                 {{1, 0, 0}, 0, 0.5f},
                                 {{1, -2, 0}, 0, 1},
                                 {{1, -2, 0}, 0, 1}});
    // Half the life left: half the width and half the alpha; swapped coordinates.
    r.points[0].life = r.points[1].life = r.lifetime / 2;
    r.swapUV = 1;
    ASSERT_EQ(batch.fill({}), 12u);
    // Width 2 at half life gives 1, and alpha 200 gives 100. Vertex 1 is the first edge, because
    // vertex 0 is its repeat.
    EXPECT_NEAR(batch.vertices[1].position.y, 1.0f, 1e-6f);
    EXPECT_EQ(batch.vertices[1].color.a, 100);
    EXPECT_FLOAT_EQ(batch.vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(batch.vertices[2].v, 1.0f);
    EXPECT_FLOAT_EQ(batch.vertices[8].u, 1.0f) << "the mirrored edge's V, swapped";
}

TEST_F(RibbonFillTest, FacesTurnTheSideAndUnknownFacesDrawNothing) {
    ribbonRes.m_RibbonNarrow = true;
    twoPointRibbon();
    struct Case {
        int face;
        engine::Mat4 view;
        std::uint32_t count;
        Vec3 firstEdge;
    } cases[] = {
        {1, {}, 6, {0, 2, 0}},                                // camera up with the ribbon along x
        {1, unit_math::RotX(float(M_PI / 2)), 6, {0, 0, -2}}, // a view turned about x: its up row is -z
        {3, {}, 6, {0, 0, 2}},                                // flat: perpendicular in XZ
        {2, {}, 0, {}},
        {7, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The face is read from the resource at each fill, so one ribbon serves all cases without
        // being rebuilt.
        ribbonRes.m_RibbonFace = c.face;
        ASSERT_EQ(batch.fill(c.view), c.count);
        if (!c.count) continue;
        const Vec3 p = batch.vertices[1].position;
        EXPECT_NEAR(p.x, c.firstEdge.x, 1e-5f);
        EXPECT_NEAR(p.y, c.firstEdge.y, 1e-5f);
        EXPECT_NEAR(p.z, c.firstEdge.z, 1e-5f);
    }
}

TEST_F(RibbonFillTest, RibbonsPastTheVertexCapacityStopWithTheMessage) {
    ribbonRes.m_RibbonNarrow = true;
    twoPointRibbon();
    // One less than the 6 the ribbon needs. The ribbon is left out whole, not cut short, hence a
    // count of 0.
    batch.vertexCapacity = 5;
    engine::testing::CapturedErrors errors;
    EXPECT_EQ(batch.fill({}), 0u);
    EXPECT_TRUE(errors.contains("ribbon fillY: invalid num of vertices (6 + 0 > 5)! gfx()")) << errors.joined();
}

TEST_F(RibbonFillTest, CapacityCountsTheSamplesOfTheLongestLife) {
    ribbonRes.m_RibbonNarrow = true;
    twoPointRibbon();
    // Integer division: 1000 / 16 is 62, so 2 × 63 + 2 = 128 vertices. The 63 samples cover the 61
    // points that a 1 s life can hold at 60 Hz.
    EXPECT_EQ(batch.vertexCapacity, 2u * 1 * (1000 / 16 + 1) + 2u * 1);
}

TEST_F(RibbonFillTest, JoinedRibbonRunsThroughTheUnitsWithItsFirstPointHidden) {
    CRibbonEmitterJoinRes joinRes{nullptr, CEmitterRes::kRibbonJoin};
    SetOneBurst(joinRes, 1000, 3);
    joinRes.m_RibbonNarrow = true;
    joinRes.m_JoinDistanceSq = 0.5f;
    CRibbonEmitterJoin join(&effect, &joinRes, 3, 3);
    join.Tick(CEmitter::kStep, true);
    ASSERT_EQ(join.LiveCount(), 3u);
    CEffectUnitStore& s = join.Store();
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint16_t k = s.Live()[i];
        // Written after the step, so nothing moves the units before the fill. Scale 0.02 times the
        // width 50 gives 1, and age 500 of 1000 ms is half the life.
        s.m_WorldPos[k] = {float(i), 0, 0};
        s.m_WorldScale[k] = {0.02f, 1, 1};
        s.m_Age[k] = 500;
    }
    RibbonEmitterJoinBatch b;
    b.emitters = {&join};
    b.res = &joinRes;
    b.effect = &effect;
    b.createProxy();
    EXPECT_EQ(b.vertexCapacity, 2u * 3 + 2u);
    // Three units with two edges each, plus the two repeats, fill the capacity exactly.
    ASSERT_EQ(b.fill({}), 8u);
    // Unit i of 3 gets u = 1 - i / 3. Half the life leaves 255 / 2, cut to 127, while the first
    // point is hidden by alpha 0.
    const float u[3] = {1, 1 - 1 / 3.0f, 1 - 2 / 3.0f};
    const std::uint8_t alpha[3] = {0, 127, 127};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RibbonVertex& edge = b.vertices[1 + 2 * i];
        EXPECT_NEAR(edge.position.x, float(i), 1e-6f);
        EXPECT_NEAR(edge.position.y, 1.0f, 1e-5f) << "width 50 × 0.02, not faded with two vertices";
        EXPECT_FLOAT_EQ(edge.u, u[i]);
        EXPECT_EQ(edge.color, engine::Color4B(255, 255, 255, alpha[i]));
    }
    // Fewer than two live units: no ribbon.
    s.Live().erase(s.Live().begin(), s.Live().begin() + 2);
    // One unit is left, and a segment needs two points.
    EXPECT_EQ(b.fill({}), 0u);
}

}  // namespace
}  // namespace Eff3D::testing
