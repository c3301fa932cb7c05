// The 3D draw node on the real render thread: the vertices of every primitive and the data
// block each one travels in, circles in three planes, refused blocks, record 62 with and
// without a material, the depth and blend switches around its draws, pixels, and
// render-texture passes.
#include <cmath>
#include <cstring>

#include "engine/3d/DrawNode3D.h"
#include "engine/3d/DrawNode3DProxy.h"
#include "engine/3d/MaterialObj.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// kClear has zero alpha. Given as a polygon's border colour it means no border at all, even when a
// width is passed: the clear border case below expects only the fill's 6 vertices.
constexpr Color4F kRedF{1, 0, 0, 1}, kGreenF{0, 1, 0, 1}, kClear{0, 0, 0, 0};
constexpr float kPi = 3.14159265f;

// Drawing calls made here only append records to the game thread's command buffer; the node's twin
// on the render thread changes when a frame consumes them. The helpers therefore come in two
// kinds: dataBlocksSince and record read bytes still queued, while vertices runs a frame first and
// reads what the twin holds. Queued bytes have to be inspected before any helper that runs a
// frame.
class DrawNode3DPixels : public RenderGroupPixels {
protected:
    // The colour without its alpha.
    Pixel rgb(int x, int y) {
        // Drawing a half-alpha colour can leave an alpha below 255 in the framebuffer. Forcing it
        // to 255 lets the result be compared with the opaque colour constants.
        Pixel p = readPixel(x, y);
        p.a = 255;
        return p;
    }
    void TearDown() override {
        // Records a test wrote outside a frame are drawn by one, not left queued for the next test.
        runFrameAndWait();
        // The frame above has consumed the queued records by now, so the fixture's own references
        // can go. The base teardown follows last, because that frame still needs the scene and the
        // render thread.
        for (MaterialObj* m : materials_) m->release();
        RenderGroupPixels::TearDown();
    }
    DrawNode3D* addNode() {
        DrawNode3D* node = DrawNode3D::create();
        scene_->addChild(node);
        return node;
    }
    // The fixture keeps the reference that comes with new and gives it back in TearDown, so a test
    // must not release the material itself. A node that takes the material adds its own reference
    // on top.
    MaterialObj* material() {
        auto* m = new MaterialObj();
        materials_.push_back(m);
        return m;
    }
    // The twin's vertices of one buffer, after the frame's tasks ran.
    std::vector<DrawNode3DVertex> vertices(DrawNode3D* node, DrawNode3DProxy::Kind kind) {
        // The vertices arrive with the queued data blocks, so a frame has to run before the twin
        // is read.
        runFrameAndWait();
        std::vector<DrawNode3DVertex> out;
        // The twin's buffer is read on the thread that fills it. The copy goes into a local
        // captured by reference, so this relies on onRenderThread returning only after the task
        // has run. Only the first count entries are taken, as the vector may be longer than its
        // used part.
        onRenderThread([&] {
            const auto& b = node->getProxy()->buffer(kind);
            out.assign(b.vertices.begin(), b.vertices.begin() + b.count);
        });
        return out;
    }
    // The data blocks (id 96) written to the game buffer since the offset, by payload length.
    std::vector<std::uint32_t> dataBlocksSince(std::uint32_t at) {
        std::vector<std::uint32_t> lengths;
        ZQCommandBuffer* buffer = director()->getCommandBuffer();
        while (at < buffer->getUsedSize()) {
            const std::uint8_t* record = buffer->dataAt(at, DataBlockRecord::kSize);
            if (readCommandHeader(record).id != core_command::kDataBlock) break;
            const auto length = readCommandField<std::uint32_t>(record, DataBlockRecord::kLength);
            lengths.push_back(length);
            // Payloads are padded to a multiple of 4, while the length field holds the unpadded
            // size: a length of 30 would advance by 32, and the 32 and 48 of lines and triangles
            // stay as they are.
            at += DataBlockRecord::kSize + ((length + 3) & ~3u);
        }
        return lengths;
    }
    // Record 62 as the node writes it for the flags.
    std::vector<std::uint8_t> record(DrawNode3D* node, std::uint32_t flags = 0) {
        ZQCommandBuffer* buffer = director()->getCommandBuffer();
        // The offset before the draw is where the new record begins; the size check below proves
        // that draw appended this one record and nothing else.
        const std::uint32_t at = buffer->getUsedSize();
        node->draw(Mat4::translation(7, 8, 0), flags);
        const std::uint8_t* r = buffer->dataAt(at, DrawNode3DDrawRecord::kSize);
        EXPECT_EQ(buffer->getUsedSize() - at, DrawNode3DDrawRecord::kSize);
        return r ? std::vector<std::uint8_t>(r, r + DrawNode3DDrawRecord::kSize) : std::vector<std::uint8_t>();
    }
    // The match is exact and ignores alpha, so blended or smoothed edge pixels are not counted.
    int countPixels(Pixel colour) {
        const std::vector<std::uint8_t> rgba = readPixels(0, 0, kWidth, kHeight);
        int n = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            n += rgba[i] == colour.r && rgba[i + 1] == colour.g && rgba[i + 2] == colour.b;
        return n;
    }

