// Line and quad batches: layouts and strides from the first emitter, the preset corner texture
// coordinates, matrix, billboard and line quads with the UV flip, and the vertex limit.
#include "effects/EffectShaderCache.h"
#include "effects/QuadBatches.h"
#include "effects/UnitMath.h"
#include "engine/3d/MeshRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "tests/effects/EmitterFixtures.h"
#include "tests/support/CapturedErrors.h"

#include <cmath>
#include <cstring>

namespace Eff3D::testing {
namespace {

using engine::Vec3;
using F = EffectShaderCache::Flag;

// Reads one vertex field out of the batch's raw bytes. The offset is counted in bytes from the
// start of vertex v, so it can come straight from the layout, and memcpy lets any trivially
// copyable T be read whatever the alignment of that address. Nothing checks the offset against the
// stride: a wrong one yields bytes of a neighbouring field or vertex.
template <class T>
T read(QuadVertexBatch& b, std::uint32_t v, std::int32_t offset) {
    T value;
    std::memcpy(&value, b.vertex(v) + offset, sizeof(T));
    return value;
}

// One row: the emitter settings first, then the layout expected from them. An offset of -1 means
// that the vertex has no such field. Optional fields start at byte 28 and are packed in the order
// colour (4 bytes), texture animation (8), alpha culling (4), rotation (4). "full quad" has them
// all: 28, 32, 40, 44, ending at stride 48.
struct LayoutCase {
    const char* name;
    bool line;
    int orientMode;
    bool color, grid, uvOffset, alphaCull;
    int fillSwitch;
    std::int32_t stride, colorAt, uvAt, alphaAt, rotationAt;
    std::uint32_t flags;
    std::uint8_t mask;
};

// The mask gains 0x08 for colour, 0x10 for texture animation, 0x20 for rotation and 0x40 for alpha
// culling, and the line rows also carry 0x01. So "line colour grid" gives 0x01 + 0x08 + 0x10 =
// 0x19, and "full quad" gives 0x78. Both non-zero fill switches add the rotation field, but with
// different shader flags.
TEST(EffectVertexLayout, StrideAndOffsetsFollowTheFirstEmittersArrays) {
    const LayoutCase cases[] = {
        {"bare line", true, 0, false, false, false, false, 0, 28, -1, -1, -1, -1, F::kTransform43, 1},
        {"line colour grid", true, 0, true, true, false, false, 0, 40, 28, 32, -1, -1,
         F::kTransform43 | F::kChangeColor | F::kGridAni, 0x19},
        {"line uv offset", true, 0, false, false, true, false, 0, 36, -1, 28, -1, -1, F::kTransform43 | F::kUVOffset,
         0x11},
        {"billboard quad", false, 1, false, false, false, false, 0, 28, -1, -1, -1, -1, 0, 0},
        {"full quad", false, 0, true, true, false, true, 1, 48, 28, 32, 40, 44,
         F::kTransform43 | F::kChangeColor | F::kGridAni | F::kAlphaCulling | F::kTransform43LockMask | F::kLockMask,
         0x78},
        {"lock tex quad", false, 1, false, false, false, false, 2, 32, -1, -1, -1, 28,
         F::kTransform43LockMask | F::kLockTex, 0x20},
    };
    CEffect effect{nullptr};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadEmitterRes quadRes(nullptr, 1);
        CLineEmitterRes lineRes(nullptr, CEmitterRes::kLine);
        // The cast gives both branches a common base type, so res refers to the real resource and
        // the settings below reach the object that the emitter is built on.
        CEmitterRes& res = c.line ? static_cast<CEmitterRes&>(lineRes) : quadRes;
        res.m_OrientMode = c.orientMode;
        res.m_UseColor = c.color, res.m_UseTexGrid = c.grid, res.m_UseUVOffset = c.uvOffset;
        res.m_UseAlphaCull = c.alphaCull;
        res.m_FillSwitch = c.fillSwitch;
        quadRes.m_UseShape = false;
        std::unique_ptr<CEmitter> e;
        if (c.line)
            e = std::make_unique<CLineEmitter>(&effect, &lineRes, 4, 4);
        else
            e = std::make_unique<CQuadEmitter>(&effect, &quadRes, 4, 4);
        const EffectVertexLayout l = c.line ? LineVertexLayout(*e) : QuadVertexLayout(*e);
        EXPECT_EQ(l.stride, c.stride);
        // Bytes 0 to 15 hold two corner floats and two texture coordinates in every row, so the
        // position at 16 does not move with the optional fields.
        EXPECT_EQ(l.offset, 16);
        EXPECT_EQ(l.color, c.colorAt);
        EXPECT_EQ(l.uvAni, c.uvAt);
        EXPECT_EQ(l.alphaCulling, c.alphaAt);
        EXPECT_EQ(l.rotation, c.rotationAt);
        EXPECT_EQ(l.shaderFlags, c.flags);
        EXPECT_EQ(l.attributeMask, c.mask);
    }
}

class QuadFillTest : public EmitterTest {
protected:
    // An emitter of the fixture's resource with n live units (burst n on the first step).
    std::unique_ptr<CQuadEmitter> quads(CQuadEmitterRes& r, std::uint32_t n) {
        // The burst has to be set before the emitter is built and ticked, because the single step
        // below is what brings the n units to life.
        SetOneBurst(r, 1000, int(n));
        r.m_UseShape = false;
        auto e = std::make_unique<CQuadEmitter>(&effect, &r, n, n);
        e->Tick(CEmitter::kStep, true);
        // EXPECT rather than ASSERT, since gtest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_EQ(e->LiveCount(), n);
        return e;
    }
    // The batch holds a plain pointer, so the caller must keep the emitter alive for as long as
    // the batch is used. Each call also replaces b.res; tests with several emitters push the later
    // ones directly so that the first one's resource stays.
    void add(QuadVertexBatch& b, CEmitter& e) {
        b.emitters.push_back(&e);
        b.res = e.Res();
    }
};

TEST_F(QuadFillTest, MatrixQuadsPlaceTheirCornersAndTheFlipMirrorsThem) {
    res.m_OrientMode = 0;
    res.m_UseColor = true;
    res.m_UseTexGrid = true;
    auto e = quads(res, 2);
    CEffectUnitStore& s = e->Store();
    // Live() gives store indices in live order, and quads are written in that order. This is the
    // second live unit, so its vertices are 4 to 7 whatever its index in the store is. The fields
    // are set by hand after the tick, so the step can't overwrite them.
    const std::uint16_t u = s.Live()[1];
    s.m_WorldMatrix[u] = engine::Mat4::translation(1, 2, 3);
    s.m_Color[u] = {10, 20, 30, 40};
    s.m_TexGrid[u].m_Frame = 5;
    QuadEmitterBatch b;
    add(b, *e);
    // createProxy comes after the emitters and the resource are in place, because capacity and
    // layout are taken from them. Stride 40 is the fixed 28 bytes plus 4 for colour and 8 for the
    // grid.
    b.createProxy();
    ASSERT_EQ(b.capacity, 2u);
    ASSERT_EQ(b.layout.stride, 40);
    EXPECT_EQ(b.updateVertices({}), 2u);
    // The local corners are (1, 0, 1), (-1, 0, 1), (-1, 0, -1) and (1, 0, -1), moved by the unit's
    // translation (1, 2, 3). The first becomes (2, 2, 4).
    const Vec3 corners[4] = {{2, 2, 4}, {0, 2, 4}, {0, 2, 2}, {2, 2, 2}};
    const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(read<Vec3>(b, 4 + k, 16), corners[k]) << k;
        EXPECT_EQ(read<float>(b, 4 + k, 8), uv[k][0]);
        EXPECT_EQ(read<float>(b, 4 + k, 12), uv[k][1]);
        EXPECT_EQ(read<engine::Color4B>(b, 4 + k, 28), engine::Color4B(10, 20, 30, 40));
        EXPECT_EQ(read<float>(b, 4 + k, 32), 5.0f);
    }
    b.uvFlip = 1;
    b.updateVertices({});
    // The flip negates the local x and leaves z alone: the first corner goes from 1 + 1 = 2 to 1 -
    // 1 = 0. Since its u stays 1, the picture appears mirrored through the moved positions.
    const Vec3 mirrored[4] = {{0, 2, 4}, {2, 2, 4}, {2, 2, 2}, {0, 2, 2}};
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(read<Vec3>(b, 4 + k, 16), mirrored[k]) << k;
    EXPECT_EQ(read<float>(b, 4, 8), 1.0f) << "texture coordinates are never rewritten";
}

