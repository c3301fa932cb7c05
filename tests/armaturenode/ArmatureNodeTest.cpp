// The armature node: bones from the registry in the first movement's pose, the skins on
// screen, camera culling, colour effects on later displays, forwarding to display nodes, the
// cached box and picking bones.
#include <string>

#include "armaturenode/Skin.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/ShaderSprite.h"
#include "tests/armaturenode/ArmatureFixture.h"

namespace armature::test {
namespace {

using engine::testing::kBlack;
using engine::testing::kBlue;
using engine::testing::kRed;
using ArmatureNodeTest = ArmatureFixture;

TEST_F(ArmatureNodeTest, BonesComeFromTheRegistryInTheFirstMovementsPose) {
    Armature* armature = hero(false);
    Bone* body = armature->getBone("body");
    Bone* hand = armature->getBone("hand");
    Bone* tail = armature->getBone("tail");
    // The lines below dereference these pointers; ASSERT leaves the test here when a bone is
    // missing, where EXPECT would carry on into a null pointer.
    ASSERT_TRUE(body && hand && tail);
    EXPECT_EQ(hand->getParentBone(), body);
    // Comparing whole vectors checks the order as well as the contents: body before tail. The hand
    // must be absent, because it has a parent bone.
    EXPECT_EQ(armature->getTopBones(), (std::vector<Bone*>{body, tail}));
    EXPECT_EQ(body->getDisplayManager()->getCurrentDisplayIndex(), 0) << "stand's first key frame";
    EXPECT_FLOAT_EQ(hand->getTweenData().transform.x, 4);
    EXPECT_FLOAT_EQ(hand->getWorldInfo().x, 4);
    EXPECT_EQ(tail->getDisplayRenderNode(), nullptr) << "no track in the first movement: hidden";
    EXPECT_EQ(armature->getBone("none"), nullptr);
    EXPECT_EQ(Armature::create("nobody"), nullptr) << "an unknown armature name";
}

TEST_F(ArmatureNodeTest, ABoneOutlivingItsRemovedParentForgetsIt) {
    Armature* armature = hero(false);
    Bone* hand = armature->getBone("hand");
    Bone* tail = armature->getBone("tail");
    ASSERT_TRUE(hand && tail);
    runFrameAndWait();  // the creations' autoreleases drain: the armature holds the bones
    // Not recursive, from the top: the hand stays in the armature while its parent is freed
    // once the frame's pool drains.
    armature->removeBone(armature->getBone("body"), false);
    runFrameAndWait();
    // The body may already be freed, so it is looked up by name and no pointer to it is used from
    // here on. The lookup of the hand shows that a removal that is not recursive leaves the child
    // registered.
    EXPECT_EQ(armature->getBone("body"), nullptr);
    EXPECT_EQ(armature->getBone("hand"), hand);
    EXPECT_EQ(hand->getParentBone(), nullptr);
    armature->changeBoneParent(hand, "tail");
    EXPECT_EQ(hand->getParentBone(), tail);
    EXPECT_EQ(tail->getChildBones(), std::vector<Bone*>{hand});
    hand->setTransformDirty(true);
    step(armature);
    // The hand sits at x 4, y 0 in its parent's space, so mapping that point through the tail's
    // matrix gives where its origin must land. Entries 12 and 13 of the hand's own matrix hold its
    // translation in x and y.
    const engine::Vec3 placed = tail->getNodeToArmatureTransform().transformPoint({4, 0, 0});
    EXPECT_FLOAT_EQ(hand->getNodeToArmatureTransform().m[12], placed.x) << "placed in its new parent's space";
    EXPECT_FLOAT_EQ(hand->getNodeToArmatureTransform().m[13], placed.y);
}

TEST_F(ArmatureNodeTest, AnEmptyNameRegistersNewArmatureAndKeepsItsOwnData) {
    Armature* first = Armature::create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "new_armature");
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    EXPECT_EQ(manager->getArmatureData("new_armature"), first->getArmatureData());
    EXPECT_EQ(manager->getAnimationData("new_armature"), first->getAnimation()->getAnimationData());
    // The second creation registers its data under the same name and displaces the first record.
    // The last two expectations read through the first armature's data, so that armature has to
    // keep its own reference to it.
    Armature* second = Armature::create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->getArmatureData(), second->getArmatureData()) << "the registry replaced the record";
    EXPECT_EQ(first->getArmatureData()->name, "new_armature") << "the first armature still holds its own";
    EXPECT_EQ(first->getAnimation()->getAnimationData()->name, "new_armature");
}

