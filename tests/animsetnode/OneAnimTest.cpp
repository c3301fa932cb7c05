// Animation blocks: head lines, attributes, action lines, child and attached blocks, the node of
// every type, and texts cut short or nesting sets without end.
#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "animset/RepeatForeverEx.h"
#include "animsetnode/AnimNodeActions.h"
#include "animsetnode/AnimSetConfig.h"
#include "animsetnode/AnimSprites.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionTransform.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/ScissorNode.h"
#include "tests/animsetnode/AnimSetFixture.h"
#include "tests/support/CapturedErrors.h"

namespace engine::extension::testing {
namespace {

using OneAnimBlocks = AnimSetTest;

// Blocks are filled in as structs, turned into set text and parsed, and the tests compare the
// resulting COneAnim objects and nodes with the text. Most go through a file and initWithFile,
// which covers the whole path from the set header to the finished node tree. Others call
// parseAnimations or parseActions directly with a position that the parser moves forward, so that
// they can also check where reading stopped. The later tests give the parser texts that are cut
// off, name themselves or nest very deeply, and check that it ends within its limits.
TEST_F(OneAnimBlocks, HeadLinesSetTheNodeAndItsInitialState) {
    Block flat;
    flat.name = "body part";
    flat.sheets = "a/hero-hd.plist b/hero-sd.plist plain.plist";
    flat.args = "one two";
    flat.visible = "0", flat.pos = "10 20", flat.scale = "2 3", flat.rotation = "30", flat.opacity = "300";
    flat.size = "40 0.0000001", flat.anchor = "0.25 0.75", flat.z = "4";
    Block deep = flat;
    deep.name = "deep";
    deep.pos = "1 2 3", deep.scale = "1 1 5", deep.rotation = "10 20 30";
    CAnimSet* set = CAnimSet::create();
    scene_->addChild(set);
    set->setLoadPlistFilter("hd");
    ASSERT_TRUE(set->initWithFile(write("head.ani", setText({flat, deep})), 0));
    ASSERT_EQ(set->m_Anims.size(), 2u);

    const COneAnim* a = set->m_Anims[0];
    Node* node = a->getNode();
    EXPECT_EQ(a->getStateName(), "body part");
    EXPECT_EQ(a->getSheets(), (std::vector<std::string>{"a/hero-hd.plist", "plain.plist"}));
    EXPECT_EQ(a->getArguments(), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(node->getScaleX(), 2);
    EXPECT_EQ(node->getScaleY(), 3);
    EXPECT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getOpacity(), 44);  // low 8 bits
    EXPECT_EQ(node->getContentSize(), Size(40, 0));  // tiny sizes read 0
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(node->getLocalZOrder(), 4);
    EXPECT_EQ(node->getParent(), set);
    EXPECT_EQ(node->getUserData(), a);
    EXPECT_FALSE(a->getInitialVisible());
    EXPECT_EQ(a->getInitialPosition(), Vec2(10, 20));
    EXPECT_EQ(a->getInitialOpacity(), 44);
    EXPECT_EQ(a->getInitialLocalZOrder(), 4);
    EXPECT_EQ(a->getOwner(), set);

    Node* three = set->m_Anims[1]->getNode();
    EXPECT_EQ(three->getPositionZ(), 3);
    EXPECT_EQ(three->getScaleZ(), 5);
    EXPECT_EQ(three->getRotation3D().y, 20);
}

TEST_F(OneAnimBlocks, EveryTypeBuildsItsNode) {
    struct Case {
        int type;
        std::uint32_t flags;
        std::string args;
        // The type read back after loading. It drops to 0 where a plain node stands in, as for 16,
        // 99, the unreadable configuration of type 7 and 120, while types 2 and 8 keep theirs
        // although their files are missing.
        int typeAfter;
        bool (*is)(Node*);
    };
    // These three compare the exact class, because a dynamic_cast to Node would accept every node
    // in the table.
    auto plain = [](Node* n) { return typeid(*n) == typeid(Node); };
    auto sprite = [](Node* n) { return typeid(*n) == typeid(Sprite); };
    auto shader = [](Node* n) { return typeid(*n) == typeid(ShaderSprite); };
    // Types 1, 4 and 10 build a different class under kAnimShaderSprites. Types 9 and 11 give the
    // shader classes without the flag.
    for (const Case& c : {
             Case{0, 0, "x", 0, plain},
             Case{16, 0, "x", 0, plain},
             Case{99, 0, "x", 0, plain},
             Case{2, 0, "fire.plist", 2,  // a missing file: an empty system
                  [](Node* n) { return dynamic_cast<ParticleSystemQuad*>(n) != nullptr; }},
             Case{1, 0, "x", 1, sprite},
             Case{1, kAnimShaderSprites, "x", 1, shader},
             Case{9, 0, "x", 9, shader},
             Case{4, 0, "x", 4, [](Node* n) { return dynamic_cast<CBroSprite*>(n) != nullptr; }},
             Case{4, kAnimShaderSprites, "x", 4, [](Node* n) { return dynamic_cast<CBroShaderSprite*>(n) != nullptr; }},
             Case{5, 0, "x", 5, [](Node* n) { return dynamic_cast<CAniSprite*>(n) != nullptr; }},
             Case{10, 0, "x", 10, [](Node* n) { return dynamic_cast<StretchySpriteOverSprite*>(n) != nullptr; }},
             Case{10, kAnimShaderSprites, "x", 10,
                  [](Node* n) { return dynamic_cast<StretchySpriteOverShader*>(n) != nullptr; }},
             Case{11, 0, "x", 11, [](Node* n) { return dynamic_cast<StretchySpriteOverShader*>(n) != nullptr; }},
             Case{13, 0, "x", 13, [](Node* n) { return dynamic_cast<ScissorNode*>(n) != nullptr; }},
             Case{8, 0, "missing.ani", 8, [](Node* n) { return dynamic_cast<CAnimSet*>(n) != nullptr; }},
             Case{7, 0, "missing.xml", 0, plain},  // a configuration that fails to load
             Case{120, 0, "x", 0, plain},          // no script factory configured
         }) {
        Block block;
        block.type = c.type;
        block.args = c.args;
        CAnimSet* set = load({block}, c.flags);
        ASSERT_EQ(set->m_Anims.size(), 1u) << c.type;
        EXPECT_EQ(set->m_Anims[0]->getAnimType(), c.typeAfter) << c.type;
        EXPECT_TRUE(c.is(set->m_Anims[0]->getNode())) << c.type << " " << typeid(*set->m_Anims[0]->getNode()).name();
        // Cascading must be on whatever class was built, or the opacity of a parent would not
        // reach this node's children.
        EXPECT_TRUE(set->m_Anims[0]->getNode()->isCascadeOpacityEnabled());
    }
}

TEST_F(OneAnimBlocks, ClippingBlocksTakeAColourOrASpriteStencilAndTheirSize) {
    Block colour, picture;
    colour.type = picture.type = 14;
    // The argument selects the stencil: "0" leads to a colour layer, a picture path to a sprite.
    colour.args = "0";
    picture.args = "ui/mask.png";
    colour.size = picture.size = "30 20";
    // The first number inverts the mask and the second is the alpha threshold.
    picture.attributes = "AnimStencilArgs 1 0.6\n";
    CAnimSet* set = load({colour, picture});
    ASSERT_EQ(set->m_Anims.size(), 2u);
    auto* white = dynamic_cast<ClippingNode*>(set->m_Anims[0]->getNode());
    auto* masked = dynamic_cast<ClippingNode*>(set->m_Anims[1]->getNode());
    ASSERT_TRUE(white && masked);
    EXPECT_NE(dynamic_cast<LayerColor*>(white->getStencil()), nullptr);
    // A colour layer has no picture to take a size from, so the stencil gets the 30 x 20 of the
    // block, like the clipping node itself.
    EXPECT_EQ(white->getStencil()->getContentSize(), Size(30, 20));
    EXPECT_EQ(white->getContentSize(), Size(30, 20));
    EXPECT_EQ(typeid(*masked->getStencil()), typeid(Sprite));
    EXPECT_TRUE(masked->isInverted());
    EXPECT_FLOAT_EQ(masked->getAlphaThreshold(), 0.6f);  // the attribute after the 0.3 default
}

TEST_F(OneAnimBlocks, AttributesApplyUntilTheActionLine) {
    Block sprite;
    sprite.type = 1;
    // "Other" is a name without effect. It must be passed over without ending the attributes or
    // shifting the block that follows.
    sprite.attributes = "AnimExColor 10 20 30\nAnimBlendFunc 770 1\nAnimBlendEquation 7\nAnimPosType 1\nOther 1 2\n";
    Block bare;  // no attributes: the line after the Z line is the action line
    bare.name = "bare";
    CAnimSet* set = load({sprite, bare});
    ASSERT_EQ(set->m_Anims.size(), 2u);
    auto* node = dynamic_cast<Sprite*>(set->m_Anims[0]->getNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(node->getBlendFunc().src, 770u);
    EXPECT_EQ(node->getBlendFunc().dst, 1u);
    // The number arrives on the node as written, and the animation keeps its own copy in
    // getBlend().
    EXPECT_EQ(node->getBlendEquation(), 7);
    EXPECT_EQ(set->m_Anims[0]->getBlend().equation, 7);
    // The right name shows that reading resumed exactly at the second block after the attributes
    // of the first.
    EXPECT_EQ(set->m_Anims[1]->getStateName(), "bare");
}

TEST_F(OneAnimBlocks, ActionLinesFillTheStatesAndTheDefault) {
    Block block;
    block.actions =
        "\tState run\n\t\tMoveBy 1 10 0\n"
        "\tState run\n\t\tMoveBy 1 20 0\n"  // replaces the first
        "\tState idle\n\t\tDelayTime 2\n"
        "\tState empty\n\tNoSuchKeyword 1\n"  // its next line gives no action: nothing stored
        "\tDelayTime 5\n"
        "\tDelayTime 3\n";  // of several default lines the last stays
    Block unknownLast = block;
    unknownLast.name = "b";
    unknownLast.actions = "\tDelayTime 3\n\tNoSuchKeyword\n";  // replaces the default by none
    // Despite its name this copy has all the action lines of block. The kAnimNoActions flag below
    // is what keeps them from being used.
    Block noActions = block;
    CAnimSet* set = load({block, unknownLast});
    ASSERT_EQ(set->m_Anims.size(), 2u);
    const COneAnim* a = set->m_Anims[0];
    std::vector<std::string> names;
    a->getStateNames(names);
    // "empty" is absent because a state is stored only together with an action.
    EXPECT_EQ(names, (std::vector<std::string>{"run", "idle"}));
    auto* run = dynamic_cast<MoveBy*>(a->getStateAction("run"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(a->getStateAction("empty"), nullptr);
    ASSERT_NE(a->getDefaultAction(), nullptr);
    // The 3 comes from the last default line, not from the 5 before it, their sum or the states' 1
    // and 2.
    EXPECT_FLOAT_EQ(a->getDuration(), 3);
    EXPECT_EQ(set->m_Anims[1]->getDefaultAction(), nullptr);
    // The second block has no State lines, so the set's list equals that of the first.
    EXPECT_EQ(set->getAllStates(), (std::vector<std::string>{"run", "idle"}));

    CAnimSet* skipped = load({noActions}, kAnimNoActions);
    ASSERT_EQ(skipped->m_Anims.size(), 1u);
    EXPECT_EQ(skipped->m_Anims[0]->getDefaultAction(), nullptr);
    EXPECT_TRUE(skipped->getAllStates().empty());
}

TEST_F(OneAnimBlocks, ChildAndAttachedBlocksNestTheirNodes) {
    Block arm, hand, cape, badge;
    arm.name = "arm", arm.z = "3";
    hand.name = "hand", hand.z = "-1";
    // Blocks are copied into the lists, so hand must be in arm before arm goes into body. A later
    // change to arm would not reach the text.
    arm.children = {hand};
    cape.name = "cape";
    badge.name = "badge";
    Block body;
    body.name = "body";
    body.children = {arm};
    body.attached = {cape, badge};
    // Names pair with the attached blocks by position: back with cape, chest with badge.
    body.attachNames = "back chest";
    Block next;
    next.name = "next";
    CAnimSet* set = load({body, next});
    // Only top-level blocks count here. Arm, hand, cape and badge are reached through body.
    ASSERT_EQ(set->m_Anims.size(), 2u);
    const COneAnim* b = set->m_Anims[0];
    ASSERT_EQ(b->getChildren().size(), 1u);
    const COneAnim* a = b->getChildren()[0];
    EXPECT_EQ(a->getStateName(), "arm");
    EXPECT_EQ(a->getNode()->getParent(), b->getNode());
    EXPECT_EQ(a->getNode()->getLocalZOrder(), 3);
    EXPECT_EQ(a->getParentAnim(), b);
    // Only a top-level animation has the set as its owner. A nested one must be followed upwards
    // through getParentAnim().
    EXPECT_EQ(a->getOwner(), nullptr);
    ASSERT_EQ(a->getChildren().size(), 1u);
    EXPECT_EQ(a->getChildren()[0]->getStateName(), "hand");
    std::vector<std::string> attached;
    for (const auto& [child, name] : b->getAttachedChildren()) attached.push_back(child->getStateName() + "@" + name);
    // Sorting keeps the check independent of the order in which attached children are stored.
    std::sort(attached.begin(), attached.end());
    EXPECT_EQ(attached, (std::vector<std::string>{"badge@chest", "cape@back"}));
    // The name shows that the parser came back out of the nested levels at the right place.
    EXPECT_EQ(set->m_Anims[1]->getStateName(), "next");
}

TEST_F(OneAnimBlocks, ContextKeywordsMakeTheSetsOwnActions) {
    // Two node classes are needed because SetHSL depends on the node: it gives an action on the
    // shader sprite and none on the plain one. HSLTo and HSLBy are made for the plain sprite all
    // the same.
    Block shader, plainSprite;
    shader.type = 9;
    plainSprite.type = 1;
    plainSprite.name = "b";
    CAnimSet* set = load({shader, plainSprite});
    ASSERT_EQ(set->m_Anims.size(), 2u);
    struct Case {
        std::size_t anim;
        std::string line;
        bool (*is)(Action*);
    };
    // Picture keeps only the part after the last slash, so "ui/a.png" and "a.png" give the same
    // frame name. Sequence without child lines gives no action.
    for (const Case& c : {
             Case{0, "KeyFrame hit extra", [](Action* a) {
                      auto* key = dynamic_cast<KeyFrame*>(a);
                      return key && key->getName() == "hit";
                  }},
             Case{0, "Picture ui/a.png", [](Action* a) {
                      auto* picture = dynamic_cast<Picture*>(a);
                      return picture && picture->getFrameName() == "a.png";
                  }},
             Case{0, "Picture a.png", [](Action* a) {
                      auto* picture = dynamic_cast<Picture*>(a);
                      return picture && picture->getFrameName() == "a.png";
                  }},
             Case{0, "SetHSL 1 2 3 4", [](Action* a) { return dynamic_cast<ActionHSL*>(a) != nullptr; }},
             Case{1, "SetHSL 1 2 3 4", [](Action* a) { return a == nullptr; }},  // no HSL on plain sprites
             Case{1, "HSLTo 1 2 3 4", [](Action* a) { return dynamic_cast<HSLTo*>(a) != nullptr; }},
             Case{1, "HSLBy 1 2 3 4", [](Action* a) { return dynamic_cast<HSLBy*>(a) != nullptr; }},
             Case{0, "AnimSet 1 run", [](Action* a) { return dynamic_cast<PlayAnimSet*>(a) != nullptr; }},
             Case{0, "AdvanceAnim walk 2", [](Action* a) { return dynamic_cast<PlayAdvance*>(a) != nullptr; }},
             Case{0, "ParticleSwitch 2", [](Action* a) { return dynamic_cast<ParticleSwitch*>(a) != nullptr; }},
             Case{0, "ActionEnd", [](Action* a) { return dynamic_cast<ActionEnd*>(a) != nullptr; }},
             Case{0, "AnimEnd", [](Action* a) { return dynamic_cast<AnimEnd*>(a) != nullptr; }},
             Case{0, "PyAction none 1", [](Action* a) {  // no script configuration: a zero delay
                      // A small bound instead of an exact zero lets a delay that stores a tiny
                      // positive duration pass.
                      auto* delay = dynamic_cast<DelayTime*>(a);
                      return delay && delay->getDuration() < 0.001f;
                  }},
             Case{0, "Sequence", [](Action* a) { return a == nullptr; }},
         }) {
        const std::string text = "\t" + c.line + "\n";
        std::size_t at = 0;
        Action* action = set->m_Anims[c.anim]->parseActions(text, at, 0);
        EXPECT_TRUE(c.is(action)) << c.line;
        // The line must be consumed even when it gives no action, or a loop over several lines
        // would stay on the same one.
        EXPECT_EQ(at, text.size()) << c.line;
    }
    // Under the no-particles limit the switch gives no action.
    animSetLimits().noParticle = true;
    std::size_t at = 0;
    // EXPECT and not ASSERT, so that a failure still reaches the line that lifts the limit.
    EXPECT_EQ(set->m_Anims[0]->parseActions("\tParticleSwitch 2\n", at, 0), nullptr);
    // The limit is reached through a global function and not through the set, so leaving it on
    // could affect later tests.
    animSetLimits().noParticle = false;
}

TEST_F(OneAnimBlocks, SuffixFilterTakesSuffixesOfAnyLength) {
    const std::string longSuffix(300, 's');
    struct Case {
        std::string sheet, suffix;
        bool passes;
    };
    // A name without a dash passes for any suffix. With a dash it must end in the dash, the suffix
    // and ".plist", so "hero-sd.plist" fails for "hd", and so does a name with ".bak" after the
    // ending.
    for (const Case& c : {Case{"a/hero.plist", "hd", true}, Case{"a/hero-hd.plist", "hd", true},
                          Case{"a/hero-sd.plist", "hd", false}, Case{"a/hero-hd.plist.bak", "hd", false},
                          Case{"x-y/hero.plist", "hd", true},  // only the name after the last "/" counts
                          Case{"hero-" + longSuffix + ".plist", longSuffix, true},
                          Case{"hero-" + longSuffix + "x.plist", longSuffix, false}})
        EXPECT_EQ(plistMatchesSuffix(c.sheet, c.suffix), c.passes) << c.sheet;
}

TEST_F(OneAnimBlocks, TextCutAtEveryLengthNeverReadsPastIt) {
    Block child;
    child.name = "child";
    child.actions = "\tState s\n\t\tRepeatForever\n\t\t\tMoveBy 1 1 1\n";
    // The fields cover attributes, nested actions, a child and an attached block, so that the cuts
    // fall inside every one of these parts.
    Block block;
    block.type = 1;
    block.attributes = "AnimExColor 1 2 3\n";
    block.actions = "\tSequence\n\t\tDelayTime 1\n\t\tActionEnd\n";
    block.children = {child};
    block.attached = {child};
    block.attachNames = "bone";
    // The block appears twice so that cuts also fall where a complete block has already been read.
    const std::string blocks = block.text() + block.text();
    // The bounds are inclusive: n = 0 gives an empty text and the last n the whole one.
    for (std::size_t n = 0; n <= blocks.size(); ++n) {
        CAnimSet* set = CAnimSet::create();
        const std::string text = blocks.substr(0, n);
        std::size_t at = 0;
        set->parseAnimations(text, at, 0);
        // What a cut text yields is left open. The rule is only that the position never passes the
        // end.
        EXPECT_LE(at, text.size()) << n;
    }
    std::size_t at = 0;
    CAnimSet* whole = CAnimSet::create();
    whole->parseAnimations(blocks, at, 0);
    // The child and attached blocks belong to their parents, so two top-level animations remain.
    EXPECT_EQ(whole->m_Anims.size(), 2u);
    EXPECT_EQ(at, blocks.size());
}

TEST_F(OneAnimBlocks, SetsNamingThemselvesStopAtSixteenLevels) {
    // The path is fixed before the file exists, because the block has to carry the name of the
    // file it will be written to.
    const std::string path = folder_.path() + "/self.ani";
    Block nested;
    nested.type = 8;
    nested.args = path;
    write("self.ani", setText({nested}));
    ::engine::testing::CapturedErrors errors;
    CAnimSet* set = CAnimSet::create();
    // Reaching the limit does not make the outer load fail. It still reports success.
    ASSERT_TRUE(set->initWithFile(path, 0));
    int levels = 0;
    // Each pass counts one set and steps into the node of its first animation. The last set holds
    // a plain node, so the cast gives null and ends the loop after that set has been counted: the
    // outer one plus 16 nested.
    for (const CAnimSet* at = set; at && !at->m_Anims.empty(); ++levels) {
        const COneAnim* anim = at->m_Anims[0];
        at = dynamic_cast<const CAnimSet*>(anim->getNode());
        if (!at) { EXPECT_EQ(anim->getAnimType(), 0); }
    }
    EXPECT_EQ(levels, 17);  // 16 nested sets, then a plain node
    // Counting exactly one message also shows that the limit is met once and not reported again by
    // each level on the way back.
    EXPECT_EQ(errors.count("nested animation sets deeper than 16 levels"), 1);
}

TEST_F(OneAnimBlocks, HugeBlockNestingIsCut) {
    std::string text;
    // 2000 levels are far above the limit, so the result depends on the cut and not on where the
    // text ends.
    for (int depth = 0; depth < 2000; ++depth) {
        Block block;
        // Each block is kept only up to and including its first "End" line, 4 characters with the
        // line break. The block of the next depth follows directly and is read as its child.
        text += block.text(depth).substr(0, block.text(depth).find("End\n") + 4);
    }
    std::size_t at = 0;
    CAnimSet* set = CAnimSet::create();
    set->parseAnimations(text, at, 0);
    // The blocks beyond the limit must not come back as extra top-level animations.
    ASSERT_EQ(set->m_Anims.size(), 1u);
    int depth = 0;
    // The loop counts steps from parent to first child, so 256 means 257 animations in the chain,
    // the top one included.
    for (const COneAnim* a = set->m_Anims[0]; !a->getChildren().empty(); a = a->getChildren()[0]) ++depth;
    EXPECT_EQ(depth, 256);
}

}  // namespace
}  // namespace engine::extension::testing
