// Keyframe tracks: key search with the life ratio, constant tracks, the colour and alpha merge,
// the uniform-scale flags and velocity segments with increments.
#include "effects/KeyTracks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Eff3D {
namespace {

// Each row checks two blends in turn: the keys around the age give a minimum and a maximum, then
// rnd picks between them. At age 50 that range is 3 to 5, so rnd 0 gives 3 and rnd 1 gives 5.
TEST(KeyTracks, RangeTrackBlendsKeysThenTheUnitsRandom) {
    // The ratio stretches the key times: with 0.5 the key at 100 is reached at age 50, giving 5.
    // Ages outside the keys hold the nearest key, and ratio 0 gives the last one.
    const CRangeTrack track({{0, 1, 3}, {100, 5, 7}});
    ASSERT_FALSE(track.m_IsConst);
    struct Case {
        int age;
        float rnd, ratio, value;
    } cases[] = {
        {50, 0, 1, 3},   {50, 1, 1, 5},  {200, 0.5f, 1, 6}, {0, 0, 1, 1},   {-20, 1, 1, 3},
        {50, 0, 0.5f, 5}, {25, 0, 0.5f, 3}, {10, 0, 0, 5},   {100, 0, 1, 5},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(track.Get(c.age, c.rnd, c.ratio), c.value) << c.age << " " << c.rnd << " " << c.ratio;
}

TEST(KeyTracks, ConstantTracksKeepNoKeys) {
    const CRangeTrack flat({{0, 2, 2}, {100, 2, 2}});
    EXPECT_TRUE(flat.m_IsConst);
    EXPECT_TRUE(flat.m_Keys.empty());
    EXPECT_EQ(flat.Get(50, 0.7f, 1), 2);
    EXPECT_FALSE(CRangeTrack({{0, 2, 3}}).m_IsConst) << "a range is not one value";
    EXPECT_FALSE(CRangeTrack({{0, 2, 2}, {100, 4, 4}}).m_IsConst);
    // NaN is unequal even to itself, so a track of NaN values cannot pass an equality check and
    // has to keep its keys.
    EXPECT_FALSE(CRangeTrack({{0, NAN, NAN}}).m_IsConst);
    const CValueTrack value({{0, 1}, {50, 1}});
    EXPECT_TRUE(value.m_IsConst);
    EXPECT_EQ(value.Get(10, 1), 1);
    EXPECT_FALSE(CValueTrack({{0, NAN}}).m_IsConst);
    const CVec2Track uv({{0, 0.75f, 0}});
    EXPECT_TRUE(uv.m_IsConst);
    EXPECT_EQ(uv.Get(99, 1), (engine::Vec2{0.75f, 0}));
}

TEST(KeyTracks, SegmentKeysAtOneTimeHandOverToTheNextSegment) {
    // Two keys share time 500 to make a jump without a ramp: 499 still lies between the two 1s,
    // while 500 already takes the later key.
    const CRangeTrack track({{0, 1, 1}, {500, 1, 1}, {500, 4, 4}, {1000, 4, 4}});
    EXPECT_FLOAT_EQ(track.Get(499, 0, 1), 1);
    EXPECT_FLOAT_EQ(track.Get(500, 0, 1), 4);
    EXPECT_FLOAT_EQ(track.Get(2000, 0, 1), 4);
}

TEST(KeyTracks, ColourVectorAndValueTracksInterpolate) {
    const CColorRangeTrack colour({{0, {0, 0, 0, 0}, {100, 100, 100, 100}}, {100, {100, 0, 0, 0}, {100, 0, 0, 0}}});
    // Red runs from 50 to 100 at age 50, so the random 0.5 gives 75. Green runs from 0 to 50 and
    // gives 25.
    const engine::Color4F c = colour.Get(50, 0.5f, 1);
    EXPECT_FLOAT_EQ(c.r, 75);
    EXPECT_FLOAT_EQ(c.g, 25);
    EXPECT_FLOAT_EQ(c.a, 25);
    const CVec3RangeTrack vec({{0, {0, 0, 0}, {10, 20, 30}}, {10, {0, 0, 0}, {10, 20, 30}}});
    EXPECT_FALSE(vec.m_IsConst);
    // Each component has its own random number: 0 of 10, half of 20 and all of 30.
    EXPECT_EQ(vec.Get(5, {0, 0.5f, 1}, 1), (engine::Vec3{0, 10, 30}));
    const CValueTrack value({{0, 0}, {10, 1}});
    EXPECT_FLOAT_EQ(value.Get(5, 1), 0.5f);
    // Ratio 2 makes the ten units last twenty, so age 5 is a quarter of the way.
    EXPECT_FLOAT_EQ(value.Get(5, 2), 0.25f);
    const CVec2Track uv({{0, 0, 1}, {10, 1, 0}});
    EXPECT_EQ(uv.Get(5, 1), (engine::Vec2{0.5f, 0.5f}));
}

TEST(KeyTracks, MergeTakesColourFromOneListAndAlphaFromTheOther) {
    // The alpha of 9 here must not show up in the result, just as the zero colours in the alpha
    // list must not.
    const std::vector<ColorRangeKey> colour = {{0, {0, 0, 0, 9}, {10, 10, 10, 9}}, {100, {100, 100, 100, 9}, {110, 110, 110, 9}}};
    const std::vector<ColorRangeKey> alpha = {{0, {0, 0, 0, 0}, {0, 0, 0, 10}}, {50, {0, 0, 0, 200}, {0, 0, 0, 250}}};
    const std::vector<ColorRangeKey> merged = MergeColorAlphaKeys(colour, alpha);
    // The result has one key for each distinct time of either list. At 50 the colour is halfway,
    // 50 and 60; at 100 the alpha list has ended, so its last values 200 and 250 hold.
    const std::vector<ColorRangeKey> expected = {
        {0, {0, 0, 0, 0}, {10, 10, 10, 10}},
        {50, {50, 50, 50, 200}, {60, 60, 60, 250}},
        {100, {100, 100, 100, 200}, {110, 110, 110, 250}},
    };
    EXPECT_EQ(merged, expected);
    EXPECT_TRUE(MergeColorAlphaKeys({}, {}).empty());
    const std::vector<ColorRangeKey> alphaOnly = MergeColorAlphaKeys({}, {{200, {0, 0, 0, 3}, {0, 0, 0, 4}}});
    EXPECT_EQ(alphaOnly, (std::vector<ColorRangeKey>{{200, {1, 1, 1, 3}, {1, 1, 1, 4}}})) << "no colour keys: white";
    const std::vector<ColorRangeKey> early = MergeColorAlphaKeys({{100, {5, 5, 5, 0}, {5, 5, 5, 0}}}, {{0, {0, 0, 0, 1}, {0, 0, 0, 1}}});
    EXPECT_EQ(early.front(), (ColorRangeKey{0, {5, 5, 5, 1}, {5, 5, 5, 1}})) << "before a list's first key: that key";
}

TEST(KeyTracks, UniformKeysFlagEqualComponents) {
    // The flag is 1 when the minimum has three equal components and so does the maximum. The
    // second key fails on its minimum, the third on its maximum.
    const std::vector<ValueKey> keys = BuildUniformKeys({{0, {1, 1, 1}, {2, 2, 2}}, {10, {1, 2, 1}, {2, 2, 2}}, {20, {1, 1, 1}, {2, 3, 2}}});
    EXPECT_EQ(keys, (std::vector<ValueKey>{{0, 1}, {10, 0}, {20, 0}}));
}

TEST(KeyTracks, SegmentedKeysRampWithIncrements) {
    struct Case {
        const char* what;
        std::list<KeySegment> segments;
        std::vector<KeyIncrement> increments;
        std::vector<RangeKey> keys;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", {}, {}, {{0, 0, 0}}});
    // An increment is a rate per time unit: 0.01 over 100 units lifts the value from 1 to 2, which
    // then holds to the end of the segment.
    cases.push_back({"one ramp", {KeySegment(0, 1000, 1, 1)}, {{0, 100, 0.01f}}, {{0, 1, 1}, {100, 2, 2}, {1000, 2, 2}}});
    cases.push_back({"increments only", {}, {{0, 200, 0.01f}}, {{0, 0, 0}, {200, 2, 2}}});
    cases.push_back({"late first segment", {KeySegment(100, 300, 5, 6)}, {}, {{0, 0, 0}, {100, 0, 0}, {100, 5, 6}, {300, 5, 6}}});
    // The first increment adds 1 by time 100, the second 0.01 * 200 = 2 more by time 300, past the
    // segment's own end at 100.
    cases.push_back({"increments add up and stretch the end", {KeySegment(0, 100, 0, 0)}, {{0, 100, 0.01f}, {100, 300, 0.01f}},
                     {{0, 0, 0}, {100, 1, 1}, {300, 3, 3}}});
    // The part before zero is cut away, so the first key lands at time 0.
    cases.push_back({"negative start", {KeySegment(-50, 100, 1, 2)}, {}, {{0, 1, 2}, {100, 1, 2}}});
    for (Case& c : cases) EXPECT_EQ(BuildSegmentedKeys(c.segments, c.increments), c.keys) << c.what;
}

TEST(KeyTracks, SplitAtFindsOrInsertsACopyOfTheNextKey) {
    KeySegment segment(0, 100, 1, 2);
    // Makes the last key differ from the first, so the minimum 7 in the inserted key shows which
    // neighbour was copied.
    segment.keys().back().min = 7;
    EXPECT_EQ(&segment.SplitAt(-5), &segment.keys().front());
    EXPECT_EQ(&segment.SplitAt(200), &segment.keys().back());
    RangeKey& inserted = segment.SplitAt(40);
    EXPECT_EQ(inserted, (RangeKey{40, 7, 2}));
    EXPECT_EQ(segment.keys().size(), 3u);
    // Comparing addresses shows that a second split at the same time returns the existing key and
    // adds no twin.
    EXPECT_EQ(&segment.SplitAt(40), &inserted);
}

}  // namespace
}  // namespace Eff3D