    std::vector<MaterialObj*> materials_;
};

Vec3 pos(const DrawNode3DVertex& v) { return {v.x, v.y, v.z}; }
void expectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// A line's payload is 32 bytes and a triangle's 48, which is 16 bytes per vertex: three floats for
// the position and four colour bytes.
TEST_F(DrawNode3DPixels, EveryPrimitiveShipsOneBlockPerLineOrTriangle) {
    const Vec3 cube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const Vec3 square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The counts follow from the shapes: a cube has 12 edges of 2 vertices, 24; a circle of 8
    // segments has 16, and its line to the centre makes 18. A square fills with 2 triangles, and a
    // border adds 2 for each of its 4 sides, so 10 triangles give 30 vertices. A circle of 0
    // segments writes nothing, not even the line to the centre.
    struct Case {
        const char* name;
        std::function<void(DrawNode3D*)> draw;
        int lines, triangles;  // vertices added
    } cases[] = {
        {"line", [](DrawNode3D* n) { n->drawLine({0, 0, 0}, {1, 2, 3}, kRedF); }, 2, 0},
        {"cube", [&](DrawNode3D* n) { n->drawCube(cube, kRedF); }, 24, 0},
        {"circle", [](DrawNode3D* n) { n->drawCircle({0, 0, 0}, 3, 0, 8, {0, 0, 1}, false, 1, 1, kRedF); }, 16, 0},
        {"circle to centre",
         [](DrawNode3D* n) { n->drawCircle({0, 0, 0}, 3, 0, 8, {0, 0, 1}, true, 1, 1, kRedF); }, 18, 0},
        {"circle of 0", [](DrawNode3D* n) { n->drawCircle({0, 0, 0}, 3, 0, 0, {0, 0, 1}, true, 1, 1, kRedF); }, 0, 0},
        {"solid circle", [](DrawNode3D* n) { n->drawSolidCircle({0, 0, 0}, 3, 0, 12, {0, 0, 1}, 1, 1, kRedF); }, 0, 36},
        {"quadratic", [](DrawNode3D* n) { n->drawQuadraticBezier({0, 0, 0}, {5, 9, 1}, {9, 0, 2}, 4, kRedF); }, 8, 0},
        {"cubic",
         [](DrawNode3D* n) { n->drawCubicBezier({0, 0, 0}, {3, 9, 0}, {6, 9, 0}, {9, 0, 0}, 5, kRedF); }, 10, 0},
        {"polygon", [&](DrawNode3D* n) { n->drawPolygon(square, 4, kRedF, 0, kGreenF); }, 0, 6},
        {"bordered polygon", [&](DrawNode3D* n) { n->drawPolygon(square, 4, kRedF, 2, kGreenF); }, 0, 30},
        {"clear border", [&](DrawNode3D* n) { n->drawPolygon(square, 4, kRedF, 2, kClear); }, 0, 6},
        {"triangle", [](DrawNode3D* n) { n->drawTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kRedF); }, 0, 3},
    };
    for (const Case& c : cases) {
        // A fresh node for each case starts with empty buffers, so the vertex counts need no
        // subtraction.
        DrawNode3D* node = addNode();
        const std::uint32_t start = director()->getCommandBuffer()->getUsedSize();
        c.draw(node);
        // The blocks are read while still queued; the vertices calls below run frames that consume
        // them.
        const auto blocks = dataBlocksSince(start);
        // Two vertices make a line block and three a triangle block: the bordered polygon expects
        // 0 / 2 + 30 / 3 = 10 blocks.
        const std::size_t expected = static_cast<std::size_t>(c.lines / 2 + c.triangles / 3);
        ASSERT_EQ(blocks.size(), expected) << c.name;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i], i < std::size_t(c.lines / 2) ? 32u : 48u) << c.name << " block " << i;
        EXPECT_EQ(vertices(node, DrawNode3DProxy::kLines).size(), std::size_t(c.lines)) << c.name;
        EXPECT_EQ(vertices(node, DrawNode3DProxy::kTriangles).size(), std::size_t(c.triangles)) << c.name;
    }
}

