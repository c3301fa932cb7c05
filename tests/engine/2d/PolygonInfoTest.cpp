// Polygon data: ownership and winding, the sheet-list builder's refusals, records 139 and 140
// read back from the command buffer and applied on the render thread, and the data-block road
// with its check word.
#include <cstring>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/2d/PolygonRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

PolygonInfo triangle(float shift = 0) {
    PolygonInfo p;
    const std::vector<int> vertices{0, 0, 0, 8, 8, 8}, uvs{0, 0, 0, 8, 8, 8}, triangles{0, 1, 2};
    EXPECT_TRUE(initializePolygonInfo(Size(8, 8), Rect(0, 0, 8, 8), Size(8, 8), vertices, uvs, triangles, p, false));
    for (int i = 0; i < p.vertCount; ++i) p.verts[i].x += shift;
    return p;
}

TEST(PolygonInfo, BorrowedQuadsAreCopiedBeforeTheirWindingTurns) {
    V3F_C4B_T2F quad[4];
    for (int i = 0; i < 4; ++i) quad[i].x = static_cast<float>(i);
    PolygonInfo p;
    p.setQuad(quad);
    EXPECT_FALSE(p.ownsData);
    p.setFlipWinding(true);
    ASSERT_TRUE(p.ownsData);
    EXPECT_NE(p.verts, quad);
    EXPECT_EQ(p.indices[0], 2);  // 0, 1, 2 became 2, 1, 0
    EXPECT_EQ(p.indices[2], 0);
    p.setFlipWinding(true);  // the same flag again: no second swap
    EXPECT_EQ(p.indices[0], 2);
    p.setFlipWinding(false);
    EXPECT_EQ(p.indices[0], 0);

    PolygonInfo copy = p;  // deep
    EXPECT_NE(copy.verts, p.verts);
    EXPECT_EQ(copy.verts[3].x, 3);
    PolygonInfo moved;
    moved.moveFrom(&copy);
    EXPECT_EQ(copy.verts, nullptr);
    EXPECT_TRUE(moved.ownsData);
    EXPECT_EQ(moved.vertCount, 4);
    moved.moveFrom(nullptr);
    EXPECT_FALSE(moved.ownsData);
    EXPECT_EQ(moved.vertCount, 0);
    EXPECT_TRUE(moved.dirty);
}

TEST(PolygonInfo, SheetListsThatDoNotDescribeAPolygonAreRefused) {
    CapturedErrors errors;
    struct Case {
        std::vector<int> vertices, uvs, triangles;
        const char* why;
    };
    for (const Case& c : {Case{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}, "whole vertices"},
                          Case{{0, 0, 1, 1, 2, 2}, {0, 0}, {0, 1, 2}, "fewer texture coordinates"},
                          Case{{0, 0, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2}, {0, 1, 3}, "missing vertex"},
                          Case{{0, 0, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2}, {0, 1}, "whole vertices and triangles"},
                          Case{std::vector<int>(2 * 65537), std::vector<int>(2 * 65537), {0, 1, 2}, "16-bit"}}) {
        PolygonInfo target = triangle();
        EXPECT_FALSE(initializePolygonInfo(Size(8, 8), Rect(), Size(8, 8), c.vertices, c.uvs, c.triangles, target, false));
        EXPECT_EQ(target.vertCount, 3) << c.why;  // unchanged
        EXPECT_TRUE(errors.contains(c.why)) << c.why;
    }
    // A sheet without texture size does not divide by zero; an ETC texture halves v.
    PolygonInfo etc;
    ASSERT_TRUE(initializePolygonInfo(Size(16, 16), Rect(), Size(16, 16), {0, 0, 16, 16}, {0, 0, 16, 16}, {0, 1, 1},
                                      etc, true));
    EXPECT_EQ(etc.verts[1].v, 0.5f);
    EXPECT_EQ(etc.verts[1].y, 0);
}

class PolygonTransfer : public RenderGroupPixels {
protected:
    ZQCommandBuffer& buffer() { return *director()->getCommandBuffer(); }
    // The first record with the id written since the offset.
    const std::uint8_t* findRecord(std::uint32_t from, std::uint16_t id) {
        std::uint32_t at = from;
        while (at + 4 <= buffer().getUsedSize()) {
            const std::uint8_t* record = buffer().dataAt(at, 4);
            const auto found = readCommandField<std::uint16_t>(record, 0);
            if (found == id) return record;
            if (found != core_command::kRegisterHandler) return nullptr;
            at += RegistrationRecord::kSize;
        }
        return nullptr;
    }
    // The target as the render thread sees it.
    PolygonInfo onRenderThreadCopy(const PolygonInfo& target) {
        PolygonInfo copy;
        onRenderThread([&] { copy = target; });
        return copy;
    }
};