TEST_F(QuadFillTest, BillboardsTurnByTheirAngleAndTheFlipIsAHalfTurn) {
    res.m_OrientMode = 1;
    res.m_UseRotation = true;
    res.m_FillSwitch = 1;
    auto e = quads(res, 1);
    CEffectUnitStore& s = e->Store();
    const std::uint16_t u = s.Live()[0];
    // X and Z of the scale are the half extents of the billboard; the Y value has no part in the
    // expected corners.
    s.m_WorldScale[u] = {2, 1, 3};
    s.m_WorldPos[u] = {7, 8, 9};
    s.m_Angle[u] = float(M_PI / 2);
    QuadEmitterBatch b;
    add(b, *e);
    b.createProxy();
    ASSERT_EQ(b.layout.rotation, 28);
    for (int flip = 0; flip < 2; ++flip) {
        b.uvFlip = std::uint8_t(flip);
        b.updateVertices({});
        // (X, Z) = (2, 3) a quarter turn on: (-3, 2); flipped it starts from (-2, -3).
        const float expected[2][4][2] = {{{-3, 2}, {-3, -2}, {3, -2}, {3, 2}}, {{3, -2}, {3, 2}, {-3, 2}, {-3, -2}}};
        for (std::uint32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(4 * flip + int(k));
            EXPECT_NEAR(read<float>(b, k, 0), expected[flip][k][0], 1e-6f);
            EXPECT_NEAR(read<float>(b, k, 4), expected[flip][k][1], 1e-6f);
            // The four vertices share the unit's centre, while the turned corner sits apart in the
            // first two floats. The angle is stored as well, although the corners already include
            // it.
            EXPECT_EQ(read<Vec3>(b, k, 16), Vec3(7, 8, 9));
            EXPECT_EQ(read<float>(b, k, 28), float(M_PI / 2));
        }
    }
}

