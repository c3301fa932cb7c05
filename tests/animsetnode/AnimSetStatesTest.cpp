// Playing sets: the state queue and action ends, key frames, by-index errors, playing without
// states, durations, look changes, clones; the brother nodes that follow their set.
#include <string>
#include <vector>

#include "animsetnode/AnimSprites.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/ScissorNode.h"
#include "tests/animsetnode/AnimSetFixture.h"
#include "tests/support/CapturedErrors.h"

namespace engine::extension::testing {
namespace {

// Counts the set's ends and key frames.
class ProbeSet : public CAnimSet {
public:
    static ProbeSet* create() { return createNode<ProbeSet>(); }
    // Counts first and then passes the call on, so the set's own handling stays in force while a
    // test watches it.
    void onActionEnd() override {
        ++ends;
        CAnimSet::onActionEnd();
    }
    void onKeyFrame(const std::string& name) override {
        keys.push_back(name);
        CAnimSet::onKeyFrame(name);
    }
    int ends = 0;
    std::vector<std::string> keys;
};

// Each state waits a tenth of a second, then ends; "hit" also reports a key frame.
Block statesBlock(const std::string& name = "body") {
    Block block;
    block.name = name;
    // The lines carry only the TABs that put them below the block; Block::text adds the block's
    // own in front, so the same actions fit a nested block. Their order counts too: a set without
    // names in its header lists its states as Run, Idle, Hit.
    block.actions =
        "\tState Run\n\t\tSequence\n\t\t\tDelayTime 0.1\n\t\t\tActionEnd\n"
        "\tState Idle\n\t\tSequence\n\t\t\tDelayTime 0.1\n\t\t\tActionEnd\n"
        "\tState Hit\n\t\tSequence\n\t\t\tKeyFrame hit\n\t\t\tDelayTime 0.1\n\t\t\tAnimEnd\n";
    return block;
}

using SetStates = AnimSetTest;

TEST_F(SetStates, TheQueueDropsEndedStatesAndKeepsALoopingHead) {
    ProbeSet* set = load<ProbeSet>({statesBlock()});
    set->setAnim("Run", false);
    set->addAnim("Idle", true);
    EXPECT_EQ(set->getStateName(), "Run");  // appended behind the head, not started
    // The first step only starts the action and the next two add 0.12, past the wait of 0.1, so
    // Run ends once and Idle takes its place.
    step(0.06f, 3);
    EXPECT_EQ(set->ends, 1);
    EXPECT_EQ(set->getStateName(), "Idle");
    // One loop takes about three steps, one to start and two to pass 0.1, so six steps bring at
    // least two ends on top of the one from Run.
    step(0.06f, 6);
    EXPECT_GE(set->ends, 3);  // each loop of Idle ends again, and Idle stays
    EXPECT_EQ(set->getStateName(), "Idle");
    ASSERT_EQ(set->m_AnimQueue.size(), 1u);

    set->addAnim("Run", false);  // behind a looping head: never starts
    step(0.06f, 4);
    EXPECT_EQ(set->getStateName(), "Idle");
    // setAnim replaces the whole queue, including the Run that still waited behind Idle. If that
    // one had stayed, the queue would not be empty after this Run ends.
    set->setAnim("Run", false);
    step(0.06f, 3);
    EXPECT_TRUE(set->m_AnimQueue.empty());
    // The name stays after the queue has run out, so getStateName does not tell whether something
    // is still playing.
    EXPECT_EQ(set->getStateName(), "Run");
    step(0.06f, 4);  // nothing runs; the ended set reports no more
    const int ends = set->ends;
    step(0.06f, 4);
    EXPECT_EQ(set->ends, ends);
}

TEST_F(SetStates, AddAnimStartsAtOnceOnAnEmptyQueue) {
    ProbeSet* set = load<ProbeSet>({statesBlock()});
    // There is no head to wait behind, so the state starts inside the call, before any step.
    set->addAnim("Run", false);
    EXPECT_EQ(set->getStateName(), "Run");
    step(0.06f, 3);
    EXPECT_EQ(set->ends, 1);
    EXPECT_TRUE(set->m_AnimQueue.empty());
}

TEST_F(SetStates, EveryAnimationMustEndBeforeTheSetDoes) {
    Block slow = statesBlock("slow");
    slow.actions = "\tState Run\n\t\tSequence\n\t\t\tDelayTime 0.3\n\t\t\tActionEnd\n";
    ProbeSet* set = load<ProbeSet>({statesBlock(), slow});
    set->setAnim("Run", false);
    // After 0.12 the first block has ended but the slow one still waits for 0.3, so the set
    // reports nothing. Four more steps bring the time to 0.36, and the two animations together
    // give one end.
    step(0.06f, 3);
    EXPECT_EQ(set->ends, 0);
    step(0.06f, 4);
    EXPECT_EQ(set->ends, 1);
}

TEST_F(SetStates, AnimEndEndsAtOnceAndKeyFramesReachTheSetFromTopLevelOnly) {
    Block nested = statesBlock("inner");
    Block outer = statesBlock("outer");
    outer.children = {nested};
    ProbeSet* set = load<ProbeSet>({outer});
    // Inner and outer run the same Hit action, so the key frame and AnimEnd each fire twice; the
    // single entry and the single end below are those of the outer block.
    set->setAnim("Hit", false);
    step(0.06f, 3);
    EXPECT_EQ(set->keys, (std::vector<std::string>{"hit"}));  // the nested one's is dropped
    EXPECT_EQ(set->ends, 1);  // the nested AnimEnd has no owner to end
}

TEST_F(SetStates, NestedEndsReachTheParentAnimation) {
    Block inner;
    inner.name = "inner";
    inner.actions = "\tState Run\n\t\tSequence\n\t\t\tDelayTime 0.1\n\t\t\tActionEnd\n";
    Block outer;
    outer.name = "outer";
    // This action lasts far longer than the test steps, so the end counted below can only come
    // from the child.
    outer.actions = "\tState Run\n\t\tDelayTime 5\n";
    outer.children = {inner};
    ProbeSet* set = load<ProbeSet>({outer});
    set->setAnim("Run", false);
    // Two steps give just 0.06 of running time, short of the child's 0.1; the third brings it to
    // 0.12.
    step(0.06f, 2);
    EXPECT_EQ(set->ends, 0);
    step(0.06f, 1);
    EXPECT_EQ(set->ends, 1);  // the child's end ends its parent, whose own action still runs
}

TEST_F(SetStates, ByIndexOutOfRangeLogsAndPlaysNothing) {
    CAnimSet* set = load({statesBlock()}, 0, "Run Idle Hit");
    ::engine::testing::CapturedErrors errors;
    // Three names make 0 to 2 the valid indexes: 3 is the first one past the end, 5 lies well
    // beyond it, and -1 must be caught as well.
    for (int index : {5, 3, -1}) {
        set->setAnimByIndex(index, false);
        set->addAnimByIndex(index, false);
    }
    // Three indexes through two calls give six messages, and the negative index logs the same text
    // as the large ones.
    EXPECT_EQ(errors.count("index >= m_AllStateNames.size"), 6);
    EXPECT_TRUE(set->getStateName().empty());
    set->setAnimByIndex(1, true);
    EXPECT_EQ(set->getStateName(), "Idle");
    EXPECT_TRUE(set->m_CurLoop);
}

TEST_F(SetStates, PlayAnimTakesTheFirstStateOrEveryDefault) {
    Block withDefault;
    // An action that stands outside any State is the block's default, which plays when the set has
    // no states.
    withDefault.actions = "\tMoveBy 0.2 10 0\n";
    CAnimSet* plain = load({withDefault});
    plain->playAnim(false, false);
    EXPECT_TRUE(plain->getStateName().empty());
    // The first of the four steps only starts the move, so 0.3 passes and the move of 0.2 is
    // complete; the node rests at its end.
    step(0.1f, 4);
    EXPECT_FLOAT_EQ(plain->m_Anims[0]->getNode()->getPosition().x, 10);
    EXPECT_FLOAT_EQ(plain->getAnimDuration(), 0.2f);

    // The header's list decides which state is first: it names Idle before Run, although the block
    // defines Run first.
    CAnimSet* named = load({statesBlock()}, 0, "Idle Run");
    named->playAnim(false, true);
    EXPECT_EQ(named->getStateName(), "Idle");

    // A set that was never loaded has neither states nor animations; playing it must do nothing
    // and its duration is 0.
    CAnimSet* empty = CAnimSet::create();
    empty->playAnim(true, true);
    EXPECT_EQ(empty->getAnimDuration(), 0);
}

TEST_F(SetStates, AStateWithoutActionHidesAnAnimationWithoutDefault) {
    Block idleOnly;
    idleOnly.actions = "\tState Idle\n\t\tDelayTime 1\n";
    CAnimSet* set = load({idleOnly});
    // The block has no action for Jump and no default to fall back on, so its node is hidden.
    set->setAnim("Jump", false);
    EXPECT_FALSE(set->m_Anims[0]->getNode()->isVisible());
}

TEST_F(SetStates, SpeedTakesEffectAtTheNextStart) {
    Block block;
    block.actions = "\tState Go\n\t\tMoveBy 1 10 0\n";
    CAnimSet* set = load({block});
    set->setAnimSpeed(2);
    EXPECT_FLOAT_EQ(set->m_Anims[0]->getNode()->getPosition().x, 0);
    set->setAnim("Go", false);
    // The second step runs 0.25 at double speed, which is half of the one-second move: 0.25 * 2 *
    // 10 = 5.
    step(0.25f, 2);
    EXPECT_NEAR(set->m_Anims[0]->getNode()->getPosition().x, 5, 0.01);
}

TEST_F(SetStates, ASecondLoadOfTheSamePathAndFlagsChangesNothing) {
    const std::string path = write("same.ani", setText({statesBlock()}));
    CAnimSet* set = CAnimSet::create();
    ASSERT_TRUE(set->initWithFile(path, 0));
    COneAnim* first = set->m_Anims[0];
    // False here does not mean a broken file: path and flags equal what is loaded, so the set
    // keeps its animations. Other flags on the same path do load again.
    EXPECT_FALSE(set->initWithFile(path, 0));
    EXPECT_EQ(set->m_Anims[0], first);
    EXPECT_TRUE(set->initWithFile(path, kAnimFullFrameNames));
    EXPECT_EQ(set->getLoadFlags(), kAnimFullFrameNames);
    EXPECT_EQ(set->getAllStates(), (std::vector<std::string>{"Run", "Idle", "Hit"}));  // kept, not doubled
}

TEST_F(SetStates, GreyReachesShaderSpritesOnlyWithTheirFlag) {
    Block shader;
    shader.type = 9;
    CAnimSet* off = load({shader});
    off->setGrey(true);
    // The set remembers its grey even when the animation did not take it, so the two can differ.
    EXPECT_TRUE(off->isGrey());
    EXPECT_FALSE(off->m_Anims[0]->isGrey());
    CAnimSet* on = load({shader}, kAnimShaderSprites);
    on->setGrey(true);
    EXPECT_TRUE(on->m_Anims[0]->isGrey());
}

TEST_F(SetStates, AClonePlaysTheSameAnimationsFromItsOwnNodes) {
    Block arm = statesBlock("arm");
    Block body = statesBlock("body");
    body.children = {arm};
    body.pos = "5 6";
    CAnimSet* set = load({body}, 0, "Run");
    set->setPosition(100, 100);
    set->setAnimSpeed(3);
    set->setAnim("Run", false);
    CAnimSet* copy = CAnimSet::createCopy(*set);
    ASSERT_NE(copy, nullptr);
    // Position and current state stay behind, so the copy starts at the origin and idle; the state
    // list and the speed come along.
    EXPECT_EQ(copy->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(copy->getStateName().empty());
    EXPECT_EQ(copy->getAllStates(), set->getAllStates());
    EXPECT_EQ(copy->getAnimSpeed(), 3);
    ASSERT_EQ(copy->m_Anims.size(), 1u);
    const COneAnim* anim = copy->m_Anims[0];
    // A node has one parent, so the copy needs nodes of its own, nested in the same way below the
    // new set.
    EXPECT_NE(anim->getNode(), set->m_Anims[0]->getNode());
    EXPECT_EQ(anim->getNode()->getParent(), copy);
    EXPECT_EQ(anim->getNode()->getPosition(), Vec2(5, 6));
    EXPECT_EQ(anim->getOwner(), copy);
    ASSERT_EQ(anim->getChildren().size(), 1u);
    EXPECT_EQ(anim->getChildren()[0]->getNode()->getParent(), anim->getNode());
    // The stored actions are separate objects too, so playing one set does not use those of the
    // other.
    EXPECT_NE(anim->getStateAction("Run"), set->m_Anims[0]->getStateAction("Run"));
}

TEST_F(SetStates, AContainerHoldsTheNodesWhenTheHeaderAsksForOne) {
    // The header is written out because setText can only write the container flag 0.
    const std::string text = "Version 0.3\nhero\n0 0 10 10 0 0\n1 1\nC 1 200 100\n\n" + statesBlock().text();
    CAnimSet* set = CAnimSet::create();
    ASSERT_TRUE(set->initWithFile(write("box.ani", text), 0));
    ASSERT_NE(set->m_Container, nullptr);
    EXPECT_NE(dynamic_cast<ScissorNode*>(set->m_Container), nullptr);
    // The container is moved back by half its size, (-200 / 2, -100 / 2), and the inner node moves
    // forward by the same amount, so positions inside still count from the set's origin.
    EXPECT_EQ(set->m_Container->getPosition(), Vec2(-100, -50));
    EXPECT_EQ(set->m_ContainerInner->getPosition(), Vec2(100, 50));
    EXPECT_EQ(set->m_Anims[0]->getNode()->getParent(), set->m_ContainerInner);
    CAnimSet* clipped = CAnimSet::create();
    ASSERT_TRUE(clipped->initWithFile(write("clip.ani", text), kAnimClippingContainer));
    EXPECT_NE(dynamic_cast<ClippingNode*>(clipped->m_Container), nullptr);
}

TEST_F(SetStates, BrotherNodesComposeTheirSetsValues) {
    Block brother;
    brother.type = 4;
    CAnimSet* set = load({brother});
    set->setPosition(100, 50);
    set->setScale(2);
    set->setRotation(10);
    set->setLocalZOrder(3);
    set->setOpacity(128);
    set->setColor({255, 0, 128});
    Node* node = set->m_Anims[0]->getNode();
    node->setPosition(10, 10);
    node->setScale(0.5f);
    node->setRotation(5);
    node->setLocalZOrder(1);
    node->setOpacity(255);
    node->setColor({200, 200, 200});
    // Positions are simply added: the set's scale of 2 and its rotation do not change the offset
    // of (10, 10). Scales multiply, 2 * 0.5 = 1, and rotations add up to 15.
    EXPECT_EQ(node->getPosition(), Vec2(110, 60));
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_FLOAT_EQ(node->getRotation(), 15);
    EXPECT_EQ(node->getLocalZOrder(), 4);  // 1 + the set's 3 + its own 0
    EXPECT_EQ(node->getOpacity(), 128);
    // Each channel is multiplied by the set's and divided by 255: the blue is 200 * 128 / 255, cut
    // to 100.
    EXPECT_EQ(node->getColor(), (Color3B{200, 0, 100}));
    // The node shows only while its set does, whatever it is told itself.
    set->setVisible(false);
    node->setVisible(true);
    EXPECT_FALSE(node->isVisible());

    set->setCascadeOpacityEnabled(false);
    node->setOpacity(255);
    EXPECT_EQ(node->getOpacity(), 255);
    CBroSprite* alone = CBroSprite::create();  // no animation, no owner: a plain sprite
    alone->setPosition(10, 10);
    EXPECT_EQ(alone->getPosition(), Vec2(10, 10));
}

TEST_F(SetStates, SetLightKeepsAnimationSpritesWithinOneAndAdditiveDrawsAlphaZero) {
    Block ani, additive;
    ani.type = additive.type = 5;
    additive.name = "glow";
    additive.blend = "1";  // (770, 1)
    CAnimSet* set = load({ani, additive});
    auto* sprite = dynamic_cast<CAniSprite*>(set->m_Anims[0]->getNode());
    auto* glow = dynamic_cast<CAniSprite*>(set->m_Anims[1]->getNode());
    ASSERT_TRUE(sprite && glow);
    EXPECT_TRUE(glow->isAdditive());
    EXPECT_FALSE(sprite->isAdditive());
    // The blend function stays the same for additive sprites. It scales the background by one
    // minus the source alpha, so an alpha of 0 keeps the background whole and adds the sprite to
    // it.
    EXPECT_EQ(glow->getQuad().bl.a, 0);
    EXPECT_EQ(glow->getBlendFunc().src, 1u);  // the animation sprite always blends (1, 771)
    EXPECT_EQ(glow->getBlendFunc().dst, 771u);
    set->setLight(3.0f);
    EXPECT_FLOAT_EQ(sprite->getBrightness(), 1.0f);
    set->setLight(-2.0f);
    EXPECT_FLOAT_EQ(sprite->getBrightness(), -1.0f);

    struct Case {
        float brightness;
        Color3B colour;
        std::uint8_t opacity;
        std::uint8_t r, g, a;
    };
    // The expected channel is colour * (brightness + 1) / 2, then scaled by the opacity.
    // Brightness 0 thus halves 200 to 100, and opacity 128 brings that to 100 * 128 / 255, cut to
    // 50.
    for (const Case& c : {Case{0, {200, 100, 0}, 255, 100, 50, 255}, Case{1, {200, 100, 0}, 255, 200, 100, 255},
                          Case{-1, {200, 100, 0}, 255, 0, 0, 255}, Case{0, {200, 100, 0}, 128, 50, 25, 128}}) {
        sprite->setBrightness(c.brightness);
        sprite->setColor(c.colour);
        sprite->setOpacity(c.opacity);
        sprite->updateColor();
        EXPECT_EQ(sprite->getQuad().tr.r, c.r) << c.brightness;
        EXPECT_EQ(sprite->getQuad().tr.g, c.g) << c.brightness;
        EXPECT_EQ(sprite->getQuad().tr.a, c.a) << c.brightness;
    }
}

}  // namespace
}  // namespace engine::extension::testing