TEST_F(DrawNode3DPixels, VerticesCarryTheShapeAndItsColour) {
    DrawNode3D* node = addNode();
    const Vec3 k[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    node->drawCube(k, {1, 0.5f, 0.25f, 1});
    const auto cube = vertices(node, DrawNode3DProxy::kLines);
    ASSERT_EQ(cube.size(), 24u);
    // Corner pairs in the order drawCube emits them: around the z = 0 face, around the z = 1 face,
    // then the four edges joining the two.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int e = 0; e < 12; ++e) {
        EXPECT_EQ(pos(cube[2 * e]), k[kEdges[e][0]]) << "edge " << e;
        EXPECT_EQ(pos(cube[2 * e + 1]), k[kEdges[e][1]]) << "edge " << e;
    }
    // Channels are stored as bytes: 0.5 * 255 = 127.5 becomes 127 and 0.25 * 255 = 63.75 becomes
    // 63.
    EXPECT_EQ(cube[0].r, 255);
    EXPECT_EQ(cube[0].g, 127);  // truncated, not rounded
    EXPECT_EQ(cube[0].b, 63);
    EXPECT_EQ(cube[0].a, 255);

    // Curves end exactly at their destination; the middle point follows the curve.
    node->clear();
    node->drawQuadraticBezier({0, 0, 0}, {4, 8, 0}, {8, 0, 4}, 2, kRedF);
    const auto curve = vertices(node, DrawNode3DProxy::kLines);
    ASSERT_EQ(curve.size(), 4u);
    // Two segments put the end of the first at t = 0.5, where the weights are 0.25, 0.5 and 0.25:
    // x = 0.5 * 4 + 0.25 * 8 = 4, y = 0.5 * 8 = 4, z = 0.25 * 4 = 1.
    expectNear(pos(curve[1]), {4, 4, 1}, "quadratic at t = 0.5");
    EXPECT_EQ(pos(curve[3]), (Vec3{8, 0, 4}));

    // The outline of a square lies on the diagonals, width along the corner's bisector.
    node->clear();
    const Vec3 square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    node->drawPolygon(square, 4, kRedF, 2, kGreenF);
    const auto polygon = vertices(node, DrawNode3DProxy::kTriangles);
    ASSERT_EQ(polygon.size(), 30u);
    // About 1.414 on each axis, so that a corner moves the full width of 2 along its diagonal,
    // once inward and once outward.
    const float d = 2 / std::sqrt(2.0f);
    expectNear(pos(polygon[6]), {d, d, 0}, "inner corner 0");
    expectNear(pos(polygon[7]), {-d, -d, 0}, "outer corner 0");
    expectNear(pos(polygon[8]), {10 + d, -d, 0}, "outer corner 1");
    // Vertices 0 to 5 are the two fill triangles and the border starts at 6, so this pair checks
    // that the colour changes exactly there.
    EXPECT_EQ(polygon[6].g, 255);
    EXPECT_EQ(polygon[5].r, 255);
}

