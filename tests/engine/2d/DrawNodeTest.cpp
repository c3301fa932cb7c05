// The draw node on the real render thread: vertex counts of every primitive, buffer growth,
// record 44, pixels of filled polygons, wide lines and sized points, and render-texture passes.
#include <cstring>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/DrawNodeProxy.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"

namespace engine::testing {
namespace {

// kClear has alpha 0 and serves as the border colour that must add no vertices.
constexpr Color4F kRedF{1, 0, 0, 1}, kGreenF{0, 1, 0, 1}, kClear{0, 0, 0, 0};

// Vertices live in the node's render-side twin, so these helpers look at them on the render thread
// or judge the pixels that were drawn.
class DrawNodePixels : public RenderGroupPixels {
protected:
    // The width 2 given here is the creation line width that clear() goes back to.
    DrawNode* addNode() {
        DrawNode* node = DrawNode::create(2.0f);
        scene_->addChild(node);
        return node;
    }
    // Triangle, line and point vertex counts as the twin holds them.
    std::array<int, 3> counts(DrawNode* node) {
        // The array index doubles as the DrawNodeProxy::Kind value. The lambda writes to this
        // local by reference, so onRenderThread has to finish before the return.
        std::array<int, 3> c{};
        onRenderThread([&] {
            for (int k = 0; k < 3; ++k) c[k] = node->getProxy()->buffer(DrawNodeProxy::Kind(k)).count;
        });
        return c;
    }
    // Counts exact matches of red, green and blue over the whole window and ignores alpha. A
    // blended edge pixel is therefore not counted.
    int countPixels(Pixel colour) {
        const std::vector<std::uint8_t> rgba = readPixels(0, 0, kWidth, kHeight);
        int n = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            n += rgba[i] == colour.r && rgba[i + 1] == colour.g && rgba[i + 2] == colour.b;
        return n;
    }
};

// Lines are stored as separate pairs and fills as separate triangles. An open poly of 4 points has
// 3 sides, so 6 vertices, and a closed one has 4, so 8. A circle of 8 segments gives nine pairs
// (18), and the line to the centre adds a tenth (20). The solid circle is a fan over 8 points: 6
// triangles, 18 vertices. A border adds 6 vertices a side, so the square goes from 6 to 6 + 4 * 6
// = 30.
TEST_F(DrawNodePixels, EveryPrimitiveAddsItsVertices) {
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        std::function<void(DrawNode*)> draw;
        std::array<int, 3> added;  // triangles, lines, points
    } cases[] = {
        {"dot", [](DrawNode* n) { n->drawDot({5, 5}, 2, kRedF); }, {6, 0, 0}},
        {"line", [](DrawNode* n) { n->drawLine({0, 0}, {5, 5}, kRedF, false); }, {0, 2, 0}},
        {"point", [](DrawNode* n) { n->drawPoint({1, 1}, 4, kRedF); }, {0, 0, 1}},
        {"points", [&](DrawNode* n) { n->drawPoints(square, 4, 3, kRedF); }, {0, 0, 4}},
        {"open poly", [&](DrawNode* n) { n->drawPoly(square, 4, false, kRedF); }, {0, 6, 0}},
        {"closed poly", [&](DrawNode* n) { n->drawPoly(square, 4, true, kRedF); }, {0, 8, 0}},
        {"poly of one point", [&](DrawNode* n) { n->drawPoly(square, 1, false, kRedF); }, {0, 0, 0}},
        {"closed poly of one point", [&](DrawNode* n) { n->drawPoly(square, 1, true, kRedF); }, {0, 2, 0}},
        {"empty poly", [&](DrawNode* n) { n->drawPoly(square, 0, true, kRedF); }, {0, 0, 0}},
        {"circle", [](DrawNode* n) { n->drawCircle({5, 5}, 3, 0, 8, false, 1, 1, kRedF); }, {0, 18, 0}},
        {"circle to centre", [](DrawNode* n) { n->drawCircle({5, 5}, 3, 0, 8, true, 1, 1, kRedF); }, {0, 20, 0}},
        {"circle of 0 segments", [](DrawNode* n) { n->drawCircle({5, 5}, 3, 0, 0, true, 1, 1, kRedF); }, {0, 0, 0}},
        {"solid circle", [](DrawNode* n) { n->drawSolidCircle({5, 5}, 3, 0, 8, 1, 1, kRedF); }, {18, 0, 0}},
        {"solid circle of 0", [](DrawNode* n) { n->drawSolidCircle({5, 5}, 3, 0, 0, 1, 1, kRedF); }, {0, 0, 0}},
        {"quadratic", [](DrawNode* n) { n->drawQuadraticBezier({0, 0}, {5, 9}, {9, 0}, 4, kRedF); }, {0, 8, 0}},
        {"cubic", [](DrawNode* n) { n->drawCubicBezier({0, 0}, {3, 9}, {6, 9}, {9, 0}, 5, kRedF); }, {0, 10, 0}},
        {"curve of 0", [](DrawNode* n) { n->drawCubicBezier({0, 0}, {3, 9}, {6, 9}, {9, 0}, 0, kRedF); }, {0, 0, 0}},
        {"segment", [](DrawNode* n) { n->drawSegment({0, 0}, {9, 9}, 2, kRedF); }, {18, 0, 0}},
        {"polygon", [&](DrawNode* n) { n->drawPolygon(square, 4, kRedF, 0, kRedF); }, {6, 0, 0}},
        {"bordered polygon", [&](DrawNode* n) { n->drawPolygon(square, 4, kRedF, 2, kGreenF); }, {30, 0, 0}},
        {"clear border", [&](DrawNode* n) { n->drawPolygon(square, 4, kRedF, 2, kClear); }, {6, 0, 0}},
        {"polygon of two", [&](DrawNode* n) { n->drawPolygon(square, 2, kRedF, 2, kGreenF); }, {0, 0, 0}},
        {"triangle", [](DrawNode* n) { n->drawTriangle({0, 0}, {1, 0}, {0, 1}, kRedF); }, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new node for each case starts its counts at zero, so the totals are what the case
        // added.
        DrawNode* node = addNode();
        c.draw(node);
        EXPECT_EQ(counts(node), c.added) << c.name;
    }
}

// When an append does not fit, the capacity grows by the larger of itself and the request. It is
// not simply doubled, and it is not cut to the exact need.
TEST_F(DrawNodePixels, BuffersGrowByTheLargerOfCapacityAndRequest) {
    DrawNode* node = addNode();
    // Reads the capacity of the triangle buffer alone, the one that the calls below fill.
    auto capacity = [&] {
        int c = 0;
        onRenderThread([&] { c = node->getProxy()->buffer(DrawNodeProxy::kTriangles).capacity; });
        return c;
    };
    EXPECT_EQ(capacity(), 512);
    // One append of 600 vertices (a fan of 200 triangles), then 510 more in one.
    auto fan = [&](int points) {
        std::vector<Vec2> ring(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i) ring[i] = {static_cast<float>(i % 7), static_cast<float>(i % 5)};
        node->drawPolygon(ring.data(), points, kRedF, 0, kRedF);
    };
    // 202 points make 200 triangles, so 600 vertices. They do not fit in 512, and the request is
    // larger than the capacity: 512 + 600 = 1112.
    fan(202);
    EXPECT_EQ(capacity(), 1112);
    // 172 points make 170 triangles, so 510 vertices, and 600 + 510 still fits without growth.
    fan(172);  // 1110
    EXPECT_EQ(capacity(), 1112);
    node->drawTriangle({0, 0}, {1, 0}, {0, 1}, kRedF);  // 1113 > 1112
    // Now the capacity is larger than the request of 3, so it is added to itself: 1112 + 1112.
    EXPECT_EQ(capacity(), 2224);
    // Clearing resets the counts but keeps the memory, so refilling the node needs no new growth
    // up to 2224 vertices.
    node->clear();
    EXPECT_EQ(counts(node), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(capacity(), 2224);
}

TEST_F(DrawNodePixels, RecordAndBounds) {
    DrawNode* node = addNode();
    // The values set here differ from one another, so a field written at the wrong offset shows up
    // below.
    node->setGlobalZOrder(3.5f);
    node->setBlendFunc({770, 771});
    node->setLineWidth(4.0f);
    node->setOpacity(200);
    Mat4 transform = Mat4::translation(7, 8, 0);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    // The buffer may already hold other records, so the position is taken before the draw. It
    // locates the record and, at the end, shows that the draw appended exactly kSize bytes.
    const std::uint32_t at = buffer->getUsedSize();
    node->draw(transform, 0x10);
    const std::uint8_t* record = buffer->dataAt(at, DrawNodeDrawRecord::kSize);
    ASSERT_NE(record, nullptr);
    using R = DrawNodeDrawRecord;
    EXPECT_EQ(readCommandHeader(record).id, 44);
    EXPECT_EQ(readCommandField<DrawNodeProxy*>(record, R::kProxy), node->getProxy());
    EXPECT_EQ(readCommandField<float>(record, R::kGlobalZ), 3.5f);
    EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kBlendSrc), 770u);
    EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kBlendDst), 771u);
    // Element 12 of the matrix, at 4 bytes a float, is the x translation, 7 here.
    EXPECT_EQ(readCommandField<float>(record, R::kTransform + 12 * 4), 7.0f);
    EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kFlags), 0x10u);
    // The node's opacity travels as the fourth byte of the colour.
    EXPECT_EQ(record[R::kColor + 3], 200);
    EXPECT_EQ(readCommandField<float>(record, R::kLineWidth), 4.0f);
    EXPECT_EQ(record[R::kRenderTarget], 0);
    EXPECT_EQ(buffer->getUsedSize() - at, R::kSize);

    // Lines widen the bounds only when asked; clear restores the creation line width.
    node->drawLine({-50, -50}, {90, 90}, kRedF, false);
    // The line's ends lie 140 apart, yet the width stays next to nothing because its last argument
    // was false.
    EXPECT_LT(node->getBoundingBox().size.width, 1e-30f);
    node->drawDot({10, 20}, 5, kRedF);
    // The dot at (10, 20) with radius 5 does widen the box, to 10 + 5 and 20 + 5.
    const Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxX(), 15);
    EXPECT_FLOAT_EQ(box.getMaxY(), 25);
    node->clear();
    EXPECT_EQ(node->getLineWidth(), 2.0f);
}

