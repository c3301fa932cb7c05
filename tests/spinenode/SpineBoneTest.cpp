// Bone nodes and IK components of extended Spine nodes on the real render thread: where the
// bone node's children draw for each cover setting, and a constraint target driving its bone.
#include "engine/2d/Layer.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineAnimationManager.h"
#include "spinenode/SpineBone.h"
#include "spinenode/SpineIKConstraint.h"
#include "tests/platform/TempFolder.h"
#include "tests/spinenode/SpineNodeFixtures.h"

namespace engine::testing {
namespace {

using spine::SpineAnimationExtend;
using spine::SpineAnimationManager;
using spine::SpineBone;

// Builds extended nodes from skeleton JSON and an atlas whose images come from sprite frames, then
// checks pixels and the links between nodes, bones and components.
class SpineBones : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        // The sheet's frames must be in place before any node is made from them. A failed
        // assertion here keeps the test body from running.
        ASSERT_NE(addFrameSheet(folder_.path()), nullptr);
    }
    void TearDown() override {
        SpineAnimationManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    SpineAnimationExtend* show(const std::string& json, float x, float y) {
        const std::string path = folder_.path() + "/bones.json";
        // The file names are fixed, so each call overwrites the files of the one before. Nodes are
        // therefore created uncached, to read the new text.
        writeText(path, json);
        writeText(folder_.path() + "/red.atlas", spineAtlasText());
        auto* node = static_cast<SpineAnimationExtend*>(
            SpineAnimationManager::getInstance()->createFromSpriteFrame(path, folder_.path() + "/red.atlas", 1, false));
        EXPECT_NE(node, nullptr);
        if (node) {
            node->setPosition(x, y);
            scene_->addChild(node);
        }
        return node;
    }

    platform::test::TempFolder folder_;
};

TEST_F(SpineBones, CoverSettingsPutTheBoneNodesChildrenBehindOrInFront) {
    struct Case {
        bool coverParam, coverStatus;
        int childZ;
        bool inFront;
        const char* what;
    };
    // With coverParam set, coverStatus alone decides and the child's Z is ignored. Without it the
    // sign of the Z decides, and 0 counts as in front.
    const Case cases[] = {
        {false, false, -1, false, "no cover, negative Z: behind the slot"},
        {false, true, 0, true, "no cover, Z 0: in front"},
        {true, false, 0, false, "cover behind"},
        {true, true, -1, true, "cover in front"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        SpineAnimationExtend* node = show(spineJson({}), 12, 8);
        ASSERT_NE(node, nullptr);
        // The arguments run status first, then param, the reverse of the fields in Case.
        SpineBone* bone = node->getBoneByName("arm", c.coverStatus, c.coverParam);
        ASSERT_NE(bone, nullptr);
        // A second lookup returns the same node and leaves its cover settings alone: the last case
        // would draw behind if this call's false, false took hold.
        EXPECT_EQ(node->getBoneByName("arm", false, false), bone);
        EXPECT_EQ(bone->getBoneName(), "arm");
        // A green cover over the region's left half, in bone space.
        bone->addChild(layer(kGreen, -16, -16, 16, 32), c.childZ);
        drawFrames(3);
        // The bone is at the region's centre, so the layer spans window x 12 to 28, over the first
        // sample and short of the second.
        EXPECT_EQ(readPixel(12 + 8, 8 + 16), c.inFront ? kGreen : kRed);
        EXPECT_EQ(readPixel(12 + 24, 8 + 16), kBlue);
    }
}

TEST_F(SpineBones, BoneNodesFollowTheirTurnedBone) {
    SkeletonShape shape;
    shape.boneRotation = 90;
    SpineAnimationExtend* node = show(spineJson(shape), 12, 8);
    ASSERT_NE(node, nullptr);
    SpineBone* bone = node->getBoneByName("arm", false, false);
    ASSERT_NE(bone, nullptr);
    // The angle is in radians, unlike the 90 degrees of the shape.
    EXPECT_NEAR(bone->getBoneRotation(), 1.5708f, 1e-4f);
    EXPECT_EQ(bone->getAttachedSlotNames(), std::vector<std::string>{"s0"});
    // Bone x runs up the window: a child 10 along it lies 10 above the bone.
    bone->addChild(layer(kGreen, 8, -2, 4, 4), 1);
    drawFrames(3);
    // The layer covers 8 to 12 along the bone and 2 to either side. Its middle, 10 along, turns
    // from the right of the bone at (28, 24) to above it, at (28, 34).
    EXPECT_EQ(readPixel(12 + 16, 8 + 16 + 10), kGreen);
}

TEST_F(SpineBones, AConstraintTargetMovesItsBoneOnceAnimationIsEnabled) {
    // Arm and target start at the same height, so the constraint asks for no turn until the target
    // moves.
    const std::string json =
        R"({"skeleton":{"spine":"3.6.53","width":32,"height":32},"bones":[{"name":"root"},)"
        R"({"name":"arm","parent":"root","x":16,"y":16},{"name":"target","parent":"root","x":40,"y":16}],)"
        R"("slots":[{"name":"s0","bone":"arm","attachment":"red"}],)"
        R"("ik":[{"name":"aim","bones":["arm"],"target":"target","mix":1}],)"
        R"("skins":{"default":{"s0":{"red":{"x":0,"y":0,"width":32,"height":32}}}},"animations":{"idle":{}}})";
    SpineAnimationExtend* node = show(json, 12, 8);
    ASSERT_NE(node, nullptr);
    node->setForceUpdate(true);  // the skeleton updates every frame, however short
    spine::SpineIKConstraint* ik = node->getIKConstraintByName("aim");
    ASSERT_NE(ik, nullptr);
    EXPECT_EQ(node->getIKConstraintByName("aim"), ik);
    EXPECT_EQ(ik->getName(), "aim");
    ASSERT_EQ(ik->getConstrainedBones().size(), 1u);
    spine::SpineConstraintBone* target = ik->getTargetBone();
    ASSERT_NE(target, nullptr);
    drawFrames(3);
    EXPECT_EQ(readPixel(12 + 8, 8 + 16), kRed);  // the arm points right: unturned
    EXPECT_EQ(readPixel(12 + 24, 8 + 16), kBlue);

    // Moves do nothing before a flag is set, then turn the arm towards the target.
    target->setPosition(16, 48);
    drawFrames(3);
    EXPECT_EQ(readPixel(12 + 8, 8 + 16), kRed);
    // With the flag set a move takes effect. The x differs by a hair from the last one, so the
    // call is a real change of position and not a repeat.
    target->constraintFlags = spine::SpineConstraintBone::kAnimation;
    target->setPosition(16.0001f, 48);
    drawFrames(3);
    // The target is now straight above the arm, which turns a quarter counter-clockwise and brings
    // its left half to the bottom.
    EXPECT_EQ(readPixel(12 + 16, 8 + 8), kRed);
    EXPECT_EQ(readPixel(12 + 16, 8 + 24), kBlue);
}

TEST_F(SpineBones, NewDataEmptiesBoneNodesAndComponents) {
    SpineAnimationExtend* node = show(spineJson({}), 12, 8);
    ASSERT_NE(node, nullptr);
    SpineBone* bone = node->getBoneByName("arm", false, false);
    ASSERT_NE(bone, nullptr);
    // Keeps the bone node alive once its parent drops it, so that it can still be asked below.
    bone->retain();
    // Setting the same data again counts as new data.
    node->setSpineData(node->getSpineData());
    EXPECT_EQ(bone->getBone(), nullptr);
    EXPECT_EQ(bone->getBoneName(), "");
    EXPECT_EQ(bone->getBoneLength(), 0);
    EXPECT_EQ(bone->getParent(), nullptr);
    // The old node is still retained, so its address cannot be reused and a different pointer
    // proves a new node.
    EXPECT_NE(node->getBoneByName("arm", false, false), bone);
    bone->release();
    // Drawing after the release shows that the node no longer needs the dropped one.
    drawFrames(2);
}

}  // namespace
}  // namespace engine::testing
