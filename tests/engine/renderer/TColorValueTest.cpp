// Colour tables: value texts and the matrix layout.
#include <gtest/gtest.h>

#include "engine/renderer/TColorMatrices.h"

namespace engine {
namespace {

constexpr float k = 1.0f / 256;

TEST(TColorValue, TextsGiveTheirRecords) {
    struct Case {
        const char* text;
        std::array<float, 12> expected;
    };
    const Case cases[] = {
        {"256,128,0", {1, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0}},
        {"256,0,0,0,256,0,0,0,256", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14",
         {1 * k, 2 * k, 3 * k, 4 * k, 5 * k, 6 * k, 7 * k, 8 * k, 9 * k, 10 * k, 11 * k, 12 * k}},
        {",256", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"  -256x,+64 ,abc", {-1, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0, 0}},
        {"", {}},
        {"99999999999999999999", {2147483647.0f * k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const TColorRecord record = parseTColorValue(c.text);
        for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(record.c[i], c.expected[i]) << c.text << " c" << i;
    }
}

TEST(TColorValue, EachRecordGivesOneColumnToEachMatrix) {
    TColorRecord r, g, b;
    for (int i = 0; i < 12; ++i) {
        r.c[i] = 100 + i;
        g.c[i] = 200 + i;
        b.c[i] = 300 + i;
    }
    const TColorMatrices m(r, g, b);
    // Matrix G, column 1 (green's record) holds g3, g4, g5, then 0.
    EXPECT_EQ(m.matrix[1][4], 203);
    EXPECT_EQ(m.matrix[1][5], 204);
    EXPECT_EQ(m.matrix[1][6], 205);
    EXPECT_EQ(m.matrix[1][7], 0);
    EXPECT_EQ(m.matrix[0][8], 300);   // matrix R, blue column, b0
    EXPECT_EQ(m.matrix[2][2], 108);   // matrix B, red column, r8
    EXPECT_EQ(m.matrix[2][15], 1);
    EXPECT_EQ(m.vector[2][0], 309);
    EXPECT_EQ(m.vector[0][2], 111);
    EXPECT_EQ(m.vector[1][3], 0);

    // The converted identity applied to a texel gives (a-g-b, a-r-b, b, r+g+b-a).
    const TColorMatrices converted = convertTColorMatrices(TColorMatrices());
    const float texel[4] = {0.1f, 0.2f, 0.3f, 0.9f};
    float out[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) out[row] += converted.matrix[0][col * 4 + row] * texel[col];
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.3f);
    EXPECT_FLOAT_EQ(out[3], -0.3f);
}

}  // namespace
}  // namespace engine