TEST_F(QuadFillTest, LineQuadsRunFromStartToEndWithTheirWorldWidths) {
    CLineEmitterRes lineRes(nullptr, CEmitterRes::kLine);
    SetOneBurst(lineRes, 1000, 1);
    CLineEmitter e(&effect, &lineRes, 1, 1);
    e.Tick(CEmitter::kStep, true);
    ASSERT_EQ(e.LiveCount(), 1u);
    // The end points are set after the tick and before the fill. The scale's x of 2 is applied to
    // each side of the line, so the quad is 4 wide and 10 long.
    e.m_LineStart = {0, 0, 0};
    e.m_LineEnd = {0, 10, 0};
    e.Store().m_WorldScale[e.Store().Live()[0]] = {2, 1, 1};
    LineEmitterBatch b;
    add(b, e);
    b.createProxy();
    // A view turned a quarter about z: the on-screen perpendicular comes back to world x.
    const engine::Mat4 views[2] = {{}, unit_math::RotZ(float(M_PI / 2))};
    for (const engine::Mat4& view : views) {
        for (int flip = 0; flip < 2; ++flip) {
            b.uvFlip = std::uint8_t(flip);
            ASSERT_EQ(b.updateVertices(view), 1u);
            const float s = flip ? -1.0f : 1.0f;
            // Vertices go round the quad: two at the start, then two at the end. The flip changes
            // the sign of the sideways offset only, so start and end keep their places. The same
            // world corners are expected for both views.
            const Vec3 corners[4] = {{-2 * s, 0, 0}, {2 * s, 0, 0}, {2 * s, 10, 0}, {-2 * s, 10, 0}};
            for (std::uint32_t k = 0; k < 4; ++k) {
                const Vec3 got = read<Vec3>(b, k, 16);
                EXPECT_NEAR(got.x, corners[k].x, 1e-5f) << k;
                EXPECT_NEAR(got.y, corners[k].y, 1e-5f) << k;
                EXPECT_NEAR(got.z, 0, 1e-5f) << k;
            }
        }
    }
}

TEST_F(QuadFillTest, EmittersPastTheCapacityAreSkippedWithTheMessageAndEarlierOnesStay) {
    res.m_OrientMode = 1;
    auto first = quads(res, 3);
    CQuadEmitterRes other(nullptr, 1);
    other.m_OrientMode = 1;
    auto second = quads(other, 10);
    first->Store().m_WorldPos[first->Store().Live()[0]] = {4, 5, 6};
    QuadEmitterBatch b;
    add(b, *first);
    b.emitters.push_back(second.get());
    b.createProxy();
    ASSERT_EQ(b.capacity, 13u);
    // Only the limit is lowered; the array keeps its room for 13 quads. The first emitter takes 3,
    // and adding 10 gives 13 * 4 = 52 vertices against 8 * 4 = 32. The second is left out whole,
    // although 5 quads would still have fitted.
    b.capacity = 8;  // as if the emitters had grown past what the batch was made for
    engine::testing::CapturedErrors errors;
    EXPECT_EQ(b.updateVertices({}), 3u);
    EXPECT_TRUE(errors.contains("quad: updateVertices invalid num of vertices 52 > 32")) << errors.joined();
    EXPECT_EQ(read<Vec3>(b, 0, 16), Vec3(4, 5, 6));

    // The same emitter as the sole entry: its 10 quads need 40 vertices, more than 32, so nothing
    // is filled and the count is 0.
    QuadEmitterBatch alone;
    alone.emitters.push_back(second.get());
    alone.res = second->Res();
    alone.createProxy();
    alone.capacity = 8;
    EXPECT_EQ(alone.updateVertices({}), 0u);
    EXPECT_TRUE(errors.contains("quad: updateVertices invalid num of vertices 40 > 32")) << errors.joined();
}

