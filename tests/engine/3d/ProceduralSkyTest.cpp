// The procedural sky's panorama: its curves, compositing, and the colours at the zenith, the
// horizon, the ground and around the sun, which follows its parameters.
#include "engine/3d/ProceduralSky.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

TEST(ProceduralSkyTest, ShapeCurvesAndCompositing) {
    struct Case {
        float t, k, expected;
    };
    for (const Case& c : {Case{0.5f, 2.0f, 0.25f}, Case{0.5f, 0.5f, 0.75f}, Case{0.25f, -2.0f, 0.125f},
                          Case{0.75f, -2.0f, 0.875f}, Case{0.5f, 0.0f, 0.0f}, Case{1.5f, 2.0f, 1.0f},
                          Case{-1.0f, 0.25f, 0.0f}})
        EXPECT_NEAR(skyShape(c.t, c.k), c.expected, 1e-6f) << c.t << " " << c.k;
    const SkyColour half = skyOver({1, 0, 0, 0.5f}, {0, 0, 1, 1});
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_FLOAT_EQ(half.b, 0.5f);
    EXPECT_FLOAT_EQ(half.a, 1.0f);
    const SkyColour none = skyOver({1, 1, 1, 0}, {1, 1, 1, 0});
    EXPECT_EQ(none.r + none.g + none.b + none.a, 0.0f);
}

struct Panorama {
    int width = 512, height = 256;
    std::vector<std::uint8_t> rgba;
    Color4B at(int i, int j) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(j) * width + i) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

::testing::AssertionResult near(const Color4B& got, const Color4B& want, int tolerance = 2) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && got.a == want.a)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                         << int(got.a) << ") want (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ", " << int(want.a) << ")";
}

TEST(ProceduralSkyTest, TheDefaultSkyHasItsColoursWhereTheyBelong) {
    const ProceduralSkyParams params;
    Panorama sky;
    ASSERT_TRUE(paintProceduralSky(sky.width, params, sky.rgba));
    ASSERT_EQ(sky.rgba.size(), 512u * 256u * 4u);
    const int away = sky.width / 2;  // the column facing away from the sun (azimuth 180)
    EXPECT_TRUE(near(sky.at(away, 0), params.skyTop));
    EXPECT_TRUE(near(sky.at(away, sky.height / 2 - 1), params.skyHorizon));
    EXPECT_TRUE(near(sky.at(away, sky.height - 1), params.groundBottom));
    // The ground's small exponent leaves its horizon colour fast: 1.06 degrees below the
    // horizon the bottom colour already weighs 1 - (1 - 0.01176)^100 = 0.694.
    EXPECT_TRUE(near(sky.at(away, sky.height / 2 + 1), {82, 116, 139, 255}, 1));
    // Column 0 looks along -z; row 78 is 55.06 degrees from the zenith, 0.06 from the sun.
    EXPECT_TRUE(near(sky.at(0, 78), params.sun));
    // Inside the halo the sky is lighter than the same height away from the sun.
    const Color4B halo = sky.at(0, 60), plain = sky.at(away, 60);
    EXPECT_GT(halo.r + halo.g + halo.b, plain.r + plain.g + plain.b);
}

TEST(ProceduralSkyTest, TheSunFollowsItsParameters) {
    ProceduralSkyParams params;
    params.sunElevation = 90, params.sunAzimuth = 0, params.sunSize = 1, params.haloSize = 100;
    params.sun = {250, 20, 10, 255};
    Panorama sky;
    ASSERT_TRUE(paintProceduralSky(sky.width, params, sky.rgba));
    for (int i : {0, 100, 300}) EXPECT_TRUE(near(sky.at(i, 0), params.sun)) << i;
    EXPECT_FALSE(near(sky.at(0, 78), params.sun, 40));
    // A translucent sun is composited over the sky.
    params.sun = {255, 0, 0, 128};
    ASSERT_TRUE(paintProceduralSky(sky.width, params, sky.rgba));
    const Color4B blended = sky.at(0, 0);
    EXPECT_NEAR(blended.r, 0.502 * 255 + 0.498 * params.skyTop.r, 2);
    EXPECT_NEAR(blended.b, 0.498 * params.skyTop.b, 2);
    EXPECT_EQ(blended.a, 255);
}

TEST(ProceduralSkyTest, WidthsBelowFourAreRefused) {
    std::vector<std::uint8_t> rgba{1, 2, 3};
    for (int width : {3, 0, -8}) EXPECT_FALSE(paintProceduralSky(width, ProceduralSkyParams{}, rgba)) << width;
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(paintProceduralSky(4, ProceduralSkyParams{}, rgba));
    EXPECT_EQ(rgba.size(), 4u * 2u * 4u);
}

}  // namespace
}  // namespace engine
