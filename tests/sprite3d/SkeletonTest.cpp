/*
 * Builds Skeleton3D objects from small trees of node records and checks how bones are found,
 * posed, merged, removed and copied. The nesting of the records becomes the parent and child links
 * that matrices are composed along, while the bone map gives the lookup by name and the iteration
 * order that positional pose copies depend on. A pose set on a bone reaches the world matrices
 * through an update, so the tests call one before they compare, except where a pose copy brings
 * the world matrices along. Skin bones carry a tag, which decides what a later removal takes out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprite3d/Skeleton3D.h"
#include "tests/sprite3d/SkeletonFixtures.h"

namespace engine {
namespace {

using test::boneRecord;
using test::expectTranslation;
using test::records;

class SkeletonTest : public test::RefPoolTest {};

// Keeps the map's own iteration order, so comparing the whole vector checks the order as well as
// the set of names.
std::vector<std::string> mapNames(const Skeleton3D& skeleton) {
    std::vector<std::string> names;
    for (const Bone3D* bone : skeleton.getBoneMap().bones()) names.push_back(bone->getName());
    return names;
}

// Lists direct children by index, so a grandchild does not appear and the order in which children
// were attached counts.
std::vector<std::string> childNames(const Bone3D& bone) {
    std::vector<std::string> names;
    for (int i = 0; i < bone.getChildBoneCount(); ++i) names.push_back(bone.getChildBoneByIndex(i)->getName());
    return names;
}

// root (+1 x) -> arm (+2 y) -> hand (+3 z); root -> leg.
std::vector<std::unique_ptr<NodeData>> bodyRecords() {
    // The three matrices are pure translations, so they simply add up: the hand's world position
    // is (1, 0, 0) + (0, 2, 0) + (0, 0, 3) = (1, 2, 3).
    return records(boneRecord("root", Mat4::translation(1, 0, 0),
                              records(boneRecord("arm", Mat4::translation(0, 2, 0),
                                                 records(boneRecord("hand", Mat4::translation(0, 0, 3)))),
                                      boneRecord("leg"))));
}

TEST_F(SkeletonTest, BuildsTheRestPoseAndComposesWorldMatricesFromTheRoots) {
    Skeleton3D* skeleton = Skeleton3D::create(bodyRecords());
    // Children come before their parent and siblings keep record order, which puts the root last.
    // Copying poses by position relies on this order.
    EXPECT_EQ(mapNames(*skeleton), (std::vector<std::string>{"hand", "arm", "leg", "root"}));
    ASSERT_EQ(skeleton->getRootCount(), 1);
    EXPECT_EQ(childNames(*skeleton->getRootBone(0)), (std::vector<std::string>{"arm", "leg"}));
    Bone3D* hand = skeleton->getBoneByName("hand");
    ASSERT_NE(hand, nullptr);
    // Comparing pointers shows that the parent link and the name lookup lead to the same bone
    // object.
    EXPECT_EQ(hand->getParentBone(), skeleton->getBoneByName("arm"));
    EXPECT_EQ(skeleton->getBoneByName("nose"), nullptr);

    // On demand, dirty ancestors first.
    expectTranslation(hand->updateWorldMat(), {1, 2, 3});
    // A contribution moves the arm; the whole-tree update carries it to the hand.
    const float up[3] = {0, 5, 0};
    // The value replaces the arm's rest translation and is not added to it: y goes from 2 to 5,
    // not to 7, so the hand lands at (1, 5, 3). The null arguments leave the other parts of the
    // pose alone.
    skeleton->getBoneByName("arm")->setAnimationValue(up, nullptr, nullptr, this, 1);
    skeleton->updateBoneMatrix();
    expectTranslation(hand->getWorldMat(), {1, 5, 3});
    EXPECT_FALSE(hand->isWorldDirty());
    // Called on the root alone, the reset still has to reach the arm below it, or the hand would
    // stay at y = 5.
    skeleton->getRootBone(0)->resetPose();
    skeleton->updateBoneMatrix();
    expectTranslation(hand->getWorldMat(), {1, 2, 3});
}

TEST_F(SkeletonTest, DuplicateNamesFindTheBoneEnteredLast) {
    // A parent is entered after its subtree; of two subtrees the later one wins.
    Skeleton3D* skeleton = Skeleton3D::create(
        records(boneRecord("twin", Mat4::translation(1, 0, 0), records(boneRecord("twin", Mat4::translation(2, 0, 0)))),
                boneRecord("other", {}, records(boneRecord("twin", Mat4::translation(3, 0, 0))))));
    skeleton->updateBoneMatrix();
    expectTranslation(skeleton->getBoneByName("twin")->getWorldMat(), {3, 0, 0});
    // The size counts distinct names: the four bones share the two names "twin" and "other".
    EXPECT_EQ(skeleton->getBoneMap().size(), 2);
}

TEST_F(SkeletonTest, ABoneThatIgnoresParentScaleTakesOnlyRotationAndTranslation) {
    // The quaternion is a quarter turn about z, which takes +x to +y. Read from right to left, the
    // product scales a child's offset by 3, turns it and then moves it: (1, 0, 0) becomes (3, 0,
    // 0), (0, 3, 0) and finally (4, 3, 0).
    const Mat4 parentPose = Mat4::translation(4, 0, 0) * Mat4::rotation(Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))) *
                            Mat4::scale(3, 3, 3);
    Skeleton3D* skeleton = Skeleton3D::create(records(
        boneRecord("hip", parentPose, records(boneRecord("dummy_gun", Mat4::translation(1, 0, 0) * Mat4::scale(2, 2, 2))))));
    Bone3D* dummy = skeleton->getBoneByName("dummy_gun");
    skeleton->updateBoneMatrix();
    // Scaled: 1 along x becomes 3 along y.
    expectTranslation(dummy->getWorldMat(), {4, 3, 0});
    // With the parent's scale left out, the offset keeps its length 1 and is still turned and
    // moved: (1, 0, 0) becomes (0, 1, 0) and then (4, 1, 0). The bone's x axis then has length 2,
    // its own scale, where the full chain would give 3 * 2 = 6.
    dummy->setIgnoreParentScale(true);
    skeleton->updateBoneMatrix();
    expectTranslation(dummy->getWorldMat(), {4, 1, 0});
    // Its own scale still applies.
    EXPECT_NEAR(Vec3(dummy->getWorldMat().m[0], dummy->getWorldMat().m[1], dummy->getWorldMat().m[2]).length(), 2, 1e-4f);
}

TEST_F(SkeletonTest, SkinsMergeIntoExistingBonesAndAreRemovedByTag) {
    Skeleton3D* skeleton = Skeleton3D::create(bodyRecords());
    // The baseline for the checks below, which ask just that the number grows when bones are added
    // or removed, not by how much.
    const std::uint32_t built = skeleton->getGeneration();
    // Skin 1 adds a finger below the hand and a cape root; skin 2 a ring below skin 1's finger
    // and a bag below the arm.
    auto handPath = [](std::unique_ptr<NodeData> belowHand, std::unique_ptr<NodeData> besideHand) {
        // Repeats the path root, arm, hand so that the new bones find their place by name. The
        // path's records carry default matrices, yet the hand must still end at (1, 2, 3), so
        // merging may not overwrite the model's rest pose.
        auto arm = records(boneRecord("hand", {}, records(std::move(belowHand))));
        if (besideHand) arm.push_back(std::move(besideHand));
        return boneRecord("root", {}, records(boneRecord("arm", {}, std::move(arm))));
    };
    // Skin 1 has to go in first: the finger named in skin 2's path then exists already and is
    // merged into, so the ring hangs below a bone of another tag.
    skeleton->addBones(records(handPath(boneRecord("finger"), nullptr), boneRecord("cape")), 1);
    skeleton->addBones(records(handPath(boneRecord("finger", {}, records(boneRecord("ring"))), boneRecord("bag"))), 2);
    EXPECT_GT(skeleton->getGeneration(), built);
    // A bone met again in a merge keeps the tag it was created with: the arm stays at 0, and the
    // finger stays at 1 although skin 2 names it too.
    EXPECT_EQ(skeleton->getBoneByName("arm")->getSkinTag(), 0);
    EXPECT_EQ(skeleton->getBoneByName("finger")->getSkinTag(), 1);
    EXPECT_EQ(skeleton->getBoneByName("ring")->getSkinTag(), 2);
    EXPECT_EQ(childNames(*skeleton->getBoneByName("arm")), (std::vector<std::string>{"hand", "bag"}));
    ASSERT_EQ(skeleton->getRootCount(), 2);
    // Merged roots get their rest pose back.
    skeleton->updateBoneMatrix();
    expectTranslation(skeleton->getBoneByName("hand")->getWorldMat(), {1, 2, 3});

    // Skin 1 goes: the ring of skin 2 below its finger survives as a root, with no parent.
    std::vector<std::string> unbound;
    const std::uint32_t before = skeleton->getGeneration();
    // The callback hears of the bones that go, the finger before the cape. The ring must not be
    // reported, since it stays in the skeleton.
    skeleton->removeBonesByTag(1, [&](Bone3D* bone) { unbound.push_back(bone->getName()); });
    EXPECT_EQ(unbound, (std::vector<std::string>{"finger", "cape"}));
    EXPECT_GT(skeleton->getGeneration(), before);
    Bone3D* ring = skeleton->getBoneByName("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getParentBone(), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("finger"), nullptr);
    // Still two roots, but not the same two: the cape left and the ring was added behind the
    // model's root.
    ASSERT_EQ(skeleton->getRootCount(), 2);
    EXPECT_EQ(skeleton->getRootBone(1), ring);
    EXPECT_TRUE(childNames(*skeleton->getBoneByName("hand")).empty());
    // Emptying the delete queue before the update means that a link left to the finger or the cape
    // would lead to a bone already released.
    getDeleteQueue().purge();
    skeleton->updateBoneMatrix();  // reaches no removed bone
    // As a root with a default matrix the ring sits at the origin; below the hand it would have
    // been at (1, 2, 3).
    expectTranslation(ring->getWorldMat(), {0, 0, 0});

    // Tag 0 removes every skin's bones; the model's own stay.
    skeleton->removeBonesByTag(0);
    EXPECT_EQ(mapNames(*skeleton), (std::vector<std::string>{"hand", "arm", "leg", "root"}));
    EXPECT_EQ(childNames(*skeleton->getBoneByName("arm")), (std::vector<std::string>{"hand"}));
    EXPECT_EQ(skeleton->getRootCount(), 1);
}

TEST_F(SkeletonTest, ClonesAndPoseCopiesPairBonesByNameOrPosition) {
    Skeleton3D* source = Skeleton3D::create(bodyRecords());
    const float moved[3] = {7, 7, 7};
    // Moves the leg away from its rest pose, so that a copy of the current pose can be told from a
    // fresh build.
    source->getBoneByName("leg")->setAnimationValue(moved, nullptr, nullptr, this, 1);
    source->getBoneByName("hand")->setIgnoreParentScale(true);
    source->updateBoneMatrix();

    Skeleton3D* copy = source->clone();
    EXPECT_EQ(mapNames(*copy), mapNames(*source));
    EXPECT_NE(copy->getBoneByName("hand"), source->getBoneByName("hand"));
    EXPECT_EQ(copy->getBoneByName("hand")->getParentBone(), copy->getBoneByName("arm"));
    EXPECT_TRUE(copy->getBoneByName("hand")->getIgnoreParentScale());
    // The clone takes over local poses but has its world matrices still to compute, so they need
    // an update before use.
    EXPECT_TRUE(copy->getBoneByName("hand")->isWorldDirty());
    expectTranslation(copy->getBoneByName("leg")->getLocalMat(), {7, 7, 7});

    // Positional copy: two skeletons built alike iterate alike, whatever the names.
    Skeleton3D* renamed = Skeleton3D::create(records(boneRecord(
        "r", {}, records(boneRecord("a", {}, records(boneRecord("h"))), boneRecord("l")))));
    // The pairs follow map order: hand, arm, leg, root against h, a, l, r. A tree of another shape
    // would pair unrelated bones.
    renamed->copyBonePoses(*source, false);
    expectTranslation(renamed->getBoneByName("l")->getLocalMat(), {7, 7, 7});
    // Read without an update on this skeleton: the world matrix came with the copy, as h's own
    // default pose would put it at the origin.
    expectTranslation(renamed->getBoneByName("h")->getWorldMat(), {1, 2, 3});
    Skeleton3D* named = Skeleton3D::create(records(boneRecord("leg")));
    // Pairing by name finds the leg although it is the first bone here and the third in the
    // source; by position it would have received the hand's pose.
    named->copyBonePoses(*source, true);
    expectTranslation(named->getBoneByName("leg")->getLocalMat(), {7, 7, 7});
}

}  // namespace
}  // namespace engine