// The scales sx and sy belong to the circle's own two axes, not to x and y of the world. The
// unequal values and the non-zero start angle would expose swapped axes or a wrong starting point.
TEST_F(DrawNode3DPixels, CirclesLieInThePlaneOfTheirNormal) {
    const Vec3 c{5, 6, 7};
    const float r = 2, sx = 1.5f, sy = 0.5f, angle = 0.3f;
    const unsigned n = 6;
    // Turning the normal from +z to -z leaves the points and their order unchanged. With the
    // normal along y the circle lies in the xz plane: the sine with sy runs along x and the cosine
    // with sx along negative z.
    struct Case {
        Vec3 normal;
        std::function<Vec3(float a)> point;
    } cases[] = {
        {{0, 0, 1}, [&](float a) { return Vec3{c.x + std::cos(a) * r * sx, c.y + std::sin(a) * r * sy, c.z}; }},
        {{0, 0, -1}, [&](float a) { return Vec3{c.x + std::cos(a) * r * sx, c.y + std::sin(a) * r * sy, c.z}; }},
        {{0, 1, 0}, [&](float a) { return Vec3{c.x + std::sin(a) * r * sy, c.y, c.z - std::cos(a) * r * sx}; }},
    };
    for (const Case& k : cases) {
        DrawNode3D* node = addNode();
        node->drawCircle(c, r, angle, n, k.normal, true, sx, sy, kRedF);
        const auto lines = vertices(node, DrawNode3DProxy::kLines);
        // Six segments and the line to the centre make 7 lines, so 14 vertices.
        ASSERT_EQ(lines.size(), 2u * (n + 1));
        const std::string name = "normal z " + std::to_string(k.normal.z) + " y " + std::to_string(k.normal.y);
        for (unsigned i = 0; i < n; ++i) {
            // Each segment starts one sixth of a turn, about 1.047, after the one before, counted
            // from the start angle 0.3.
            const float a = angle + static_cast<float>(i) * (2 * kPi / n);
            expectNear(pos(lines[2 * i]), k.point(a), name + " point " + std::to_string(i));
        }
        // Index 11 is the end of the sixth segment and has to meet the first point again; index 13
        // is the end of the extra line.
        expectNear(pos(lines[2 * n - 1]), k.point(angle), name + ": the ring closes");
        EXPECT_EQ(pos(lines[2 * n + 1]), c) << name << ": the line to the centre";

        node->clear();
        node->drawSolidCircle(c, r, angle, n, k.normal, sx, sy, kRedF);
        const auto fan = vertices(node, DrawNode3DProxy::kTriangles);
        ASSERT_EQ(fan.size(), 3u * n);
        // Each fan triangle begins with the centre, at index 0 here, and the last of the 18
        // vertices returns to the first rim point.
        EXPECT_EQ(pos(fan[0]), c);
        expectNear(pos(fan[3 * n - 1]), k.point(angle), name + ": the fan closes");
    }
}

TEST_F(DrawNode3DPixels, ABlockWhoseCheckWordChangedIsDropped) {
    DrawNode3D* node = addNode();
    node->drawLine({0, 0, 0}, {1, 1, 1}, kRedF);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    // Taken after the first line, so it points at the second line's block, whose payload follows
    // the block's fixed part.
    const std::uint32_t at = buffer->getUsedSize();
    node->drawLine({2, 2, 2}, {3, 3, 3}, kRedF);
    // Whatever overwrote the payload before the hand-off, its first word no longer matches.
    auto* payload = const_cast<std::uint8_t*>(buffer->dataAt(at + DataBlockRecord::kSize, 4));
    // No coordinate drawn in this test is 9, so the changed word cannot match by chance.
    const float other = 9;
    std::memcpy(payload, &other, 4);
    // A line after the damaged one shows that only the bad block is dropped and reading goes on at
    // the next record.
    node->drawLine({4, 4, 4}, {5, 5, 5}, kRedF);
    // Capturing has to begin before the frame that vertices runs, since that frame is where the
    // check fails.
    CapturedErrors errors;
    const auto lines = vertices(node, DrawNode3DProxy::kLines);
    // The first and third lines remain, 4 vertices, so index 2 is the start of the third.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(pos(lines[2]), (Vec3{4, 4, 4}));
    runFrameAndWait();  // the render thread's error line reaches the callback on the game thread
    EXPECT_EQ(errors.count("ERROR: DrawNode3D::addLine value verified failed!"), 1) << errors.joined();
}

