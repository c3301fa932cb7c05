// The quad twin's geometry driven directly: corners by position type, rotation and scale,
// vertex colours, texture cells of a grid, the texture rectangle, indices and resizing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2DProxy.h"
#include "particles2d/ParticleSystemQuadProxy.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

// A twin's allocation posts its program state to the render thread. The twins here live on the
// stack: the task runs at once, on the fixture's render thread, so that none is left to run in
// a later test on a twin long gone.
class ParticleQuad : public testing::GLTestFixture {};

// The result is kept across the flush, so callers can still assert on it.
bool allocate(ParticleSystemQuadProxy& twin, std::int32_t count, std::int32_t frames, bool gravityMode) {
    const bool allocated = twin.allocate(count, frames, gravityMode);
    ThreadTaskManager::getInstance()->flushRenderThread();
    return allocated;
}

// Corner positions as x, y pairs, running from bottom left round through bottom right and top
// right to top left. The underscore in try_ is needed because try is a keyword.
struct Corners {
    float blx, bly, brx, bry, trx, try_, tlx, tly;
};

// Compares in the order of Corners, so an even number in the message is an x and an odd one a y:
// coordinate 5 is the top right y. The tolerance absorbs the rounding of a turned quad.
void expectCorners(const V3F_C4B_T2F_Quad& q, const Corners& c) {
    const float tolerance = 1e-4f;
    const float got[] = {q.bl.x, q.bl.y, q.br.x, q.br.y, q.tr.x, q.tr.y, q.tl.x, q.tl.y};
    const float want[] = {c.blx, c.bly, c.brx, c.bry, c.trx, c.try_, c.tlx, c.tly};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "coordinate " << i;
}

// One particle of size 10 at (100, 50), started at (s, 0).
void placeOne(ParticleSystemQuadProxy& twin, float rotation, float startX = 0) {
    ASSERT_TRUE(allocate(twin, 1, 0, true));
    // The live count is set by hand, since no time step runs here to emit the particle.
    twin.particleCount = 1;
    twin.arrays.posX[0] = 100, twin.arrays.posY[0] = 50;
    twin.arrays.startPosX[0] = startX, twin.arrays.startPosY[0] = 0;
    twin.arrays.size[0] = 10;
    twin.arrays.rotation[0] = rotation;
    twin.arrays.colorR[0] = 1, twin.arrays.colorG[0] = 0.5f, twin.arrays.colorB[0] = 0, twin.arrays.colorA[0] = 0.5f;
}

