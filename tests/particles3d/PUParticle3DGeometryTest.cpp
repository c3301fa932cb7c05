// The geometry the billboard, box and sphere renderers build: origins, atlas cells, the two
// rotation types, premultiplied colours written back, the box table and its turn, the sphere's
// counts, and indices that widen to 32 bits once the vertices outgrow 16.
#include <gtest/gtest.h>

#include <cmath>

#include "particles3d/PUParticle3D.h"
#include "particles3d/PUParticle3DGeometry.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265f;

// Compared with a tolerance, because turns made with a float pi leave small remainders where the
// exact result is 0 or 1.
void expectVec(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

void expectUV(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

struct Quads {
    std::vector<Particle3DVertex> vertices;
    PUParticle3DIndices indices;
    AABB bounds;
};

// The particles come in by non-const reference because building writes back into them, as the
// premultiplied colour shows. The list points into the vector, which must not grow while the list
// is in use.
Quads buildQuads(PUBillboardSettings& settings, std::vector<PUParticle3D>& particles, bool premultiply = false) {
    std::vector<PUParticle3D*> list;
    for (PUParticle3D& p : particles) list.push_back(&p);
    Quads q;
    PUParticle3DView view;
    view.premultiply = premultiply;
    BuildPUQuadGeometry(settings, list, view, q.vertices, q.indices, q.bounds);
    return q;
}

PUParticle3D particleAt(Vec3 position, float width, float height) {
    PUParticle3D p;
    p.position = position;
    p.width = width;
    p.height = height;
    return p;
}

// The quad's centre is the position plus the origin's factors times half the size, and vertex 0
// lies half the size below and to the left of it. For top_left that is (10 + 2, 20 - 1) = (12,
// 19), and then (12 - 2, 19 - 1) = (10, 18).
TEST(PUParticle3DGeometryTest, OriginsPlaceTheParticleOnTheQuad) {
    struct Case {
        int origin;
        Vec3 lowerLeft;  // vertex 0, for a 4 x 2 quad at (10, 20, 0) facing the camera
    };
    const Case cases[] = {
        {4, {8, 19, 0}},   // center
        {7, {8, 20, 0}},   // bottom_center: the position is the bottom edge's middle
        {0, {10, 18, 0}},  // top_left: the position is the top-left corner
        {8, {6, 20, 0}},   // bottom_right
        {42, {8, 19, 0}},  // unknown: no offset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        PUBillboardSettings s;
        s.origin = c.origin;
        std::vector<PUParticle3D> particles{particleAt({10, 20, 0}, 4, 2)};
        const Quads q = buildQuads(s, particles);
        ASSERT_EQ(q.vertices.size(), 4u);
        expectVec(q.vertices[0].position, c.lowerLeft);
        // Vertex 3 is the corner opposite vertex 0, so these two corners fix the whole upright
        // quad, and the bounds must equal them.
        expectVec(q.vertices[3].position, c.lowerLeft + Vec3{4, 2, 0});
        expectVec(q.bounds.min, c.lowerLeft);
        expectVec(q.bounds.max, c.lowerLeft + Vec3{4, 2, 0});
    }
}

TEST(PUParticle3DGeometryTest, QuadsIndexTwoTrianglesEachAndWriteTheirColour) {
    PUBillboardSettings s;
    std::vector<PUParticle3D> particles{particleAt({0, 0, 0}, 1, 1), particleAt({5, 0, 0}, 1, 1)};
    // Premultiplying scales the colours by alpha and leaves alpha alone: 0.5, 1 and 0.25 times 0.5
    // give 0.25, 0.5 and 0.125. The first particle keeps its opaque white, which the same step
    // does not change.
    particles[1].color = {0.5f, 1, 0.25f, 0.5f};
    const Quads q = buildQuads(s, particles, true);
    ASSERT_EQ(q.indices.size(), 12u);
    // A quad's vertices run lower left, lower right, upper left, upper right. Both triangles share
    // the diagonal from 0 to 3, and the second quad repeats the pattern with 4 added.
    const std::uint32_t expected[12] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(q.indices[i], expected[i]) << i;
    // Premultiplied in the particle itself, then written to its four vertices.
    EXPECT_EQ(particles[1].color, (Vec4{0.25f, 0.5f, 0.125f, 0.5f}));
    for (int k = 4; k < 8; ++k) EXPECT_EQ(q.vertices[k].color, particles[1].color);
    EXPECT_EQ(q.vertices[0].color, (Vec4{1, 1, 1, 1}));
}

TEST(PUParticle3DGeometryTest, AtlasCellsCountRowsFromTheTop) {
    PUBillboardSettings s;
    // The steps are set by hand here, so they have to agree with the grid: 1 / 2 for the rows and
    // 1 / 4 for the columns.
    s.rows = 2, s.columns = 4, s.rowStep = 0.5f, s.columnStep = 0.25f;
    PUParticle3D p;
    // Cell 5 in a grid of 4 columns is row 1, column 1. Its u runs from 0.25 to 0.5, and as row 1
    // is the lower of two rows counted from the top, its v runs from 0 to 0.5. Cell 0 is in the
    // top row and gets v from 0.5 to 1.
    p.textureCoordsCurrent = 5;
    DeterminePUQuadUV(s, p);
    expectUV(p.lbUV, {0.25f, 0});
    expectUV(p.rtUV, {0.5f, 0.5f});
    p.textureCoordsCurrent = 0;
    DeterminePUQuadUV(s, p);
    expectUV(p.lbUV, {0, 0.5f});
    expectUV(p.rtUV, {0.25f, 1});

    // With a grid of one cell there is nothing to choose, so coordinates already set on the
    // particle must stay as they are.
    PUBillboardSettings single;
    PUParticle3D untouched;
    untouched.lbUV = {0.1f, 0.2f};
    DeterminePUQuadUV(single, untouched);
    expectUV(untouched.lbUV, {0.1f, 0.2f});
}

TEST(PUParticle3DGeometryTest, RotationTypesTurnTheTextureOrTheQuad) {
    PUBillboardSettings s;
    std::vector<PUParticle3D> particles{particleAt({0, 0, 0}, 2, 2)};
    // A quarter turn by -pi/2 takes (x, y) to (y, -x). The coordinate (0, 0) is (-0.5, -0.5) from
    // the middle, turns to (-0.5, 0.5) and ends at (0, 1). For the vertex type the same rule takes
    // the corner (-1, -1) to (-1, 1).
    particles[0].zRotation = kPi / 2;
    // texcoord: the quad stays aligned, the coordinates turn by -pi/2 about (0.5, 0.5).
    Quads q = buildQuads(s, particles);
    expectVec(q.vertices[0].position, {-1, -1, 0});
    expectUV(q.vertices[0].uv, {0, 1});  // (0, 0) turned
    expectUV(q.vertices[1].uv, {0, 0});  // (1, 0) turned
    expectUV(q.vertices[3].uv, {1, 0});  // (1, 1) turned
    // vertex: the corners turn by -pi/2 about the camera's backward axis, the coordinates stay.
    s.rotationType = 1;
    q = buildQuads(s, particles);
    expectVec(q.vertices[0].position, {-1, 1, 0});
    expectVec(q.vertices[1].position, {-1, -1, 0});
    expectUV(q.vertices[0].uv, {0, 0});
    expectUV(q.vertices[3].uv, {1, 1});
}

TEST(PUParticle3DGeometryTest, OrientedAndPerpendicularTypesTakeTheirAxes) {
    PUBillboardSettings s;
    std::vector<PUParticle3D> particles{particleAt({0, 0, 0}, 2, 4)};
    particles[0].direction = {1, 0, 0};
    // oriented_self: up along the direction, right = direction x backward.
    s.type = 2;
    Quads q = buildQuads(s, particles);
    // Half the height of 4 goes along the up axis (1, 0, 0) and half the width of 2 along the
    // right axis (1, 0, 0) x (0, 0, 1) = (0, -1, 0), which puts vertex 3 at (2, -1, 0).
    expectVec(q.vertices[3].position, Vec3{2, 0, 0} + Vec3{0, -1, 0});
    // perpendicular_common: in the plane across the common direction (0, 0, 1), up (0, 1, 0).
    s.type = 4;
    s.commonDirection = {0, 0, 1};
    q = buildQuads(s, particles);
    expectVec(q.vertices[3].position, {1, 2, 0});
    // The right axis is up x direction: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). Vertex 3 is that plus
    // 2 up, so the quad now stands edge-on to the camera.
    s.commonDirection = {1, 0, 0};
    q = buildQuads(s, particles);
    expectVec(q.vertices[3].position, {0, 2, -1});
}

TEST(PUParticle3DGeometryTest, IndicesWidenPastSixteenBitsOfVertices) {
    PUParticle3DIndices indices;
    // 65,536 vertices are the most that two bytes can index, since the highest index is then
    // 65,535.
    indices.setWidthFor(65536);
    EXPECT_EQ(indices.width(), 2u);
    // 16,385 quads need 65,540 vertices: their indices no longer fit 16 bits.
    const std::size_t particles = 16385;
    indices.setWidthFor(4 * particles);
    EXPECT_EQ(indices.width(), 4u);
    PUBillboardSettings s;
    std::vector<PUParticle3D> many(particles, particleAt({0, 0, 0}, 1, 1));
    std::vector<PUParticle3D*> list;
    for (PUParticle3D& p : many) list.push_back(&p);
    std::vector<Particle3DVertex> vertices;
    AABB bounds;
    BuildPUQuadGeometry(s, list, PUParticle3DView{}, vertices, indices, bounds);
    ASSERT_EQ(indices.size(), 6 * particles);
    // The last quad starts at vertex 4 * 16384 = 65536 and its six indices add 0, 1, 3, 0, 3, 2.
    // The last is therefore 65538 and the fifth from the end 65537, both too large for 16 bits.
    EXPECT_EQ(indices[6 * particles - 1], 65538u);
    EXPECT_EQ(indices[6 * particles - 5], 65537u);
    // The cast is valid because the width was found to be 4 bytes. It checks that the raw buffer
    // holds the same values as the index operator returns.
    const auto* raw = static_cast<const std::uint32_t*>(indices.data());
    EXPECT_EQ(raw[6 * particles - 1], 65538u);

    // Narrowing again keeps the count.
    indices.setWidthFor(8);
    EXPECT_EQ(indices.width(), 2u);
    EXPECT_EQ(indices.size(), 6 * particles);
}

TEST(PUParticle3DGeometryTest, BoxesTakeTheTableAndTurnTheirTextureWithZRotation) {
    PUParticle3D p = particleAt({1, 2, 3}, 2, 4);
    p.depth = 6;
    std::vector<PUParticle3D*> list{&p};
    // The caller supplies the space, 8 vertices for a box. There is room for two here, and the
    // return value tells how many boxes were really written.
    std::vector<Particle3DVertex> vertices(16);
    AABB bounds;
    ASSERT_EQ(BuildPUBoxVertices(list, PUParticle3DView{}, vertices, bounds), 1u);
    // Box corners lie half of width, depth and height from the position: vertex 0 is (1 - 1, 2 -
    // 2, 3 + 3) = (0, 0, 6), and vertex 7 is the opposite corner.
    expectVec(vertices[0].position, {0, 0, 6});
    expectVec(vertices[7].position, {2, 4, 0});
    const Vec2 table[8] = {{0, 0.75f}, {0, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.75f}, {0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0}};
    for (int k = 0; k < 8; ++k) expectUV(vertices[k].uv, table[k]);
    expectVec(bounds.min, {0, 0, 0});
    expectVec(bounds.max, {2, 4, 6});
    // Half a turn about backward (0, 0, 1) negates the coordinates.
    p.zRotation = kPi;
    BuildPUBoxVertices(list, PUParticle3DView{}, vertices, bounds);
    // The turn is made about the coordinate origin and not about the texture's middle as for
    // quads, so (0.5, 0.25) becomes (-0.5, -0.25).
    for (int k = 0; k < 8; ++k) expectUV(vertices[k].uv, table[k] * -1.0f);

    PUParticle3DIndices indices;
    FillPUBoxIndices(indices, 2);
    // A box has 6 faces of 2 triangles, which makes 36 indices. The second box repeats them with 8
    // added, so its second index is 2 + 8 = 10.
    ASSERT_EQ(indices.size(), 72u);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[1], 2u);
    EXPECT_EQ(indices[36 + 1], 10u);
    EXPECT_EQ(indices[71], 9u);
}

TEST(PUParticle3DGeometryTest, SpheresOf16RingsAnd16SegmentsUse289VerticesAnd1632Indices) {
    std::vector<Particle3DVertex> templ;
    PUParticle3DIndices indices;
    // The template holds two spheres of radius 1 one after the other. A ring of 16 segments needs
    // 17 vertices, because the seam has both ends of the texture, so there are 17 * 17 = 289
    // vertices, and 16 * 17 * 6 = 1632 indices.
    BuildPUSphereTemplate(16, 16, 2, templ, indices);
    EXPECT_EQ(templ.size(), 2u * 289);
    EXPECT_EQ(indices.size(), 2u * 1632);
    expectVec(templ[0].position, {0, 1, 0});
    expectUV(templ[0].uv, {0, 1});
    expectVec(templ[288].position, {0, -1, 0});
    EXPECT_EQ(indices[0], 17u);
    // The second sphere's indices are those of the first with its 289 vertices added, so one index
    // list can draw both.
    EXPECT_EQ(indices[1632], 289u + 17);

    PUParticle3D p = particleAt({5, 0, 0}, 4, 4);
    std::vector<PUParticle3D*> list{&p};
    std::vector<Particle3DVertex> vertices(templ.size());
    AABB bounds;
    // One particle fills the first 289 vertices and the return value is 1. The unit sphere is
    // scaled by 4 / 2 = 2 and moved to x 5, which gives the bounds from 3 to 7.
    ASSERT_EQ(BuildPUSphereVertices(list, PUParticle3DView{}, templ, 289, vertices, bounds), 1u);
    expectVec(vertices[0].position, {5, 2, 0});  // radius half the width
    expectVec(bounds.min, {3, -2, -2});
    expectVec(bounds.max, {7, 2, 2});
}

}  // namespace
}  // namespace engine
