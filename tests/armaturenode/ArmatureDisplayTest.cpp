// A bone's displays: slot types by node class, changes by index and name with their limits,
// forced displays against key frames, colour kept across a swap, the nesting limit and one
// colour cascade per change through nested armatures.
#include <string>

#include "armaturenode/Skin.h"
#include "files/FileUtils.h"
#include "tests/particles2d/ParticleFixtures.h"
#include "spritex/ShaderSprite.h"
#include "tests/armaturenode/ArmatureFixture.h"

namespace armature::test {
namespace {

using ArmatureDisplayTest = ArmatureFixture;

// Each node goes through the same cycle: added to the tail bone, made the shown display, then
// asked for its type. The second half goes on with the list and the shown slot that the loop
// leaves behind, so the order of the steps matters.
TEST_F(ArmatureDisplayTest, SlotsTakeTheirTypeFromTheNodeClass) {
    Armature* armature = hero(false);
    Bone* tail = armature->getBone("tail");
    DisplayManager* displays = tail->getDisplayManager();
    struct Case {
        const char* name;
        engine::Node* node;
        int type;
    };
    const Case cases[] = {
        {"skin", Skin::createWithSpriteFrameName("red.png"), CS_DISPLAY_SPRITE},  // a skin is a shader sprite too
        {"shader sprite", engine::ShaderSprite::createWithSpriteFrameName("green.png"), CS_DISPLAY_SHADER_SPRITE_SLOT},
        {"sprite", engine::Sprite::createWithSpriteFrameName("blue.png"), CS_DISPLAY_SPRITE_SLOT},
        {"node", engine::Node::create(), kDisplayNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.node, nullptr);
        // Index 99 lies past the end of the list, so the node is appended and its slot is the last
        // one, size minus one.
        tail->addDisplay(c.node, 99);
        const int index = static_cast<int>(displays->getDecorativeDisplayList().size()) - 1;
        tail->changeDisplayWithIndex(index, false);
        EXPECT_EQ(displays->getDisplayRenderNode(), c.node);
        EXPECT_EQ(displays->getDisplayRenderNodeType(), c.type);
    }
    // The loop ends with the plain node on show, whose type is kDisplayNone. The sprite type
    // expected below can therefore come only from the refill, as no changeDisplayWithIndex call
    // stands between.
    const int shown = displays->getCurrentDisplayIndex();
    tail->addDisplay(engine::Sprite::createWithSpriteFrameName("red.png"), shown);  // refills the shown slot
    EXPECT_EQ(displays->getDisplayRenderNodeType(), CS_DISPLAY_SPRITE_SLOT) << "the new node shows at once";

    // The first index past the list; the valid ones run from 0 to count - 1.
    const int count = static_cast<int>(displays->getDecorativeDisplayList().size());
    tail->changeDisplayWithIndex(count, false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1) << "an index past the list hides";
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
    // The display is hidden already, so what this adds is that -5 is stored as -1 and not as
    // given.
    tail->changeDisplayWithIndex(-5, false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1) << "no negative index but -1 is stored";
    // Also puts slot 0 back on show, which the removal at the end depends on.
    tail->changeDisplayWithName("white.png", false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 0);
    // The nearest bad index on each side: one past the last slot, and one before the first.
    tail->removeDisplay(count);
    tail->removeDisplay(-1);
    EXPECT_EQ(static_cast<int>(displays->getDecorativeDisplayList().size()), count) << "out of range: ignored";
    tail->removeDisplay(0);
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr) << "removing the shown display hides it";
}

TEST_F(ArmatureDisplayTest, AForcedDisplayOutlastsKeyFrames) {
    Armature* armature = hero(false);
    Bone* body = armature->getBone("body");
    DisplayManager* displays = body->getDisplayManager();
    // Playing applies key frame 0 at once, so the index can be read without a step. With a blend
    // of 0, three steps then carry the movement past key frame 2.
    ASSERT_TRUE(armature->getAnimation()->play("blink", 0));
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1) << "key frame 0 has no display";
    step(armature, 3);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 0) << "unforced: key frame 2 shows display 0";

    ASSERT_TRUE(armature->getAnimation()->play("blink", 0));
    // Forced after the play, because key frame 0 hides the display and would undo an earlier
    // change before the first check.
    body->changeDisplayWithIndex(1, true);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1);
    step(armature, 3);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1) << "key frame 2 brings the forced display back, not 0";
    // Hiding does not drop the force: the flag and index 1 outlive key frame 0, and the steps
    // below show display 1 again without a second changeDisplayWithIndex.
    ASSERT_TRUE(armature->getAnimation()->play("blink", 0));
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1) << "a key frame without display hides even a forced one";
    EXPECT_TRUE(displays->isForceChangeDisplay());
    EXPECT_EQ(displays->getForcedIndex(), 1);
    step(armature, 3);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1);
}