// The record shipping the quads carries the array's bytes of every emitter that fits, over
// emitters whose units span several of the fill's copy runs.
TEST_F(QuadFillTest, TheVertexRecordCarriesTheFilledArrayOfTheEmittersThatFit) {
    res.m_OrientMode = 0;
    res.m_UseColor = true;
    auto first = quads(res, 70);
    CQuadEmitterRes other(nullptr, 1);
    other.m_OrientMode = 0;
    other.m_UseColor = true;
    auto second = quads(other, 33);
    auto third = quads(other, 5);
    float at = 0;
    // The counter runs on across the emitters, giving each unit its own translation and colour. A
    // quad copied to the wrong place would therefore show. It ends at 107, which still fits a
    // colour byte.
    for (CQuadEmitter* e : {first.get(), second.get(), third.get()})
        for (std::uint16_t i : e->Store().Live()) {
            e->Store().m_WorldMatrix[i] = engine::Mat4::translation(at, 2 * at, 1);
            e->Store().m_Color[i] = {std::uint8_t(at), 1, 2, 3};
            at += 1;
        }
    QuadEmitterBatch b;
    add(b, *first);
    b.emitters.push_back(second.get());
    b.emitters.push_back(third.get());
    b.createProxy();
    // 70 + 33 = 103 quads fit; the third emitter would make 108, or 432 vertices against 420.
    b.capacity = 105;  // the third emitter no longer fits
    engine::ZQCommandBuffer buffer("quad-fill-test");
    engine::testing::CapturedErrors errors;
    ASSERT_EQ(b.recordVertices(buffer, {}), 103u);
    EXPECT_TRUE(errors.contains("quad: updateVertices invalid num of vertices 432 > 420")) << errors.joined();
    ASSERT_EQ(buffer.getRecordCount(), 1);
    using U = engine::MeshBufferUpdateRecord;
    const std::uint8_t* record = buffer.writtenAt(0);
    // The record counts vertices, not quads, so 412 are expected, followed by 412 * 32 bytes of
    // payload.
    EXPECT_EQ(engine::readCommandField<std::int32_t>(record, U::kCount), 4 * 103);
    EXPECT_EQ(std::memcmp(record + U::kPayload, b.vertex(0), 4 * 103 * std::size_t(b.layout.stride)), 0);
    // The second emitter's last unit (number 102): its translation plus the first corner.
    EXPECT_EQ(read<Vec3>(b, 4 * 102, 16), Vec3(103, 204, 2));
    EXPECT_EQ(read<engine::Color4B>(b, 4 * 102 + 3, 28), engine::Color4B(102, 1, 2, 3));
}

TEST_F(QuadFillTest, CapacitiesPastSixteenBitIndicesAreCutWithAReport) {
    res.m_OrientMode = 1;
    // No tick is needed, because the batch is sized from the emitter's capacity and not from its
    // live units. 16384 quads have 65536 vertices, whose indices 0 to 65535 just fill 16 bits.
    CQuadEmitter big(&effect, &res, 20000, 0);
    QuadEmitterBatch b;
    add(b, big);
    engine::testing::CapturedErrors errors;
    b.createProxy();
    EXPECT_EQ(b.capacity, kMaxBatchQuads);
    EXPECT_TRUE(errors.contains("quad batch capacity 20000 cut to 16384 quads")) << errors.joined();
    // The very last vertex is the fourth corner of its quad, with texture coordinates (1, 1). They
    // are there without any updateVertices call, so createProxy itself writes them up to the cut
    // capacity.
    EXPECT_EQ(read<float>(b, 4 * kMaxBatchQuads - 1, 8), 1.0f);
    EXPECT_EQ(read<float>(b, 4 * kMaxBatchQuads - 1, 12), 1.0f);
}

}  // namespace
}  // namespace Eff3D::testing
