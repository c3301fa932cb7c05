#include "sprite3d/TriangleDepthSort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

// One flat triangle per centre z, laid out after a leading colour of four floats; the camera
// sits at z = 10 looking down -z, so a triangle at z lies 10 - z in front of it.
struct Strip {
    std::vector<float> floats;
    static constexpr int kFloatsPerVertex = 7;  // r g b a x y z

    explicit Strip(const std::vector<float>& centreZ) {
        for (float z : centreZ)
            for (float x : {-1.0f, 1.0f, 0.0f}) floats.insert(floats.end(), {1, 1, 1, 1, x, x == 0 ? 1.0f : -1.0f, z});
    }
    TriangleVertices vertices() const {
        return {reinterpret_cast<const std::uint8_t*>(floats.data()), floats.size() * sizeof(float),
                kFloatsPerVertex * int(sizeof(float)), 4 * int(sizeof(float))};
    }
};

Mat4 cameraAtZ10() {
    Mat4 view;
    view.m[14] = -10.0f;
    return view;
}

template <class Index>
std::vector<Index> fileOrder(int triangles) {
    std::vector<Index> indices;
    for (int i = 0; i < 3 * triangles; ++i) indices.push_back(Index(i));
    return indices;
}

// The triangle (its first index / 3) at each place.
template <class Index>
std::vector<int> triangleOrder(const std::vector<Index>& indices) {
    std::vector<int> order;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        EXPECT_EQ(indices[t + 1], indices[t] + 1);
        EXPECT_EQ(indices[t + 2], indices[t] + 2);
        order.push_back(int(indices[t]) / 3);
    }
    return order;
}

TEST(TriangleDepthSort, OrdersFarthestFirstForBothIndexSizes) {
    struct Case {
        std::vector<float> depths;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1, 5, 3}, {1, 2, 0}},
        // Behind the camera (negative depth) comes last; zero between the signs.
        {{-2, 3, -7, 0}, {1, 3, 0, 2}},
        // Equal depths keep their order.
        {{2, 4, 2, 4}, {1, 3, 0, 2}},
        {{0.25f, 0.5f, 1e6f, -1e6f}, {2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<float> z;
        for (float depth : c.depths) z.push_back(10.0f - depth);
        const Strip strip(z);
        const int count = int(3 * c.depths.size());
        auto shorts = fileOrder<std::uint16_t>(int(c.depths.size()));
        auto words = fileOrder<std::uint32_t>(int(c.depths.size()));
        ASSERT_TRUE(sortTrianglesByViewDepth(strip.vertices(), shorts.data(), 2, count, Mat4(), cameraAtZ10()));
        ASSERT_TRUE(sortTrianglesByViewDepth(strip.vertices(), words.data(), 4, count, Mat4(), cameraAtZ10()));
        EXPECT_EQ(triangleOrder(shorts), c.expected);
        EXPECT_EQ(triangleOrder(words), c.expected);
        // Sorting the sorted list again for the same camera changes nothing.
        ASSERT_TRUE(sortTrianglesByViewDepth(strip.vertices(), shorts.data(), 2, count, Mat4(), cameraAtZ10()));
        EXPECT_EQ(triangleOrder(shorts), c.expected);
    }
}

TEST(TriangleDepthSort, DepthIsTakenAfterTheModelMatrix) {
    // Two triangles at z = 0, the first moved to x = -5; the model turns -x towards the camera.
    Strip strip({0, 0});
    for (int v = 0; v < 3; ++v) strip.floats[std::size_t(v * Strip::kFloatsPerVertex + 4)] -= 5.0f;
    Mat4 turn;  // x -> -z, z -> x
    turn.m[0] = 0, turn.m[2] = -1, turn.m[8] = 1, turn.m[10] = 0;
    auto indices = fileOrder<std::uint16_t>(2);
    ASSERT_TRUE(sortTrianglesByViewDepth(strip.vertices(), indices.data(), 2, 6, turn, cameraAtZ10()));
    // The first triangle (centre x near -5) ends at z = +5, nearer the camera: drawn last.
    EXPECT_EQ(triangleOrder(indices), (std::vector<int>{1, 0}));
}

TEST(TriangleDepthSort, RefusesIndicesThatAreNotWholeTrianglesOfTheVertices) {
    const Strip strip({1, 5, 3});
    struct Case {
        const char* what;
        std::vector<std::uint16_t> indices;
        TriangleVertices vertices;
    };
    TriangleVertices shortPositions = strip.vertices();
    shortPositions.positionOffset = 5 * int(sizeof(float));  // z would be read past the vertex
    const Case cases[] = {
        {"a count that is not a multiple of 3", {0, 1, 2, 3, 4, 5, 6, 7}, strip.vertices()},
        {"an index past the vertex count", {6, 7, 8, 0, 1, 9}, strip.vertices()},
        {"a position outside the vertex", {0, 1, 2, 3, 4, 5}, shortPositions},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> indices = c.indices;
        EXPECT_FALSE(sortTrianglesByViewDepth(c.vertices, indices.data(), 2, int(indices.size()), Mat4(), cameraAtZ10()))
            << c.what;
        EXPECT_EQ(indices, c.indices) << c.what;
    }
    std::vector<std::uint16_t> indices = fileOrder<std::uint16_t>(3);
    EXPECT_FALSE(sortTrianglesByViewDepth(strip.vertices(), indices.data(), 3, 9, Mat4(), cameraAtZ10()));
}

}  // namespace
}  // namespace engine