TEST_F(DrawNodePixels, AFilledSquareCoversItsArea) {
    DrawNode* node = addNode();
    const Vec2 square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    // The sides run from 10 to 30, so 20 * 20 = 400 pixels. Pixel 10 is inside and pixel 30
    // outside, since a pixel is covered by its centre: 10.5 is in, 30.5 is not.
    node->drawPolygon(square, 4, kRedF, 0, kRedF);
    drawFrames();
    EXPECT_EQ(countPixels(kRed), 400);
    EXPECT_EQ(readPixel(10, 10), kRed);
    EXPECT_EQ(readPixel(9, 10), kBlack);
    EXPECT_EQ(readPixel(30, 30), kBlack);

    // A filled triangle's pixels match its area (450) within its edge.
    node->clear();
    node->drawTriangle({5, 5}, {35, 5}, {5, 35}, kGreenF);
    drawFrames();
    // No red is left, so clear() removed the square; the triangle did not merely cover it.
    EXPECT_EQ(countPixels(kRed), 0);
    EXPECT_NEAR(countPixels(kGreen), 450, 20);

    // After clearing, nothing is drawn.
    node->clear();
    drawFrames();
    EXPECT_EQ(countPixels(kGreen), 0);
}

TEST_F(DrawNodePixels, WideLinesAndSizedPoints) {
    DrawNode* node = addNode();
    node->setLineWidth(5.0f);
    // y = 24.5 is the centre of pixel row 24, so a width of 5 covers 22 to 27, which is rows 22 to
    // 26. Row 29 lies clear of the edge.
    node->drawLine({4, 24.5f}, {60, 24.5f}, kRedF, true);
    // Size 8 around (48, 8) covers x from 44 to 52 and y from 4 to 12. The probes at 45, 51 and
    // row 11 lie inside it, and x = 54 lies outside.
    node->drawPoint({48, 8}, 8, kGreenF);
    drawFrames();
    EXPECT_EQ(readPixel(30, 24), kRed);
    EXPECT_EQ(readPixel(30, 22), kRed);
    EXPECT_EQ(readPixel(30, 26), kRed);
    EXPECT_EQ(readPixel(30, 29), kBlack);
    EXPECT_EQ(readPixel(45, 8), kGreen);
    EXPECT_EQ(readPixel(51, 8), kGreen);
    EXPECT_EQ(readPixel(48, 11), kGreen);
    EXPECT_EQ(readPixel(54, 8), kBlack);
}