TEST_F(ArmatureNodeTest, SkinsDrawWhereTheirBonesAre) {
    Armature* armature = hero();
    drawFrames(3);
    // body: red 8 x 8 centred on (32, 24); hand: blue, 4 to the right and drawn later.
    EXPECT_EQ(readPixel(29, 24), kRed);
    // The body spans x 28 to 36 and the hand 32 to 40, both y 20 to 28. At x 34 they overlap, so
    // blue proves the draw order; 38 is the hand alone, 42 is past both, and y 30 is above both.
    EXPECT_EQ(readPixel(34, 24), kBlue);
    EXPECT_EQ(readPixel(38, 24), kBlue);
    EXPECT_EQ(readPixel(42, 24), kBlack);
    EXPECT_EQ(readPixel(32, 30), kBlack);
    EXPECT_TRUE(armature->isInCameraView());

    armature->setPosition(400, 300);
    drawFrames(2);
    EXPECT_FALSE(armature->isInCameraView()) << "outside the visiting camera's view";
    armature->setPosition(40, 24);
    drawFrames(2);
    EXPECT_TRUE(armature->isInCameraView());
    // With the armature at x 40 the body spans 36 to 44 and the hand starts at 40, so 37 is the
    // body alone and the old spot at 29 is empty.
    EXPECT_EQ(readPixel(37, 24), kRed);
    EXPECT_EQ(readPixel(29, 24), kBlack);
}

TEST_F(ArmatureNodeTest, LightReachesDisplaysShownLater) {
    Armature* armature = hero();
    armature->setLight(0);
    drawFrames(3);
    EXPECT_EQ(readPixel(29, 24), kBlack) << "light 0 darkens the red skin";
    Bone* body = armature->getBone("body");
    // The green display was not the current one when the light was set. It can only come out dark
    // if the armature keeps the light and hands it to a display when that display is shown.
    body->changeDisplayWithIndex(1, true);
    auto* green = dynamic_cast<engine::ShaderSprite*>(body->getDisplayRenderNode());
    ASSERT_NE(green, nullptr);
    drawFrames(3);
    EXPECT_EQ(readPixel(29, 24), kBlack) << "the green skin shown later is dark too";

    armature->setHSL(true, 0, 0, 50);  // light set wins for new displays, even after HSL
    body->changeDisplayWithIndex(0, true);
    drawFrames(3);
    EXPECT_EQ(readPixel(29, 24), kBlack);
}

TEST_F(ArmatureNodeTest, ACustomEffectIsHeldWhileStored) {
    Armature* armature = hero(false);
    // The new object starts with a count of 1, owned by the test. Storing it adds one, storing it
    // again must not add another, and clearing it gives that one back, so the release at the end
    // drops the last reference.
    engine::Ref* effect = new engine::Ref();
    armature->setCustomEffect(true, effect, false);
    EXPECT_EQ(effect->getReferenceCount(), 2u);
    armature->setCustomEffect(true, effect, true);
    EXPECT_EQ(effect->getReferenceCount(), 2u) << "the stored effect again changes nothing";
    armature->setCustomEffect(false, nullptr, false);
    EXPECT_EQ(effect->getReferenceCount(), 1u);
    effect->release();
}

TEST_F(ArmatureNodeTest, OrderAndCameraSettingsReachTheDisplayNodes) {
    Armature* armature = hero(false);
    engine::Node* red = armature->getBone("body")->getDisplayRenderNode();
    engine::Node* blue = armature->getBone("hand")->getDisplayRenderNode();
    ASSERT_TRUE(red && blue);
    armature->setGlobalZOrder(5);
    armature->setPositionZ(2);
    armature->setDrawOrderKey(77, false);
    armature->setCameraMask(4, false);
    for (engine::Node* node : {red, blue}) {
        EXPECT_FLOAT_EQ(node->getGlobalZOrder(), 5);
        EXPECT_FLOAT_EQ(node->getPositionZ(), 2);
        EXPECT_EQ(node->getDrawOrderKey(), 77u);
        EXPECT_EQ(node->getCameraMask(), 4) << "even without applying to children";
    }
    armature->getBone("body")->changeDisplayWithIndex(1, false);
    engine::Node* green = armature->getBone("body")->getDisplayRenderNode();
    EXPECT_FLOAT_EQ(green->getGlobalZOrder(), 5) << "a display shown later takes them too";
    EXPECT_EQ(green->getCameraMask(), 4);
}

TEST_F(ArmatureNodeTest, TheBoxIsCachedAroundTheVisibleDisplays) {
    Armature* armature = hero(false);
    // The body covers x -4 to 4 and the hand 0 to 8, so the union starts at -4 and is 12 wide and
    // 8 high. The anchor is the armature's origin as a fraction of that width, 4 / 12, and at x 32
    // the left edge lands on 32 - 4 = 28.
    const engine::Rect box = armature->getCachedBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, -4);
    EXPECT_FLOAT_EQ(box.origin.y, -4);
    EXPECT_FLOAT_EQ(box.size.width, 12);
    EXPECT_FLOAT_EQ(box.size.height, 8);
    EXPECT_FLOAT_EQ(armature->getAnchorPoint().x, 4.0f / 12);
    EXPECT_FLOAT_EQ(armature->getBoundingBox().origin.x, 28) << "at the armature's position";

    armature->getBone("tail")->getDisplayManager()->changeDisplayWithIndex(0, false);
    // An 8 wide skin centred on -20 reaches from -24 to -16, which stretches the union to -24 up
    // to 8, a width of 32.
    armature->getBone("tail")->getTweenData().transform.x = -20;
    armature->getBone("tail")->setTransformDirty(true);
    step(armature);
    EXPECT_FLOAT_EQ(armature->getCachedBoundingBox().origin.x, -4) << "not recomputed every frame";
    EXPECT_FLOAT_EQ(armature->getContentSize().width, 32) << "a display change marked it: from -24 to 8";
}

