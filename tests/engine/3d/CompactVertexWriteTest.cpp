// Writing compact vertex records, read back through the model reader's decoder: ring table,
// direction codes, record variants at their limits, the box's corners, and weight bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/3d/CompactVertex.h"
#include "engine/3d/TinyVertex.h"

namespace engine {
namespace {

using fbxconv::modeldata::CompactVertex;

// The angle between neighbouring rings of the direction table: a quarter turn over 27 steps, about
// 3.33 degrees.
constexpr double kRingStep = M_PI / 2 / 27;

// Sixteen grid steps per unit, so a size of 10 spans 160 steps. decodeBack has to use the matching
// scale of 1/16.
CompactGrid grid(Vec3 size, Vec3 centre, float uvMax) {
    CompactGrid g;
    g.compute(size, centre, {0, 0}, {uvMax, uvMax}, 16);
    return g;
}

// Uses EXPECT rather than ASSERT because a function that returns a value cannot contain a fatal
// assertion. The check for no remaining bytes ties the writer's record length to the reader's.
TinyVertexData decodeBack(const std::string& bytes, const CompactGrid& g, bool normal, bool tangent, int uvSets) {
    BundleReader reader;
    reader.init(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TinyVertexData out;
    EXPECT_TRUE(TinyVertex::decode(out, g.header, reader, 1.0f / 16, fourCC('M', 'B', '0', '1'), normal, tangent,
                                   uvSets));
    EXPECT_EQ(reader.remaining(), 0u) << "record length";
    return out;
}

// Reads a bit field directly, lowest bit first, on a little-endian host. Bits past the record's
// end read as zero. start / 8 must not exceed the record's size, because the subtraction is
// unsigned. Bit 42 of a 6-byte record is found in byte 5 after a shift by 2.
uint32_t field(const std::string& record, int start, int width) {
    uint64_t word = 0;
    std::memcpy(&word, record.data() + start / 8, std::min<size_t>(8, record.size() - start / 8));
    return uint32_t(word >> (start % 8)) & ((1u << width) - 1);
}

double angle(Vec3 a, Vec3 b) {
    // Rounding can take the quotient slightly past 1, where acos gives NaN, hence the clamp.
    // Neither vector may be zero.
    return std::acos(std::clamp(a.dot(b) / (a.length() * b.length()), -1.0f, 1.0f));
}

TEST(CompactVertexWrite, RingTable) {
    // Each start is the sum of the counts before it, and the last ring ends at 464 + 27 = 491. A
    // changed count would move all later slots and so alter the meaning of stored codes.
    const int counts[28] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 15, 17, 18, 19,
                            20, 21, 22, 23, 24, 25, 25, 26, 26, 27, 27, 27, 27, 27};
    const int starts[28] = {0, 1, 3, 7, 12, 19, 27, 37, 48, 61, 75, 90, 107, 125,
                            144, 164, 185, 207, 230, 254, 279, 304, 330, 356, 383, 410, 437, 464};
    for (int r = 0; r < TinyVertexTables::kRings; ++r) {
        EXPECT_EQ(TinyVertexTables::ringCount(r), counts[r]) << r;
        EXPECT_EQ(TinyVertexTables::ringStart(r), starts[r]) << r;
    }
}

TEST(CompactVertexWrite, DirectionCodesDecodeWithinARingStep) {
    // Codes are the octant times 512 plus the slot. (0.6, 0.8, 0) lies 36.9 degrees from the pole,
    // nearest ring 11, which starts at slot 90. Mirroring y adds 1024. Turned towards -z it takes
    // the ring's last slot, 106, plus 2048. Length does not matter, and a zero vector gets code 0.
    struct Case { Vec3 v; uint32_t code; } cases[] = {
        {{0, 1, 0}, 0},     {{0, -1, 0}, 1024}, {{1, 0, 0}, 464},      {{0, 0, 3}, 490},
        {{-1, 0, 0}, 976},  {{0, 0, -1}, 2538}, {{0, 0, 0}, 0},        {{0.6f, 0.8f, 0}, 90},
        {{0.6f, -0.8f, 0}, 1114}, {{0, 0.8f, -0.6f}, 2154},
    };
    for (const Case& c : cases) EXPECT_EQ(compactDirectionCode(c.v), c.code) << c.v.x << "," << c.v.y << "," << c.v.z;

    const float* table = TinyVertex::smallTable();
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 80; ++j) {
            // The half step keeps the samples off the poles, while j covers the full circle and so
            // meets the borders between octants as well.
            const double a = M_PI * (i + 0.5) / 40, b = 2 * M_PI * j / 80;
            const Vec3 v(float(std::sin(a) * std::cos(b)), float(std::cos(a)), float(std::sin(a) * std::sin(b)));
            const float* d = table + compactDirectionCode(v) * 3;
            EXPECT_LT(angle(v, {d[0], d[1], d[2]}), kRingStep) << i << " " << j;
        }
}

TEST(CompactVertexWrite, VariantChoiceAtItsLimits) {
    // Spans sit on both sides of a field's limit: 1023 fits 10 bits and 1024 needs the next
    // variant. Either limit can force the change, as 100 steps with a UV span of 1.5 shows.
    // Lengths include one UV set: 30 + 22 bits make 7 bytes. Zeros mean that no variant fits.
    struct Case { int span; float uvSpan; int positionBits, uvBits, bytes; } cases[] = {
        {1023, 1.0f, 10, 11, 7},  {1024, 1.0f, 12, 12, 8},  {100, 1.5f, 12, 12, 8},   {100, 2.5f, 12, 16, 9},
        {4096, 1.0f, 14, 16, 10}, {65535, 1.0f, 16, 16, 10}, {65536, 1.0f, 18, 16, 11}, {262143, 31.0f, 18, 16, 11},
        {262144, 1.0f, 0, 0, 0},  {100, 32.7f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CompactGrid g = grid({c.span / 16.0f, 1, 1}, {}, c.uvSpan);
        EXPECT_EQ(g.header.extent, c.span);
        EXPECT_EQ(g.layout.positionBits, c.positionBits) << c.span << " " << c.uvSpan;
        EXPECT_EQ(g.layout.uvBits, c.uvBits) << c.span << " " << c.uvSpan;
        // The leading character shows that the writer appends to the string, and that a refused
        // vertex leaves it as it was.
        std::string out = "x", reason;
        // The refusal prints its details to stdout and also hands back a short reason. Each
        // capture must be ended by GetCapturedStdout before the next one starts.
        testing::internal::CaptureStdout();
        const bool written = writeCompactVertex(CompactVertex{}, g, 1, false, false, out, &reason);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(written, c.bytes != 0);
        EXPECT_EQ(out.size(), 1u + c.bytes) << c.span << " " << c.uvSpan;
        if (!written) {
            EXPECT_EQ(reason, "模型或者贴图范围超标");
            EXPECT_NE(printed.find("模型跨度:" + std::to_string(c.span) + " (max:262144)"), std::string::npos) << printed;
        }
    }
}

TEST(CompactVertexWrite, BoxCornersStayInsideTheirFields) {
    // Span 1023 with the centre just short of half a grid step: the far corner lies 1023.19 steps
    // from the minimum corner, one rounding too many would wrap it to 0.
    const Vec3 size(1023.4f / 16, 1023.4f / 16, 1023.4f / 16), centre(0.49f / 16, 0.49f / 16, 0.49f / 16);
    const CompactGrid g = grid(size, centre, 1.0f);
    ASSERT_EQ(g.layout.positionBits, 10);
    // The far corner fills all three 10-bit fields with 1023, so 30 bits are set and the top two
    // bits of the last byte remain padding. The near corner lies 0.21 steps below the minimum and
    // must be held at 0.
    struct Case { float side; const char* bytes; } cases[] = {{0.5f, "\xff\xff\xff\x3f"}, {-0.5f, "\0\0\0\0"}};
    for (const Case& c : cases) {
        CompactVertex v;
        v.position = centre + size * c.side;
        std::string out;
        ASSERT_TRUE(writeCompactVertex(v, g, 0, false, false, out));
        // The explicit length is needed because the second pattern consists of zero bytes, at
        // which a plain C string would end.
        EXPECT_EQ(out, std::string(c.bytes, 4)) << c.side;
        const Vec3 back = decodeBack(out, g, false, false, 0).position;
        for (float d : {back.x - v.position.x, back.y - v.position.y, back.z - v.position.z})
            EXPECT_LE(std::fabs(d), 1.0f / 16) << c.side;
    }
}

TEST(CompactVertexWrite, FieldOrderWithAndWithoutNormal) {
    const CompactGrid g = grid({10, 10, 10}, {}, 1.0f);  // P10U11
    CompactVertex v;
    v.normal = {0, -1, 0};
    v.tangent = {-1, 0, 0};
    v.binormal = {0, 0, -1};
    // Positions fill bits 0 to 29. Without a normal the tangent moves up to bit 30 and the
    // binormal to bit 42, leaving no gap. The model reader refuses that shape, so the fields are
    // read as raw bits here and not through decodeBack.
    struct Case { bool normal, tangent; uint32_t at30, at42, at54; int bytes; } cases[] = {
        {true, false, 1024, 0, 0, 6}, {false, true, 976, 2538, 0, 7}, {true, true, 1024, 976, 2538, 9}};
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(writeCompactVertex(v, g, 0, c.normal, c.tangent, out));
        ASSERT_EQ(out.size(), size_t(c.bytes));
        EXPECT_EQ(field(out, 30, 12), c.at30);
        EXPECT_EQ(field(out, 42, 12), c.at42);
        EXPECT_EQ(field(out, 54, 12), c.at54);
    }
}

TEST(CompactVertexWrite, RecordsDecodeBackInEveryVariant) {
    struct Case { Vec3 size, centre; float uvMax; int positionBits; } cases[] = {
        {{60, 20, 10}, {1, -2, 3}, 1.0f, 10},      {{250, 40, 40}, {-7, 0, 5}, 2.0f, 12},
        {{250, 40, 40}, {0, 0, 0}, 30.0f, 12},     {{1000, 500, 20}, {100, 0, -50}, 4.0f, 14},
        {{4000, 100, 300}, {0, 900, 0}, 8.0f, 16}, {{16000, 16000, 900}, {-30, 40, 0}, 16.0f, 18},
    };
    for (const Case& c : cases) {
        const CompactGrid g = grid(c.size, c.centre, c.uvMax);
        ASSERT_EQ(g.layout.positionBits, c.positionBits);
        for (int k = 0; k < 25; ++k) {
            // t runs from one face of the box to the opposite one, while s jumps about between 0
            // and 1, so the y coordinate does not simply follow x.
            const float t = k / 24.0f, s = std::fmod(k * 0.37f, 1.0f);
            CompactVertex v;
            v.position = c.centre + Vec3(c.size.x * (t - 0.5f), c.size.y * (s - 0.5f), c.size.z * (0.5f - t));
            // The x and z parts cannot both be zero for the same t, so the vector always has a
            // direction for angle to compare.
            v.normal = {t - 0.3f, s - 0.5f, 0.8f - t};
            v.tangent = {s, -1, t};
            v.binormal = {-t, s - 0.2f, 0.6f};
            v.u[0] = c.uvMax * t, v.v[0] = c.uvMax * s, v.u[1] = c.uvMax * s, v.v[1] = c.uvMax;
            std::string out;
            ASSERT_TRUE(writeCompactVertex(v, g, 2, true, true, out));
            const TinyVertexData back = decodeBack(out, g, true, true, 2);
            // Rounded once: half a grid step inside the box. On the box's low side a negative centre
            // puts the file's corner one step high (its rounding truncates), so a vertex there is
            // held at the corner: one step.
            const float limit = (k == 0 || k == 24 ? 1.0f : 0.5f) / 16 + 1e-3f;
            for (float d : {back.position.x - v.position.x, back.position.y - v.position.y,
                            back.position.z - v.position.z})
                EXPECT_LE(std::fabs(d), limit) << c.positionBits << " vertex " << k;
            EXPECT_LT(angle(back.normal, v.normal), kRingStep);
            EXPECT_LT(angle(back.tangent, v.tangent), kRingStep);
            EXPECT_LT(angle(back.binormal, v.binormal), kRingStep);
            for (int i = 0; i < 2; ++i) {
                // UV steps are 0.0005 wide, so rounding to the nearest is off by at most 0.00025.
                // The rest is room for float error.
                EXPECT_NEAR(back.u[i], v.u[i], 0.00026f) << c.positionBits << " vertex " << k;
                EXPECT_NEAR(back.v[i], v.v[i], 0.00026f) << c.positionBits << " vertex " << k;
            }
        }
    }
}

TEST(CompactVertexWrite, WeightBytesSumTo200) {
    // Weights are cut down to whole units of 1/200, and the last non-zero byte then takes whatever
    // is missing from 200. 0.6 and 0.3 give 120 and 60, and the 60 becomes 80. If all bytes are
    // cut to zero, they stay zero.
    struct Case { float w[4]; uint8_t bytes[4]; } cases[] = {
        {{0.5f, 0.5f, 0, 0}, {100, 100, 0, 0}},        {{0.333f, 0.333f, 0.334f, 0}, {66, 66, 68, 0}},
        {{0.004f, 0.004f, 0.004f, 0.004f}, {0, 0, 0, 0}}, {{0.9f, 0, 0, 0}, {200, 0, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {50, 50, 50, 50}}, {{0.6f, 0, 0.3f, 0}, {120, 0, 80, 0}},
    };
    for (const Case& c : cases) {
        // Filled with 9 so that a byte left unwritten would be noticed.
        uint8_t out[4] = {9, 9, 9, 9};
        ASSERT_TRUE(quantizeBlendWeights(c.w[0], c.w[1], c.w[2], c.w[3], out));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.bytes[i]) << c.w[0] << " byte " << i;
    }
    // 200, 20, 20: the third byte would have to become -20.
    uint8_t out[4];
    std::string reason;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(quantizeBlendWeights(1.0f, 0.1f, 0.1f, 0, out, &reason));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "定点权重错误, -20\n");
    EXPECT_EQ(reason, "定点权重错误");
}

}  // namespace
}  // namespace engine