TEST_F(ParticleQuad, CornersFollowPositionTypeRotationAndScale) {
    struct Case {
        const char* name;
        std::int32_t positionType;
        float rotation, scaleX, nodeX, startX;
        Corners expected;
    };
    // The plain quad has half size 5 about (100, 50), hence 95 to 105 and 45 to 55. The clockwise
    // quarter turn takes the bottom left offset (-5, -5) to (-5, 5), which is (95, 55). Doubling
    // scaleX makes the half width 10, so x runs from 90 to 110. For type 1 the node's travel since
    // the start is subtracted: 100 - (10 - 0) = 90, so x runs from 85 to 95.
    const Case cases[] = {
        {"grouped", 2, 0, 1, 0, 0, {95, 45, 105, 45, 105, 55, 95, 55}},
        {"quarter turn clockwise", 2, 90, 1, 0, 0, {95, 55, 95, 45, 105, 45, 105, 55}},
        {"scaleX 2", 2, 0, 2, 0, 0, {90, 45, 110, 45, 110, 55, 90, 55}},
        {"relative, node 10 right of the start", 1, 0, 1, 10, 0, {85, 45, 95, 45, 95, 55, 85, 55}},
        {"free scaled uses the own position", 3, 0, 1, 10, 0, {95, 45, 105, 45, 105, 55, 95, 55}},
        {"unknown type uses the own position", 7, 0, 1, 10, 0, {95, 45, 105, 45, 105, 55, 95, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystemQuadProxy twin(nullptr);
        placeOne(twin, c.rotation, c.startX);
        twin.positionType = c.positionType;
        twin.scaleX = c.scaleX;
        twin.updateQuads(Mat4(), {c.nodeX, 0}, {1, 1, 1, 1});
        expectCorners(twin.quads()[0], c.expected);
        EXPECT_EQ(twin.quads()[0].tl.z, 0.0f);
    }
}

TEST_F(ParticleQuad, FreeParticlesAreDrawnInTheNodeSpaceOfTheirOrigin) {
    ParticleSystemQuadProxy twin(nullptr);
    placeOne(twin, 0, 40);  // born where the node's origin was at x = 40 in the world
    twin.positionType = kParticleFree;
    Mat4 node = Mat4::translation(30, 0, 0);  // the node has moved on to 30
    // The node position passed is zero, so the shift comes from the matrix alone: 40 - 30 = 10
    // moves the centre from 100 to 110.
    twin.updateQuads(node, {0, 0}, {1, 1, 1, 1});
    expectCorners(twin.quads()[0], {105, 45, 115, 45, 115, 55, 105, 55});
}

TEST_F(ParticleQuad, VertexColoursWithAndWithoutOpacityModifiedRGB) {
    ParticleSystemQuadProxy twin(nullptr);
    placeOne(twin, 0);
    twin.positionType = kParticleGrouped;
    // Widens the bytes to int, so that a failure prints numbers instead of characters.
    auto colour = [&](const V3F_C4B_T2F& v) { return std::array<int, 4>{v.r, v.g, v.b, v.a}; };
    twin.opacityModifyRGB = true;
    twin.updateQuads(Mat4(), {0, 0}, {1, 1, 1, 1});
    // Colour is multiplied by alpha and the fraction cut off: red 1 * 0.5 * 255 = 127.5 gives 127,
    // green 0.5 * 0.5 * 255 = 63.75 gives 63.
    EXPECT_EQ(colour(twin.quads()[0].br), (std::array<int, 4>{127, 63, 0, 127}));
    twin.opacityModifyRGB = false;
    twin.updateQuads(Mat4(), {0, 0}, {1, 1, 1, 1});
    EXPECT_EQ(colour(twin.quads()[0].tl), (std::array<int, 4>{255, 127, 0, 127}));
    // The node's colour factors scale every component.
    twin.updateQuads(Mat4(), {0, 0}, {0.5f, 1, 1, 0.5f});
    // Alpha is 0.5 * 0.5 * 255 = 63.75, cut to 63. Red is halved by its own factor only, as the
    // RGB is not premultiplied now.
    EXPECT_EQ(colour(twin.quads()[0].bl), (std::array<int, 4>{127, 127, 0, 63}));
}

// The top left and bottom right corners are enough to describe a cell; v grows downwards.
std::array<float, 4> uvBounds(const V3F_C4B_T2F_Quad& q) { return {q.tl.u, q.tl.v, q.br.u, q.br.v}; }

TEST_F(ParticleQuad, GridCellsMapOntoTheWholeTextureAndWrap) {
    ParticleSystemQuadProxy twin(nullptr);
    ASSERT_TRUE(allocate(twin, 2, 0, true));
    auto* texture = new Texture2DProxy();
    twin.setTextureProxy(texture);
    texture->release();
    // Four columns and two rows make each cell 0.25 wide and 0.5 high. Cell 5 is column 1 of row
    // 1, so it starts at (0.25, 0.5).
    twin.textureUNum = 4, twin.textureVNum = 2, twin.cellCount = 8;
    twin.arrays.cellIndex[0] = 5;
    twin.arrays.cellIndex[1] = 9;
    twin.updateParticleUV(0);
    twin.updateParticleUV(1);
    EXPECT_EQ(uvBounds(twin.quads()[0]), (std::array<float, 4>{0.25f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(uvBounds(twin.quads()[1]), (std::array<float, 4>{0.25f, 0.0f, 0.5f, 0.5f})) << "9 wraps to 1";
    twin.copyParticleUV(1, 0);
    EXPECT_EQ(uvBounds(twin.quads()[1]), uvBounds(twin.quads()[0]));
}

TEST_F(ParticleQuad, TextureRectangleGivesEverySlotTheFirstCell) {
    ParticleSystemQuadProxy twin(nullptr);
    ASSERT_TRUE(allocate(twin, 3, 0, true));
    twin.textureUNum = 4, twin.textureVNum = 2, twin.cellCount = 8;
    twin.setTextureWithRect(Rect(0, 0, 256, 256), false);  // without a texture: the rectangle's size
    for (int i = 0; i < 3; ++i) EXPECT_EQ(uvBounds(twin.quads()[i]), (std::array<float, 4>{0, 0, 0.25f, 0.5f}));
    // Stretched: half a texel in from each edge.
    twin.setTextureWithRect(Rect(0, 0, 256, 256), true);
    const auto b = uvBounds(twin.quads()[2]);
    EXPECT_FLOAT_EQ(b[0], 1.0f / 512);
    // A cell is 256 / 4 = 64 texels wide. Its stretched width is (2 * 64 - 2) / 512 = 126 / 512,
    // which puts the right edge at 127 / 512, half a texel short of 0.25.
    EXPECT_FLOAT_EQ(b[2], 1.0f / 512 + 126.0f / 512);
}

TEST_F(ParticleQuad, IndicesAndResizeKeepTheSystemsShape) {
    ParticleSystemQuadProxy twin(nullptr);
    ASSERT_TRUE(allocate(twin, 3, 2, false));
    const std::uint16_t* i = twin.indices();
    // These are the second quad's six indices: its base vertex 4 plus 0, 1, 2, 3, 2, 1.
    EXPECT_EQ((std::vector<std::uint16_t>(i + 6, i + 12)), (std::vector<std::uint16_t>{4, 5, 6, 7, 6, 5}));
    twin.setTotalParticles(8);
    EXPECT_EQ(twin.totalParticles, 8);
    EXPECT_EQ(twin.arrays.capacity(), 8);
    EXPECT_EQ(twin.arrays.frameCount(), 2) << "key frames survive the resize";
    EXPECT_FALSE(twin.arrays.gravityMode()) << "radius arrays survive the resize";
    EXPECT_NE(twin.arrays.radius, nullptr);
    EXPECT_NE(twin.arrays.frameTime, nullptr);
    // The pointer is fetched again because the resize may have replaced the index array.
    i = twin.indices();
    // The fourth index of quad 7 is 7 * 4 + 3 = 31, the last of the 32 vertices.
    EXPECT_EQ(i[7 * 6 + 3], 31);
    twin.setTotalParticles(2);
    EXPECT_EQ(twin.totalParticles, 2) << "a smaller total is taken too";
}

}  // namespace
}  // namespace engine