TEST_F(ArmatureNodeTest, BonesArePickedFromTheLastChild) {
    Armature* armature = hero();
    drawFrames(2);
    EXPECT_EQ(armature->getBoneAtPoint(34, 24), armature->getBone("hand")) << "both cover it; hand came later";
    EXPECT_EQ(armature->getBoneAtPoint(29, 24), armature->getBone("body"));
    EXPECT_EQ(armature->getBoneAtPoint(50, 24), nullptr);
    // A hidden bone is passed over by the pick, so the same point now falls through to the body
    // beneath.
    armature->getBone("hand")->setVisible(false);
    EXPECT_EQ(armature->getBoneAtPoint(34, 24), armature->getBone("body"));
    // x 38 is outside the body's own skin, which ends at 36, but inside the hand's. The hand is
    // still hidden here, so the recursive test counts a child bone whether or not it is visible.
    EXPECT_TRUE(armature->getBone("body")->isPointInBoneRecursively(38, 24)) << "through the child bone";
}

TEST_F(ArmatureNodeTest, DisplaysDrawWithTheBoneOrTheArmatureBlending) {
    Armature* armature = hero();
    Bone* body = armature->getBone("body");
    auto* skin = dynamic_cast<engine::Sprite*>(body->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    const bool premultiplied = skin->getTexture()->hasPremultipliedAlpha();
    struct Case {
        const char* name;
        engine::SpriteBlendFunc bone, armature, drawn;
    };
    // {1, 771} counts as "not set". A bone with any other value wins; otherwise the armature's
    // value is used; when both are at the default, the texture's premultiplied flag decides.
    const Case cases[] = {
        {"the bone's own", {770, 771}, {1, 771}, {770, 771}},
        {"the armature's", {1, 771}, {1, 1}, {1, 1}},
        {"both default", {1, 771}, {1, 771}, premultiplied ? engine::SpriteBlendFunc{1, 771} : engine::SpriteBlendFunc{770, 771}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->setBlendFunc(c.bone);
        armature->setBlendFunc(c.armature);
        drawFrames(1);
        EXPECT_EQ(skin->getBlendFunc().src, c.drawn.src);
        EXPECT_EQ(skin->getBlendFunc().dst, c.drawn.dst);
    }
}

TEST_F(ArmatureNodeTest, HSLChangesOnlyWhenSomethingDiffers) {
    Armature* armature = hero(false);
    auto* red = dynamic_cast<engine::ShaderSprite*>(armature->getBone("body")->getDisplayRenderNode());
    ASSERT_NE(red, nullptr);
    // The material object serves as a probe: it is dropped before a call, and finding it again
    // afterwards means the call reached the skin. It is read with peek so that the check itself
    // does not create one.
    red->resetMaterialObj();
    armature->setHSL(false, 10, 0, 0);
    EXPECT_EQ(red->peekMaterialObj(), nullptr) << "off and off: nothing reaches the skins";
    armature->setHSL(true, 10, 0, 0);
    ASSERT_NE(red->peekMaterialObj(), nullptr);
    red->resetMaterialObj();
    armature->setHSL(true, 10, 0, 0);
    EXPECT_EQ(red->peekMaterialObj(), nullptr) << "the same values: nothing reaches the skins";
    // Only the first value differs from the stored ones, 20 against 10, and that is enough to
    // reach the skins again.
    armature->setHSL(true, 20, 0, 0);
    EXPECT_NE(red->peekMaterialObj(), nullptr);
}

TEST_F(ArmatureNodeTest, OtherChildrenBelowZeroDrawBeforeTheBonesTheRestAfter) {
    Armature* armature = hero();
    // Layer positions are relative to the armature at (32, 24). This one covers x 26 to 34, so 29
    // is shared with the body and 27 is the layer alone.
    armature->addChild(layer(engine::testing::kGreen, -6, -12, 8, 24), -1);    // under the body's left edge
    armature->addChild(layer(engine::testing::kBlue, 4, -12, 8, 24), 0);        // over the hand's right half
    drawFrames(3);
    EXPECT_EQ(readPixel(29, 24), kRed) << "the body covers the layer of Z -1";
    EXPECT_EQ(readPixel(27, 24), engine::testing::kGreen) << "which shows beside it";
    // The second layer covers x 36 to 44 and y 12 to 36. The hand's lower edge is at y 20, so blue
    // at y 16 can only come from the layer.
    EXPECT_EQ(readPixel(39, 16), kBlue);
    EXPECT_EQ(readPixel(38, 24), kBlue) << "the layer of Z 0 covers the hand";
}

}  // namespace
}  // namespace armature::test