TEST_F(DrawNode3DPixels, RecordCarriesTheMaterialsOrTheNodesStates) {
    DrawNode3D* node = addNode();
    node->setGlobalZOrder(2.5f);
    node->setDrawOrderKey(0x03000123u, false);
    node->setLineWidth(3);
    node->setOpacity(200);
    using R = DrawNode3DDrawRecord;
    // The order is depth test, depth write, transparent, as in the expected arrays below.
    auto states = [](const std::vector<std::uint8_t>& r) {
        return std::array<int, 3>{r[R::kDepthTest], r[R::kDepthWrite], r[R::kTransparent]};
    };
    std::vector<std::uint8_t> r = record(node, 0x10);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(readCommandHeader(r.data()).id, 62);
    EXPECT_EQ(readCommandField<DrawNode3DProxy*>(r.data(), R::kProxy), node->getProxy());
    EXPECT_EQ(readCommandField<float>(r.data(), R::kGlobalZ), 2.5f);
    EXPECT_EQ(readCommandField<std::uint32_t>(r.data(), R::kOrderKey), 0x03000123u);
    // 770 and 771 are GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, the pair a node carries when no
    // blend function was set.
    EXPECT_EQ(readCommandField<std::uint32_t>(r.data(), R::kBlendSrc), 770u);
    EXPECT_EQ(readCommandField<std::uint32_t>(r.data(), R::kBlendDst), 771u);
    // The matrix is stored by columns, so float 13 is the y translation, the 8 that the record
    // helper passes to draw.
    EXPECT_EQ(readCommandField<float>(r.data(), R::kTransform + 13 * 4), 8.0f);
    EXPECT_EQ(readCommandField<std::uint32_t>(r.data(), R::kFlags), 0x10u);
    EXPECT_EQ(r[R::kColor + 3], 200);
    EXPECT_EQ(readCommandField<float>(r.data(), R::kLineWidth), 3.0f);
    EXPECT_EQ(r[R::kRenderTarget], 0);
    EXPECT_EQ(states(r), (std::array<int, 3>{1, 0, 0}));
    node->setDepthTestEnabled(false);
    EXPECT_EQ(states(record(node)), (std::array<int, 3>{0, 0, 0}));

    MaterialObj* m = material();
    m->setForceDepthWrite(true);
    m->enableTransparentSetting(true);
    m->setTransparent(true);
    node->setMaterialObj(m);
    // The node's own depth test is still off here, so the leading 1 can only come from the
    // material: once attached, it decides all three states.
    EXPECT_EQ(states(record(node)), (std::array<int, 3>{1, 1, 1}));
    m->setDepthTestEnabled(false);
    m->setForceDepthWrite(false);
    EXPECT_EQ(states(record(node)), (std::array<int, 3>{0, 0, 1}));

    // With a material the visit hands 0x30 to its draw; a dirty material is kept for the frame's
    // end, which clears its mark.
    m->setDirty(true);
    // This gives the node geometry for the frame that follows.
    node->drawLine({0, 0, 0}, {1, 1, 0}, kRedF);
    runFrameAndWait();
    EXPECT_FALSE(m->isDirty());
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    // Taken after the frame and directly before the visit, so the visit's record 62 is the first
    // thing found at this offset.
    std::uint32_t at = buffer->getUsedSize();
    node->visit(Mat4(), 0);
    EXPECT_EQ(readCommandField<std::uint32_t>(buffer->dataAt(at, R::kSize), R::kFlags) & 0x30u, 0x30u);

    // None detaches it: the node's flags again, and no 0x30.
    node->setMaterialObj(nullptr);
    // The first 0 is the node's own depth test, switched off earlier in this test and not altered
    // by the material in between.
    EXPECT_EQ(states(record(node)), (std::array<int, 3>{0, 0, 0}));
    at = buffer->getUsedSize();
    node->visit(Mat4(), 0);
    EXPECT_EQ(readCommandField<std::uint32_t>(buffer->dataAt(at, R::kSize), R::kFlags) & 0x30u, 0u);
    // Only the fixture's reference is left, so the node gave back the one it took.
    EXPECT_EQ(m->getReferenceCount(), 1);
}