TEST_F(ArmatureDisplayTest, ASwapKeepsTheColourAndOpacityOfTheReplacedNode) {
    Armature* armature = hero(false);
    Bone* body = armature->getBone("body");
    engine::Node* red = body->getDisplayRenderNode();
    ASSERT_NE(red, nullptr);
    // Three different channels and a partial opacity, so that a mixed-up channel or a node left at
    // its own colour shows in the comparison with green.
    red->setColor(engine::Color3B(10, 20, 30));
    red->setOpacity(100);
    body->changeDisplayWithIndex(1, false);
    engine::Node* green = body->getDisplayRenderNode();
    ASSERT_NE(green, nullptr);
    ASSERT_NE(green, red);
    EXPECT_EQ(green->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(green->getOpacity(), 100);
}

TEST_F(ArmatureDisplayTest, NestedArmaturesStopAtSixteenLevels) {
    auto looped = makeData<ArmatureData>();
    looped->name = "loop";
    auto self = makeData<BoneData>();
    self->name = "inner";
    // The armature's bone shows the armature itself, so building it would recurse without end but
    // for the nesting limit.
    self->displayDataList.push_back(makeData<ArmatureDisplayData>("loop"));
    looped->boneDataDic["inner"] = self;
    ArmatureDataManager::getInstance()->addArmatureData("loop", looped.get(), "loop.c2b");

    Armature* outer = Armature::create("loop");
    ASSERT_NE(outer, nullptr);
    // The outer armature counts as level 1. With a limit of 16 the walk passes 15 filled slots and
    // stops at the sixteenth armature, whose slot exists but holds no display.
    int levels = 1;
    const Armature* level = outer;
    for (;;) {
        const DecorativeDisplay* slot = level->getBone("inner")->getDisplayManager()->getDecorativeDisplayByIndex(0);
        ASSERT_NE(slot, nullptr);
        if (!slot->display) break;
        // The data has a single display, an armature, so a filled slot can be cast without a type
        // check.
        level = static_cast<const Armature*>(slot->display);
        ++levels;
    }
    EXPECT_EQ(levels, kMaxArmatureNesting);
    // The refusal is reported once for the whole chain, not again by each armature around the
    // deepest one.
    ASSERT_EQ(errors_.lines().size(), 1u) << errors_.joined();
    EXPECT_NE(errors_.lines()[0].find("\"loop\""), std::string::npos);
}

// Counts the colour refreshes that reach it.
class ColourProbe : public engine::Node {
public:
    void updateColor() override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(ArmatureDisplayTest, OneColourOrOpacityChangeMakesOneCascadeThroughNestedArmatures) {
    // Eight levels stay under the nesting limit, so the whole chain is built. level0 to level6
    // each hold the next one; level7 gets no display, which leaves its bone free for the probe.
    constexpr int kLevels = 8;
    for (int i = 0; i < kLevels; ++i) {
        auto data = makeData<ArmatureData>();
        data->name = "level" + std::to_string(i);
        auto bone = makeData<BoneData>();
        bone->name = "inner";
        if (i + 1 < kLevels) bone->displayDataList.push_back(makeData<ArmatureDisplayData>("level" + std::to_string(i + 1)));
        data->boneDataDic["inner"] = bone;
        ArmatureDataManager::getInstance()->addArmatureData(data->name, data.get(), "chain.c2b");
    }
    Armature* outer = Armature::create("level0");
    ASSERT_NE(outer, nullptr);
    kept_.push_back(DataPtr<Armature>((outer->retain(), outer)));
    Bone* bone = outer->getBone("inner");
    // Seven steps down: each shows the nested armature, then moves to that armature's inner bone,
    // ending at the bone of level7.
    for (int level = 1; level < kLevels; ++level) {
        bone->changeDisplayWithIndex(0, false);
        auto* nested = dynamic_cast<Armature*>(bone->getDisplayRenderNode());
        ASSERT_NE(nested, nullptr) << "level " << level;
        bone = nested->getBone("inner");
    }
    ColourProbe* probe = engine::createNode<ColourProbe>();
    ASSERT_NE(probe, nullptr);
    bone->addDisplay(probe, 0);
    bone->changeDisplayWithIndex(0, false);
    ASSERT_EQ(bone->getDisplayRenderNode(), probe);

    // Attaching the probe may refresh it as well, so the count is cleared here and again before
    // each later change.
    probe->refreshes = 0;
    // If nested armatures started cascades of their own besides passing on the one from above, the
    // probe would count more than one refresh.
    outer->setColor(engine::Color3B(10, 20, 30));
    EXPECT_EQ(probe->refreshes, 1);
    EXPECT_EQ(probe->getColor(), engine::Color3B(10, 20, 30));
    probe->refreshes = 0;
    outer->setOpacity(100);
    EXPECT_EQ(probe->refreshes, 1);
    EXPECT_EQ(probe->getOpacity(), 100);
    probe->refreshes = 0;
    outer->setColor(engine::Color3B(10, 20, 30));
    EXPECT_EQ(probe->refreshes, 0) << "an unchanged colour stops at the first nested armature";
}

TEST_F(ArmatureDisplayTest, AParticleDisplayEmitsWhereItsBoneIs) {
    std::vector<std::uint8_t> red(8 * 8 * 4);
    // Four bytes a pixel: the first (red) and the fourth (alpha) become 255 and the others stay 0,
    // which gives an opaque red square.
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    engine::testing::savePng(folder_.path() + "/spark.png", red, 8, 8);
    engine::testing::writePlist(folder_.path() + "/fire.plist", engine::testing::basicSystem("spark.png"));
    auto data = makeData<ArmatureData>();
    data->name = "torch";
    auto fx = makeData<BoneData>();
    fx->name = "fx";
    fx->displayDataList.push_back(makeData<ParticleDisplayData>(folder_.path() + "/fire.plist"));
    data->boneDataDic["fx"] = fx;
    ArmatureDataManager::getInstance()->addArmatureData("torch", data.get(), "torch.c2b");

    Armature* torch = Armature::create("torch");
    ASSERT_NE(torch, nullptr);
    Bone* bone = torch->getBone("fx");
    bone->changeDisplayWithIndex(0, true);
    ASSERT_EQ(bone->getDisplayManager()->getDisplayRenderNodeType(), CS_DISPLAY_PARTICLE);
    auto* system = dynamic_cast<engine::ParticleSystemQuad*>(bone->getDisplayRenderNode());
    ASSERT_NE(system, nullptr);
    // The node hangs under the armature, not under the bone that shows it.
    EXPECT_EQ(system->getParent(), torch);
    torch->setPosition(20, 24);
    scene_->addChild(torch);
    // Polls instead of counting frames: each round runs the queued main-thread functions and then
    // one frame, until the pixel at the armature's position is red.
    ASSERT_TRUE(engine::testing::stepUntil(
        [&] {
            engine::FileUtils::getInstance()->runAllMainThreadFunctions();
            runFrameAndWait();
        },
        [&] { return readPixel(20, 24) == engine::testing::kRed; }));
    EXPECT_EQ(readPixel(44, 24), engine::testing::kBlack) << "drawn at the bone, not elsewhere";
}

}  // namespace
}  // namespace armature::test
