// The IK component on a 3D sprite: reachable and unreachable goals, rebuilt chains, a moving
// target, moving between sprites, renaming, chains that cannot be built, and look-at bases.
#include <cmath>

#include "engine/2d/Node.h"
#include "engine/3d/Bone3D.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/FabrikInverseKinematic.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/SkeletonIKComponent.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

using Godot::FabrikInverseKinematic;
using Godot::SkeletonIKComponent;

// root at the origin -> mid one unit along x -> tip one more; a side bone off the root.
const std::string kArm = nodeJsonList(
    {R"({"id": "body", "parts": [{"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}]})",
     R"({"id": "root", "skeleton": true, "children": [
          {"id": "mid", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1], "children": [
            {"id": "tip", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1]}]},
          {"id": "side", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1]}]})"});

// Elements 12 to 14 hold the translation, as the matrices are stored column by column.
Vec3 translationOf(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }

// Gives each test a fresh skinned arm, whose rest pose puts the tip at (2, 0, 0), and one target
// node in the scene. A test attaches a component with chainTowards(), runs a frame to have it
// solved, then reads the joints with boneAt().
class SkeletonIKTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        path_ = writeModel("ik_arm.c3t", {.nodes = kArm, .materials = materialJson(""), .skinned = true});
        sprite_ = show(load(path_));
        ASSERT_NE(sprite_, nullptr);
        ASSERT_NE(sprite_->getSkeleton(), nullptr);
        target_ = keep(Node::create());
        scene_->addChild(target_);
    }
    // A component on the sprite bending root..tip towards the target node at `goal`.
    SkeletonIKComponent* chainTowards(Vec3 goal, Sprite3D* sprite = nullptr) {
        // The target node is shared by the whole fixture, so a second call also moves the goal of
        // a component made earlier. Names and target are set before the sprite, but the tests may
        // change the names afterwards.
        SkeletonIKComponent* ik = keep(SkeletonIKComponent::create());
        ik->setRootBoneName("root");
        ik->setTipBoneName("tip");
        target_->setPosition3D(goal);
        ik->setTarget(target_);
        ik->setSprite3D(sprite ? sprite : sprite_);
        return ik;
    }
    // Reads the world matrix as the skeleton last computed it, so a frame has to run after a
    // change before the result means anything.
    Vec3 boneAt(const std::string& name, Sprite3D* sprite = nullptr) const {
        return translationOf((sprite ? sprite : sprite_)->getSkeleton()->getBoneByName(name)->getWorldMat());
    }
    static void expectNear(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }

    std::string path_;
    Sprite3D* sprite_ = nullptr;
    Node* target_ = nullptr;
};

struct GoalCase {
    const char* name;
    Vec3 goal;
    Vec3 mid, tip;       // where the joints end up (mid 0: not fixed)
    float tipTolerance;  // a reachable goal is met within the minimum distance
};