TEST_F(DrawNode3DPixels, AChainedMaterialIsReportedAndOnlyItsHeadCounts) {
    DrawNode3D* node = addNode();
    MaterialObj* head = material();
    MaterialObj* next = material();
    next->setForceDepthWrite(true);
    head->setNextMaterialObj(next);
    ::testing::internal::CaptureStdout();
    node->setMaterialObj(head);
    // Log lines are written by a worker. Running an empty task on it waits for the lines queued
    // before, so the warning is in the captured output when it is collected.
    runOnLogWorker([] {});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("DrawNode3D not support next materialobj! only support transparent,depthtest,depthwrite"),
              std::string::npos)
        << out;
    EXPECT_EQ(node->getMaterialObj(), head);
    // Only the second material forces depth writes; a 1 here would mean the chain had been
    // followed.
    EXPECT_EQ(record(node)[DrawNode3DDrawRecord::kDepthWrite], 0);
}

TEST_F(DrawNode3DPixels, ATriangleAndALineShowAndBlendOnlyWhenTransparent) {
    scene_->addChild(layer(kBlue, 0, 0, 64, 48));
    DrawNode3D* node = addNode();
    node->drawTriangle({4, 4, 0}, {30, 4, 0}, {4, 30, 0}, {1, 0, 0, 0.5f});
    node->setLineWidth(3);
    // The line runs through the centre of pixel row 40, so a width of 3 covers rows 39 to 41 and
    // row 44 stays blue.
    node->drawLine({36, 40.5f, 0}, {60, 40.5f, 0}, kGreenF);
    drawFrames();
    // Without a material blending is off: the half-alpha red covers the blue as it is.
    EXPECT_EQ(rgb(8, 8), kRed);
    EXPECT_EQ(rgb(40, 8), kBlue);
    EXPECT_EQ(rgb(48, 40), kGreen);
    EXPECT_EQ(rgb(48, 41), kGreen);
    EXPECT_EQ(rgb(48, 44), kBlue);
    // Both legs run from 4 to 30, so the area is 26 * 26 / 2 = 338 pixels. The margin of 30 allows
    // for how the slanted edge is rasterised.
    EXPECT_NEAR(countPixels(kRed), 26 * 26 / 2, 30);

    MaterialObj* m = material();
    m->enableTransparentSetting(true);
    m->setTransparent(true);
    node->setMaterialObj(m);
    drawFrames();
    const Pixel blended = readPixel(8, 8);
    // Half of the red over half of the blue, 127.5 each; the margin of 2 takes up the rounding of
    // alpha and result.
    EXPECT_NEAR(blended.r, 128, 2);
    EXPECT_NEAR(blended.b, 127, 2);
}