TEST_F(DrawNodePixels, RenderTexturePassesQueueTemporaryCommands) {
    // Additive quarter-red: each command that draws a buffer adds 63 to its pixels.
    DrawNode* node = addNode();
    // Source and destination are added, so a pixel's red value tells how many times the buffer was
    // drawn over the black window.
    node->setBlendFunc({GL_ONE, GL_ONE});
    const Color4F quarter{0.25f, 0, 0, 1};
    node->drawTriangle({0, 0}, {20, 0}, {0, 20}, quarter);
    node->setLineWidth(3);
    node->drawLine({30, 40}, {60, 40}, quarter, true);
    drawFrames();
    EXPECT_EQ(readPixel(4, 4).r, 63);
    EXPECT_EQ(readPixel(45, 40).r, 63);

    // Two draws inside a render-texture pass: a temporary command per non-empty buffer each,
    // drawn besides the twin's own commands of the scene's visit.
    setRenderTargetActive(true);
    node->draw(Mat4(), 0);
    node->draw(Mat4(), 0);
    // The flag goes off before the frame runs, so the scene's own visit draws the node in the
    // ordinary way.
    setRenderTargetActive(false);
    runFrameAndWait();
    // Three draws at 63 each: the two temporary commands and the one from the scene's visit.
    EXPECT_EQ(readPixel(4, 4).r, 189);
    EXPECT_EQ(readPixel(45, 40).r, 189);
    int references = 0;
    onRenderThread([&] { references = node->getProxy()->getReferenceCount(); });
    EXPECT_EQ(references, 1);  // every temporary command gave its reference back
    drawFrames();
    // Temporary commands are drawn once, so later frames are back to a single draw.
    EXPECT_EQ(readPixel(4, 4).r, 63);
}

}  // namespace
}  // namespace engine::testing