TEST_F(PolygonTransfer, RecordsCarryThePolygonAndApplyOnTheRenderThread) {
    PolygonInfo source = triangle();
    source.flippedX = true;
    source.setFlipWinding(true);
    PolygonInfo target;
    const std::uint32_t from = buffer().getUsedSize();
    source.sendDataToRTProxy(&target, true);
    const std::uint8_t* record = findRecord(from, polygon_command::kSetPolygon);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[2], 0);  // complete
    EXPECT_EQ(readCommandField<PolygonInfo*>(record, PolygonSetRecord::kTarget), &target);
    EXPECT_EQ(readCommandField<std::int32_t>(record, PolygonSetRecord::kVertCount), 3);
    EXPECT_EQ(readCommandField<std::int32_t>(record, PolygonSetRecord::kIndexCount), 3);
    EXPECT_EQ(record[PolygonSetRecord::kFlippedX], 1);
    EXPECT_EQ(record[PolygonSetRecord::kWinding], 1);
    EXPECT_EQ(readCommandField<float>(record, PolygonSetRecord::kRect + 8), 8.0f);
    V3F_C4B_T2F second;
    std::memcpy(&second, record + PolygonSetRecord::kSize + sizeof(V3F_C4B_T2F), sizeof second);
    EXPECT_EQ(second.y, 0);
    drawFrames(1);
    PolygonInfo seen = onRenderThreadCopy(target);
    ASSERT_EQ(seen.vertCount, 3);
    EXPECT_EQ(seen.indices[0], 2);
    EXPECT_TRUE(seen.flippedX);
    EXPECT_TRUE(seen.windingFlipped);
    EXPECT_EQ(seen.verts[2].x, 8);

    // k copies, each through its matrix, indices offset per copy.
    std::vector<Mat4> matrices(2);
    matrices[1].m[12] = 100;  // translate x
    ASSERT_TRUE(source.postTriangles(&target, matrices));
    drawFrames(1);
    seen = onRenderThreadCopy(target);
    ASSERT_EQ(seen.vertCount, 6);
    ASSERT_EQ(seen.indexCount, 6);
    EXPECT_EQ(seen.verts[5].x, 108);
    EXPECT_EQ(seen.indices[3], 3 + 2);

    // Copies past 16-bit indices are refused and change nothing.
    CapturedErrors errors;
    PolygonInfo big;
    big.reserve(40000 * 24, 3 * 2, 1.0f);
    big.vertCount = 40000;
    big.indexCount = 3;
    EXPECT_FALSE(big.postTriangles(&target, matrices));
    EXPECT_TRUE(errors.contains("pass 16-bit indices"));
    drawFrames(1);
    EXPECT_EQ(onRenderThreadCopy(target).vertCount, 6);
}

TEST_F(PolygonTransfer, TheDataBlockRoadChecksItsWord) {
    PolygonInfo target;
    triangle().sendDataToRTProxy(&target, false);
    drawFrames(1);
    EXPECT_EQ(onRenderThreadCopy(target).vertCount, 3);

    // A block whose first word changed before the render thread read it: the line, old data.
    CapturedErrors errors;
    const std::uint32_t from = buffer().getUsedSize();
    triangle(5).sendDataToRTProxy(&target, false);
    auto* block = const_cast<std::uint8_t*>(buffer().dataAt(from + DataBlockRecord::kSize, 4));
    ASSERT_NE(block, nullptr);
    block[0] ^= 0xFF;
    drawFrames(2);  // render-thread lines reach the game thread a frame later
    EXPECT_TRUE(errors.contains("ERROR: sendDataToRTProxy: value verified failed!"));
    const PolygonInfo kept = onRenderThreadCopy(target);
    EXPECT_EQ(kept.vertCount, 3);
    EXPECT_EQ(kept.verts[2].x, 8);

    // An empty polygon travels without a check word and empties the copy.
    PolygonInfo empty;
    empty.sendDataToRTProxy(&target, false);
    drawFrames(2);
    EXPECT_EQ(onRenderThreadCopy(target).vertCount, 0);
    EXPECT_EQ(errors.count("value verified failed"), 1);
}

}  // namespace
}  // namespace engine::testing