// The twin is driven by hand on the render thread, so GL's switches can be set before the draw and
// read straight after it.
TEST_F(DrawNode3DPixels, SwitchesHoldForTheDrawAndAreRestoredAfterIt) {
    DrawNode3D* node = addNode();
    node->drawTriangle({0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {1, 0, 0, 0.5f});
    // The twin must already hold the triangle, because drawBuffer below works on its stored
    // vertices.
    drawFrames();
    DrawNode3DProxy::DrawState state{{}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {255, 255, 255, 255}};
    std::memcpy(state.transform.m.data(), node->getModelViewTransform().m, 64);
    struct Seen {
        bool depthTest, depthWrite, blend;
        bool operator==(const Seen&) const = default;
    };
    auto glNow = [] {
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        return Seen{glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, mask == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE};
    };
    // The state block is the engine's own copy of the switches. It is checked beside GL itself,
    // since restoring just one would leave the two in disagreement.
    auto blockNow = [] {
        const StateBlock& gl = *StateBlock::_glState;
        return Seen{gl.depthTest, gl.depthWrite, gl.blend};
    };
    // In each case every switch the record asks for is the opposite of what GL holds, so all three
    // have to change for the draw and change back after it.
    struct Case {
        Seen node;    // what the record asks for
        Seen around;  // what GL holds before the draw
        bool drawn;   // a depth buffer cleared to 0 hides the triangle under its depth test
        int red;      // blending over blue with alpha 0.5, or not
    } cases[] = {
        {{true, false, false}, {false, true, true}, false, 0},
        {{false, false, false}, {true, true, true}, true, 255},
        {{false, true, true}, {true, false, false}, true, 128},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> r = record(node);
        // The three state bytes are overwritten in the copy, which reaches combinations without
        // setting up a material for each.
        r[DrawNode3DDrawRecord::kDepthTest] = c.node.depthTest;
        r[DrawNode3DDrawRecord::kDepthWrite] = c.node.depthWrite;
        r[DrawNode3DDrawRecord::kTransparent] = c.node.blend;
        Seen after{}, afterBlock{};
        onRenderThread([&] {
            GL::bindFramebuffer(0);
            glViewport(0, 0, kWidth, kHeight);
            // glClear leaves the depth buffer alone while depth writes are off, so they are turned
            // on before the clear and set to the case's value after it.
            applyGLDepthWrite(true);
            glClearColor(0, 0, 1, 1);
            // With depth 0 everywhere and GL_LESS no fragment can pass the depth test, so the
            // triangle shows only if the test is really off. The clear value goes back to 1
            // afterwards for later frames.
            glClearDepth(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glClearDepth(1);
            applyGLDepthFunction(GL_LESS);
            applyGLDepthTest(c.around.depthTest);
            applyGLDepthWrite(c.around.depthWrite);
            applyGLBlend(c.around.blend);
            DrawNode3DProxy* twin = node->getProxy();
            // The states have to be taken from the record first, since drawBuffer applies what the
            // twin holds.
            twin->takeRecordStates(r.data());
            twin->drawBuffer(DrawNode3DProxy::kTriangles, state);
            after = glNow(), afterBlock = blockNow();
        });
        const Pixel p = rgb(4, 4);
        EXPECT_EQ(after, c.around) << "restored, case red " << c.red;
        EXPECT_EQ(afterBlock, c.around) << "state block, case red " << c.red;
        if (!c.drawn) {
            EXPECT_EQ(p, kBlue);
        } else {
            EXPECT_NEAR(p.r, c.red, 2);
            EXPECT_NEAR(p.b, 255 - c.red, 2);
        }
    }
}

TEST_F(DrawNode3DPixels, RenderTexturePassesQueueTemporaryCommands) {
    DrawNode3D* node = addNode();
    node->setBlendFunc({GL_ONE, GL_ONE});
    MaterialObj* m = material();
    // With the depth test off, repeated draws at the same depth are not rejected and can add up.
    // Transparency switches blending on, which the additive blend function needs to have an
    // effect.
    m->setDepthTestEnabled(false);
    m->enableTransparentSetting(true);
    m->setTransparent(true);
    node->setMaterialObj(m);
    const Color4F quarter{0.25f, 0, 0, 1};
    node->drawTriangle({0, 0, 0}, {20, 0, 0}, {0, 20, 0}, quarter);
    node->setLineWidth(3);
    node->drawLine({30, 40, 0}, {60, 40, 0}, quarter);
    drawFrames();
    // 0.25 * 255 = 63.75, stored as 63: one additive draw over black.
    EXPECT_EQ(readPixel(4, 4).r, 63);
    EXPECT_EQ(readPixel(45, 40).r, 63);

    // Only the two draws inside this bracket count as render-texture passes; the frame afterwards
    // runs with the target inactive again.
    setRenderTargetActive(true);
    node->draw(Mat4(), 0);
    node->draw(Mat4(), 0);
    setRenderTargetActive(false);
    runFrameAndWait();
    // Three additive draws of 63 make 189: the frame's own draw of the node and the two queued
    // ones.
    EXPECT_EQ(readPixel(4, 4).r, 189);
    EXPECT_EQ(readPixel(45, 40).r, 189);
    int references = 0;
    float lineWidth = 0;
    onRenderThread([&] {
        references = node->getProxy()->getReferenceCount();
        lineWidth = node->getProxy()->getLineWidth();
    });
    EXPECT_EQ(references, 1);  // every temporary command gave its reference back
    EXPECT_EQ(lineWidth, 3.0f);
    drawFrames();
    // Back to a single draw, so the temporary commands lasted for one frame only.
    EXPECT_EQ(readPixel(4, 4).r, 63);

    // A width within 1e-6 of the twin's leaves it; clear keeps the node's.
    node->setLineWidth(3.0000005f);
    drawFrames();
    onRenderThread([&] { lineWidth = node->getProxy()->getLineWidth(); });
    // The new width differs from 3 by about 5e-7, too little to be passed on, yet it is a distinct
    // float, so the exact comparison shows that the twin kept its old value.
    EXPECT_EQ(lineWidth, 3.0f);
    node->clear();
    EXPECT_EQ(node->getLineWidth(), 3.0000005f);
}

}  // namespace
}  // namespace engine::testing