TEST_F(SkeletonIKTest, TheChainReachesAGoalInReachAndLiesStraightTowardsOneOutOfReach) {
    const float s = 1 / std::sqrt(2.0f);
    // Two joints of length 1 reach 2 units. (1, 1, 0) is about 1.41 away and can be met. (0, 3, 4)
    // is 5 away, so the arm lies along (0, 0.6, 0.8) with its mid at 1 and its tip at 2 units.
    const GoalCase cases[] = {
        {"reachable", {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, 0.011f},
        {"out of reach", {0, 3, 4}, {0, 0.6f, 0.8f}, {0, 1.2f, 1.6f}, 1e-4f},
        {"out of reach on a diagonal", {-5, -5, 0}, {-s, -s, 0}, {-2 * s, -2 * s, 0}, 1e-4f},
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonIKComponent* ik = chainTowards(c.goal);
        runFrameAndWait();
        ASSERT_NE(ik->getTask(), nullptr);
        expectNear(boneAt("root"), {0, 0, 0}, 1e-4f, "the root stays");
        expectNear(boneAt("tip"), c.tip, c.tipTolerance, "tip");
        EXPECT_NEAR((boneAt("mid") - boneAt("root")).length(), 1, 1e-3f) << "the joint lengths are kept";
        EXPECT_NEAR((boneAt("tip") - boneAt("mid")).length(), 1, 1e-3f);
        // A goal in reach can be met with the middle joint in more than one place, so its position
        // is checked only for the straight arm.
        if (c.mid.length() > 0) expectNear(boneAt("mid"), c.mid, 1e-4f, "mid");
        const Mat4& rootWorld = sprite_->getSkeleton()->getBoneByName("root")->getWorldMat();
        // The side bone is not in the chain. Its offset of one unit along z must be turned by the
        // root's new rotation, or it would come loose from the arm.
        expectNear(boneAt("side"), boneAt("root") + rootWorld.transformVector({0, 0, 1}), 1e-4f,
                   "the root's other child turns with it");
        // Detaching the component leaves the sprite free for the next case, where two would
        // otherwise write the same bones.
        ik->setSprite3D(nullptr);
    }
}

TEST_F(SkeletonIKTest, TheTipFollowsAMovingTargetAndTheBonesAreRecomputedEachFrame) {
    chainTowards({0, 0, 5});
    runFrameAndWait();
    expectNear(boneAt("tip"), {0, 0, 2}, 1e-4f, "stretched towards +z");
    // Only the node moves. The component is not told, so it must read the target's position again
    // for each solve.
    target_->setPosition3D({0, -5, 0});
    runFrameAndWait();
    expectNear(boneAt("tip"), {0, -2, 0}, 1e-4f, "follows the node to -y");
    // The goal is about 1.44 units away, so the straight arm has to bend again.
    target_->setPosition3D({1.2f, 0.8f, 0});
    runFrameAndWait();
    expectNear(boneAt("tip"), {1.2f, 0.8f, 0}, 0.011f, "within reach again");
}

TEST_F(SkeletonIKTest, SettingsReachTheSolverOnlyWithTheNextChainBuilt) {
    SkeletonIKComponent* ik = chainTowards({1, 1, 0});
    // Builds the chain now, with the settings as they stand, so the minimum distance set next
    // comes too late for it.
    ik->start();
    ik->setMinDistance(10000);
    runFrameAndWait();
    expectNear(boneAt("tip"), {1, 1, 0}, 0.011f, "the built chain still solves");
    // Setting the same name again is enough to have the chain built anew, this time with the new
    // minimum distance.
    ik->setTipBoneName("tip");
    runFrameAndWait();
    // The resting tip is about 1.41 from the goal, which is already within 10000, so the solver
    // has nothing to do.
    expectNear(boneAt("tip"), {2, 0, 0}, 1e-4f, "the rebuilt chain stops before iterating: the rest pose");
}

TEST_F(SkeletonIKTest, TheComponentMovesBetweenSpritesWithTheTipAttachNode) {
    // Both sprites come from the same file but have their own skeletons, so one can bend while the
    // other rests.
    Sprite3D* other = show(load(path_));
    SkeletonIKComponent* ik = chainTowards({0, 5, 0});
    EXPECT_NE(sprite_->findAttachNode("tip"), nullptr) << "the visit recomputes bones only with an attach node";
    EXPECT_EQ(sprite_->getComponentByKind(Component::kInverseKinematics), ik);
    ik->setSprite3D(other);
    EXPECT_EQ(sprite_->findAttachNode("tip"), nullptr);
    EXPECT_EQ(sprite_->getComponent(ik->getName()), nullptr);
    EXPECT_EQ(other->getComponent(ik->getName()), ik);
    EXPECT_NE(other->findAttachNode("tip"), nullptr);
    // This is the first frame of the test. The old sprite was never solved while it had the
    // component, which is why its tip is still at (2, 0, 0).
    runFrameAndWait();
    expectNear(boneAt("tip", other), {0, 2, 0}, 1e-4f, "the new sprite bends");
    expectNear(boneAt("tip"), {2, 0, 0}, 1e-4f, "the old one keeps its pose");
}

TEST_F(SkeletonIKTest, RenamingKeepsTheComponentOnItsSpriteUnderTheNewName) {
    SkeletonIKComponent* ik = chainTowards({0, 5, 0});
    // The sprite holds the component by name, so a rename has to move it to another key. An
    // unchanged count shows that no reference was gained or lost on the way.
    const int references = ik->getReferenceCount();
    ik->setName("arm ik");
    EXPECT_EQ(ik->getReferenceCount(), references);
    EXPECT_EQ(sprite_->getComponent("arm ik"), ik);
    EXPECT_EQ(sprite_->getComponent(""), nullptr);
    EXPECT_EQ(ik->getOwner(), sprite_);
    runFrameAndWait();
    expectNear(boneAt("tip"), {0, 2, 0}, 1e-4f, "still solving");
}

struct BrokenChainCase {
    const char* name;
    const char* root;
    const char* tip;
    const char* line;  // logged, or empty
};

TEST_F(SkeletonIKTest, AChainThatCannotBeBuiltMakesNoTaskAndLeavesTheBones) {
    // A chain is found by going from the tip up through the parents until the root bone is met.
    // From "side" that leads to "root", which has no parent, without passing "mid", so the error
    // names "root". The cases with an unknown bone have no line to check.
    const BrokenChainCase cases[] = {
        {"missing root", "nope", "tip", ""},
        {"missing tip", "root", "nope", ""},
        {"tip above the root", "mid", "root", "FabrikInverseKinematic::build_chain error with empty parent bone!:root"},
        {"tip on another branch", "mid", "side", "FabrikInverseKinematic::build_chain error with empty parent bone!:root"},
    };
    for (const BrokenChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonIKComponent* ik = chainTowards({0, 5, 0});
        ik->setRootBoneName(c.root);
        ik->setTipBoneName(c.tip);
        CapturedErrors errors;
        // Two frames give two bone updates, and with no task built each of them tries again, so
        // the error is expected twice.
        for (int frame = 0; frame < 2; ++frame) {
            sprite_->markSkeletonDirty();  // as a playing clip does
            runFrameAndWait();
        }
        EXPECT_EQ(ik->getTask(), nullptr);
        if (*c.line) {
            EXPECT_EQ(errors.count(c.line), 2) << "tried again at each bone update\n" << errors.joined();
        }
        expectNear(boneAt("tip"), {2, 0, 0}, 1e-4f, "rest pose");
        // Without this the broken component would stay on the sprite and add its errors to the
        // next case's count.
        ik->setSprite3D(nullptr);
    }
}

TEST_F(SkeletonIKTest, OneBoneChainsWriteNothingAndStartWithoutASpriteBuildsNothing) {
    SkeletonIKComponent* loose = keep(SkeletonIKComponent::create());
    loose->setRootBoneName("root");
    loose->setTipBoneName("tip");
    // With no sprite there is no skeleton to look up the bones in, so no task is made.
    loose->start();
    EXPECT_EQ(loose->getTask(), nullptr);

    SkeletonIKComponent* ik = chainTowards({0, 5, 0});
    // Root and tip are now the same bone. Unlike a broken chain this still gives a task, but its
    // root joint has no child and there is no segment to turn.
    ik->setRootBoneName("tip");
    runFrameAndWait();
    ASSERT_NE(ik->getTask(), nullptr);
    EXPECT_EQ(ik->getTask()->chainRoot.firstChild(), nullptr);
    EXPECT_NEAR(ik->getTask()->chainLength, 0.01f, 1e-6f);
    expectNear(boneAt("tip"), {2, 0, 0}, 1e-4f, "nothing written back");
}

struct LookAtCase {
    const char* name;
    Vec3 from, to, up;
};

TEST(SkeletonIKLookAt, BasesAreOrthonormalRightHandedAndPointAlongTheBoneEvenAlongTheUpVector) {
    // When bone and up vector are parallel their cross product is zero and gives no side axis, so
    // a different one has to be found. The last case also has an up vector of length 7, so lengths
    // must not leak into the axes.
    const LookAtCase cases[] = {
        {"across the up vector", {1, 2, 3}, {4, 2, 3}, {0, 1, 0}},
        {"along the up vector", {0, 0, 0}, {0, 2, 0}, {0, 1, 0}},
        {"against the up vector", {0, 0, 0}, {0, -1, 0}, {0, 1, 0}},
        {"along a tilted up vector", {0, 0, 0}, {0, 0, 3}, {0, 0, 7}},
    };
    for (const LookAtCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mat4 m = FabrikInverseKinematic::bone_look_at(c.from, c.to, c.up);
        // The first three columns are the axes, and x is the one that must lie along the bone.
        const Vec3 x{m.m[0], m.m[1], m.m[2]}, y{m.m[4], m.m[5], m.m[6]}, z{m.m[8], m.m[9], m.m[10]};
        const Vec3 along = (c.to - c.from).normalized();
        EXPECT_NEAR(x.dot(along), 1, 1e-5f);
        EXPECT_NEAR(y.length(), 1, 1e-5f);
        EXPECT_NEAR(z.length(), 1, 1e-5f);
        EXPECT_NEAR(x.dot(y), 0, 1e-5f);
        EXPECT_NEAR(y.dot(z), 0, 1e-5f);
        // A determinant of +1 rules out a mirrored basis, which the length and right-angle checks
        // alone would let through.
        EXPECT_NEAR(m.determinant(), 1, 1e-4f);
        EXPECT_EQ(translationOf(m), c.from);
        // The bottom row must be 0, 0, 0, 1 for the matrix to be a plain rotation and translation.
        EXPECT_EQ(m.m[3] + m.m[7] + m.m[11], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
    // The checks above accept any roll about the bone, so this fixes it for one case: (0, 1, 0) x
    // (1, 0, 0) = (0, 0, -1), which leaves z along the up vector.
    const Mat4 across = FabrikInverseKinematic::bone_look_at({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ((Vec3{across.m[4], across.m[5], across.m[6]}), (Vec3{0, 0, -1})) << "y = up x bone";
}

}  // namespace
}  // namespace engine::testing
