// Triangles and quad commands: material ids, the world-space copy, flags and colours.
#include "engine/renderer/TrianglesCommand.h"

#include <xxhash.h>

#include <gtest/gtest.h>

#include "engine/renderer/QuadCommand.h"

namespace engine {
namespace {

// Vertex i lies at (i, 2i), so a moved vertex can be told by its x, and all four share one colour.
// The two triangles meet along the edge between vertices 1 and 2.
struct Quad {
    V3F_C4B_T2F vertices[4];
    std::uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
    Quad() {
        for (int i = 0; i < 4; ++i) vertices[i] = {float(i), float(i * 2), 0, 10, 20, 30, 40, 0.5f, 0.25f};
    }
    // The result points into this object and copies nothing, so the Quad must outlive every use of
    // it. A count below six yields an incomplete last triangle.
    Triangles triangles(int indexCount = 6) {
        Triangles t;
        t.verts = vertices;
        t.indices = indices;
        t.vertCount = 4;
        t.indexCount = indexCount;
        return t;
    }
};

dmath::Mat4 translation(float x, float y) {
    dmath::Mat4 m;
    // Elements 12 and 13 hold the translation in a column-major matrix; the rest stays as the
    // default constructor leaves it.
    m.m[12] = x;
    m.m[13] = y;
    return m;
}


TEST(TrianglesCommandTest, MaterialIdHashesTextureBlendProgramStateAndStencil) {
    Quad quad;
    TrianglesCommand command;
    command.init(0, nullptr, nullptr, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, quad.triangles(), {}, 0);
    // The expected words are texture name, blend source, blend destination, program state and
    // stencil flag, hashed in that order with seed 0. A null texture and a null state count as 0.
    const std::uint32_t words[5] = {0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 0};
    EXPECT_EQ(command.getMaterialID(), XXH32(words, sizeof words, 0));
    EXPECT_EQ(command.getTextureName(), 0u);

    const std::uint32_t first = command.getMaterialID();
    command.init(0, nullptr, nullptr, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, quad.triangles(), {}, 0);
    EXPECT_EQ(command.getMaterialID(), first);
    // The flag enters the id at the next init, where it becomes the fifth word.
    command.setStencilBufferFlag(254);
    command.init(0, nullptr, nullptr, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, quad.triangles(), {}, 0);
    const std::uint32_t stencilWords[5] = {0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 254};
    EXPECT_EQ(command.getMaterialID(), XXH32(stencilWords, sizeof stencilWords, 0));
}

TEST(TrianglesCommandTest, MaterialIdOfA2DMaterialIsTextureAndKeyOnly) {
    Quad quad;
    TrianglesCommand command;
    TrianglesMaterial2D material{{GL_ONE, GL_ONE}, 77};
    command.initWithMaterial(0, material, nullptr, nullptr, quad.triangles(), {}, 0);
    // Only the texture name and the material's key 77 are hashed. The blend function is stored and
    // can be read back but does not enter the id, so materials that differ in blending need
    // different keys.
    const std::uint32_t words[2] = {0, 77};
    EXPECT_EQ(command.getMaterialID(), XXH32(words, sizeof words, 0));
    EXPECT_EQ(command.getBlendType(), (BlendFunc{GL_ONE, GL_ONE}));
}

TEST(TrianglesCommandTest, IndexCountsAreCutToWholeTriangles) {
    Quad quad;
    TrianglesCommand command;
    // Five indices hold one whole triangle and two left over, so three remain. The second init
    // checks the same cut with copying switched off.
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(5), {}, 0);
    EXPECT_EQ(command.getIndexCount(), 3);
    command.setCopyTriangles(false);
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(4), {}, 0);
    EXPECT_EQ(command.getIndexCount(), 3);
}

TEST(TrianglesCommandTest, WorldSpaceCopyIsRecomputedOnlyWhenVerticesOrTransformChange) {
    Quad quad;
    TrianglesCommand command;
    // The first init fills the command's own buffer: vertex 1 moves from x = 1 to 101 and keeps
    // its colour.
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(), translation(100, 0), 0);
    EXPECT_TRUE(command.isWorldSpace());
    EXPECT_NE(command.getTriangles().verts, quad.vertices);
    EXPECT_FLOAT_EQ(command.getTriangles().verts[1].x, 101);
    EXPECT_EQ(command.getTriangles().verts[1].g, 20);

    // Unchanged vertices and no new transform: the copy stays as it is.
    Triangles unchanged = quad.triangles();
    // Without this mark the vertices count as changed and the copy is made again. With it, the new
    // matrix alone has no effect, as x stays 101 although the translation is now 500.
    unchanged.verticesChanged = false;
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, unchanged, translation(500, 0), 0);
    EXPECT_FLOAT_EQ(command.getTriangles().verts[1].x, 101);

    // The caller has to announce a new transform. Only then does the next init use the matrix,
    // which gives 1 + 500 = 501.
    command.setModelViewChanged();
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, unchanged, translation(500, 0), 0);
    EXPECT_FLOAT_EQ(command.getTriangles().verts[1].x, 501);
}

