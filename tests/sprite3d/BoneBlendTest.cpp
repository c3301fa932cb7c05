/*
 * Checks how a bone turns the animation values recorded on it into one local pose. Each
 * setAnimationValue call stores or replaces the record of its tag, and updateLocalMat blends the
 * records by weight, applies overrides on top and empties the list. With nothing to blend the pose
 * stays as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/3d/Bone3D.h"
#include "tests/sprite3d/SkeletonFixtures.h"

namespace engine {
namespace {

using test::expectTranslation;

// One setAnimationValue call. The tag identifies the record, so a second call with the same tag
// replaces the first.
struct Contribution {
    int tag;
    float translateX;
    float scale;
    float weight;
    bool isOverride = false;
    bool clearFirst = false;
};

struct BlendCase {
    const char* name;
    std::vector<Contribution> contributions;
    float translateX;  // expected
    float scale;
};

class BoneBlendTest : public test::RefPoolTest {};

TEST_F(BoneBlendTest, BlendsContributionsByTheirRules) {
    // The bone starts at translation 100, scale 9 so that a kept pose is told apart.
    const std::vector<BlendCase> cases = {
        {"one record as it is", {{1, 4, 2, 0.5f}}, 4, 2},
        {"weights 1 and 3", {{1, 4, 1, 1}, {2, 8, 5, 3}}, 7, 4},
        {"weight 0 keeps the pose", {{1, 4, 2, 0}}, 100, 9},
        {"only override weight", {{1, 4, 2, 0}, {2, 6, 3, 1, true}}, 100, 9},
        {"override 1 replaces", {{1, 4, 1, 1}, {2, 8, 5, 1}, {3, 20, 7, 1, true}}, 20, 7},
        {"override 0 no effect", {{1, 4, 1, 1}, {2, 8, 5, 1}, {3, 20, 7, 0, true}}, 6, 3},
        {"override 0.5 halfway", {{1, 4, 1, 1}, {2, 8, 5, 1}, {3, 20, 7, 0.5f, true}}, 13, 5},
        {"later override wins", {{1, 4, 1, 1}, {2, 8, 5, 1}, {3, 50, 2, 1, true}, {4, 20, 7, 1, true}}, 20, 7},
        {"tag written twice", {{1, 4, 1, 1}, {2, 8, 5, 1}, {1, 0, 3, 3}}, 2, 3.5f},
        {"clear first", {{1, 4, 1, 1}, {2, 8, 5, 1, false, true}}, 8, 5},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bone3D* bone = Bone3D::create("b");
        bone->setLocalMat(Mat4::translation(100, 0, 0) * Mat4::scale(9, 9, 9));
        for (const Contribution& k : c.contributions) {
            const float t[3] = {k.translateX, 0, 0};
            const float s[3] = {k.scale, k.scale, k.scale};
            // The tag number is cast to a pointer merely to serve as an identity. No rotation is
            // passed, so that channel takes its default.
            bone->setAnimationValue(t, nullptr, s, reinterpret_cast<const void*>(std::intptr_t(k.tag)), k.weight,
                                    k.clearFirst, k.isOverride);
        }
        bone->updateLocalMat();
        expectTranslation(bone->getLocalMat(), {c.translateX, 0, 0});
        EXPECT_NEAR(bone->getLocalMat().m[0], c.scale, 1e-5f);
        EXPECT_EQ(bone->getBlendStates().size(), 0);
        // Nothing recorded since: the pose stays.
        const Mat4 blended = bone->getLocalMat();
        bone->updateLocalMat();
        EXPECT_EQ(bone->getLocalMat(), blended);
    }
}

TEST_F(BoneBlendTest, OppositeSignsOfOneRotationBlendToThatRotation) {
    // q and -q are one rotation; the second is turned into the running sum's hemisphere.
    const float half = std::sqrt(0.5f);
    const float q[4] = {0, 0, half, half};
    const float negated[4] = {0, 0, -half, -half};
    Bone3D* bone = Bone3D::create("b");
    int tags[2];
    bone->setAnimationValue(nullptr, q, nullptr, &tags[0], 1);
    // Added as they are, the two would cancel to zero and leave no rotation to normalise.
    bone->setAnimationValue(nullptr, negated, nullptr, &tags[1], 1);
    bone->updateLocalMat();
    const Mat4 expected = Mat4::rotation(Quaternion(0, 0, half, half));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(bone->getLocalMat().m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(BoneBlendTest, RecordStorageGrowsByTheVectorRule) {
    Bone3D* bone = Bone3D::create("b");
    std::vector<int> capacities{bone->getBlendStates().capacity()};
    // The addresses of the elements give eleven distinct tags, so each call adds a record.
    int tags[11];
    for (int& tag : tags) {
        bone->setAnimationValue(nullptr, nullptr, nullptr, &tag, 1);
        if (bone->getBlendStates().capacity() != capacities.back())
            capacities.push_back(bone->getBlendStates().capacity());
    }
    // Each step is four thirds of the last capacity, rounded up: 8 becomes 10.67, so 11, which the
    // eleven records fill exactly.
    EXPECT_EQ(capacities, (std::vector<int>{2, 3, 4, 6, 8, 11}));
    // Defaults fill the channels not given: one record per tag, identity pose.
    bone->updateLocalMat();
    const Mat4 identity;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(bone->getLocalMat().m[i], identity.m[i], 1e-5f) << i;
    // Blending empties the list but keeps its storage, so a bone animated every frame need not
    // allocate again.
    EXPECT_EQ(bone->getBlendStates().capacity(), 11);
}

}  // namespace
}  // namespace engine