TEST(TrianglesCommandTest, WithoutTheCopyTheCallersTrianglesAreTakenAsTheyAre) {
    Quad quad;
    TrianglesCommand command;
    // This init makes a copy first, so the next one shows that a reused command lets go of it once
    // copying is off.
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(), translation(100, 0), 0);
    command.setCopyTriangles(false);
    command.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(), translation(100, 0), 0);
    EXPECT_EQ(command.getTriangles().verts, quad.vertices);
    EXPECT_FALSE(command.isWorldSpace());

    TrianglesCommand skipping;
    // Both switches hand on the caller's pointer, but they differ in what they claim: skipping the
    // copy still reports world space, so the translation is taken as already applied by the
    // caller.
    skipping.setSkipCopy(true);
    skipping.init(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(), translation(100, 0), 0);
    EXPECT_EQ(skipping.getTriangles().verts, quad.vertices);
    EXPECT_TRUE(skipping.isWorldSpace()) << "the caller hands world-space vertices";
}

TEST(TrianglesCommandTest, InitFlagsSet3DAndAnOverlayThatStays) {
    TrianglesCommand command;
    // The qualified call reaches the base class's init, which the derived init hides.
    command.RenderCommand::init(0, {}, 0x30);
    EXPECT_TRUE(command.is3D());
    EXPECT_TRUE(command.isOverlay());
    command.setDepth(5);
    // Overlay and depth both survive an init with flags 0x10. The init with flags 0 afterwards
    // clears 3D and puts the depth back to 0.
    command.RenderCommand::init(0, {}, 0x10);
    EXPECT_TRUE(command.isOverlay());
    EXPECT_EQ(command.getDepth(), 5u);
    command.RenderCommand::init(0, {}, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0u);
}

TEST(TrianglesCommandTest, QuadColoursGoToVerticesZeroTwoOneThree) {
    Quad quad;
    TrianglesCommand command;
    // Colours are written into the command's vertices, so it needs a copy of its own; otherwise
    // the caller's quad would change.
    command.initWithCopy(0, nullptr, nullptr, GL_ONE, GL_ZERO, quad.triangles(), {}, 0);
    // All four bytes of each colour are equal, so checking red alone does not depend on the byte
    // order.
    const std::uint32_t a = 0x11111111, b = 0x22222222, c = 0x33333333, d = 0x44444444;
    command.setQuadVerticesColor(&a, &b, &c, &d);
    const V3F_C4B_T2F* copy = command.getDrawTriangles().verts;
    // The second and third arguments change places: vertex 1 takes c (0x33) and vertex 2 takes b
    // (0x22).
    const std::uint8_t expected[4] = {0x11, 0x33, 0x22, 0x44};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy[i].r, expected[i]) << "vertex " << i;
    EXPECT_EQ(quad.vertices[0].r, 10) << "the caller's vertices are untouched";
}

TEST(TrianglesCommandTest, BlendEquationBracketsAreMadeOnceAndKept) {
    TrianglesCommand command;
    CustomCommand* first = command.getBlendEquationCommands();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(command.getBlendEquationCommands(), first);
}

TEST(QuadCommandTest, SharedIndicesFollowTheQuadPatternAndGrowOnDemand) {
    std::vector<V3F_C4B_T2F_Quad> quads(400);
    QuadCommand command;
    command.init(0, nullptr, nullptr, {GL_ONE, GL_ZERO}, quads.data(), 400, nullptr, {}, 0);
    EXPECT_FALSE(command.isWorldSpace());
    // Each quad takes four vertices and six indices, so 400 quads make 1600 and 2400.
    EXPECT_EQ(command.getVertexCount(), 1600);
    EXPECT_EQ(command.getIndexCount(), 2400);
    EXPECT_GE(QuadCommand::sharedIndexCapacity(), 3000);
    const std::uint16_t* indices = command.getTriangles().indices;
    // The last quad starts at vertex 4 * 399 = 1596, and its indices occupy places 2394 to 2399.
    // Checking it shows that the pattern was carried on through the grown array.
    const std::uint16_t expected[6] = {4 * 399, 4 * 399 + 1, 4 * 399 + 2, 4 * 399 + 3, 4 * 399 + 2, 4 * 399 + 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[6 * 399 + i], expected[i]);

    // These quads would need 80000 vertices and 120000 indices, more than 16-bit indices can
    // address, so the command has to draw fewer than it was given.
    std::vector<V3F_C4B_T2F_Quad> many(20000);
    command.init(0, nullptr, nullptr, {GL_ONE, GL_ZERO}, many.data(), 20000, nullptr, {}, 0);
    EXPECT_LE(QuadCommand::sharedIndexCapacity(), QuadCommand::kMaxSharedIndices);
    EXPECT_LE(command.getIndexCount(), QuadCommand::sharedIndexCapacity()) << "never past the shared array";
}

}  // namespace
}  // namespace engine
