// Multi sets: brother animations beside the set in its parent, attached and detached with it,
// and the set's setters putting them back to their own blocks' values.
#include "animsetnode/AnimSprites.h"
#include "animsetnode/MultiAnimSet.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Layer.h"
#include "tests/animsetnode/AnimSetFixture.h"

namespace engine::extension::testing {
namespace {

class MultiSets : public AnimSetTest {
protected:
    // A set of a plain animation and a brother sprite at (5, 6) with z 2, opacity 200.
    std::string file() {
        Block plain, brother;
        plain.name = "body";
        plain.z = "1";
        brother.type = 4;
        brother.name = "shadow";
        brother.pos = "5 6", brother.z = "2", brother.opacity = "200";
        return write("multi" + std::to_string(++files_) + ".ani", setText({plain, brother}, "Run Idle"));
    }
    Node* layer() {
        Node* node = Layer::create();
        scene_->addChild(node);
        return node;
    }
};

TEST_F(MultiSets, BrothersLoadIntoTheParentAndFollowTheirBlocks) {
    Node* parent = layer();
    CMultiAnimSet* set = CMultiAnimSet::create();
    set->setParentNode(parent, 10, -1);
    ASSERT_TRUE(set->initWithFile(file(), 0));
    ASSERT_EQ(set->m_Anims.size(), 2u);
    Node* body = set->m_Anims[0]->getNode();
    Node* shadow = set->m_Anims[1]->getNode();
    EXPECT_EQ(body->getParent(), set);
    EXPECT_EQ(shadow->getParent(), parent);
    EXPECT_EQ(set->m_Container, nullptr);
    EXPECT_TRUE(set->getAllStates().size() == 2);  // the header's names only

    set->setPosition(100, 50);
    EXPECT_EQ(set->getPosition(), Vec2(100, 50));
    EXPECT_EQ(shadow->getPosition(), Vec2(105, 56));  // its block's place, composed with the set's
    set->setScale(3);
    EXPECT_FLOAT_EQ(shadow->getScale(), 3);  // its block's 1, composed
    set->setOpacity(100);
    EXPECT_EQ(shadow->getOpacity(), 78);  // 200 of the block, cascaded through the set's 100
    set->setColor({255, 0, 0});
    EXPECT_EQ(body->getDisplayedColor(), (Color3B{255, 0, 0}));  // the set's own children cascade
    EXPECT_EQ(shadow->getColor(), (Color3B{255, 0, 0}));  // white, composed with the set's red
    set->setSkewX(20);
    EXPECT_EQ(shadow->getSkewX(), 0);
    shadow->runAction(DelayTime::create(5));
    set->pause();
    EXPECT_TRUE(shadow->getActionManager()->isTargetPaused(shadow));
    set->resume();
    EXPECT_FALSE(shadow->getActionManager()->isTargetPaused(shadow));
}

TEST_F(MultiSets, AttachingGivesZOrdersAndTags) {
    struct Case {
        int z, tag;
        int setZ, shadowZ, shadowTag;
    };
    for (const Case& c : {Case{0, -1, 0, 2, -1}, Case{5, 7, 5, 7, 7}, Case{5, -1, 5, 7, -1}}) {
        CMultiAnimSet* set = CMultiAnimSet::create();
        ASSERT_TRUE(set->initWithFile(file(), 0));  // loaded detached
        Node* shadow = set->m_Anims[1]->getNode();
        EXPECT_EQ(shadow->getParent(), nullptr);
        Node* parent = layer();
        set->setParentNode(parent, c.z, c.tag);
        EXPECT_EQ(set->getParent(), parent);
        EXPECT_EQ(set->getLocalZOrder(), c.setZ) << c.z;
        EXPECT_EQ(shadow->getParent(), parent);
        EXPECT_EQ(shadow->getLocalZOrder(), c.shadowZ) << c.z;
        EXPECT_EQ(shadow->getTag(), c.shadowTag) << c.z;
        set->setParentNode(layer(), 1, -1);  // already parented: refused
        EXPECT_EQ(set->getParent(), parent);
    }
}

TEST_F(MultiSets, DetachingTakesTheBrothersAlong) {
    Node* parent = layer();
    CMultiAnimSet* set = CMultiAnimSet::create();
    set->retain();
    set->setParentNode(parent, 0, -1);
    ASSERT_TRUE(set->initWithFile(file(), 0));
    Node* shadow = set->m_Anims[1]->getNode();
    set->runAction(DelayTime::create(5));
    set->delParentNode(false);
    EXPECT_EQ(set->getParent(), nullptr);
    EXPECT_EQ(shadow->getParent(), nullptr);
    EXPECT_EQ(set->getNumberOfRunningActions(), 1u);  // no cleanup for the set itself
    set->release();
}

TEST_F(MultiSets, AClonesBrothersWaitForSetParent) {
    Node* parent = layer();
    CMultiAnimSet* set = CMultiAnimSet::create();
    set->setParentNode(parent, 0, -1);
    ASSERT_TRUE(set->initWithFile(file(), 0));
    set->setAnimSpeed(2);
    CMultiAnimSet* copy = CMultiAnimSet::createCopy(*set);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getAllStates().empty());
    EXPECT_FLOAT_EQ(copy->getAnimSpeed(), 1);
    ASSERT_EQ(copy->m_Anims.size(), 2u);
    Node* shadow = copy->m_Anims[1]->getNode();
    EXPECT_EQ(shadow->getParent(), nullptr);
    EXPECT_EQ(copy->m_Anims[0]->getNode()->getParent(), copy);
    copy->setParentNode(parent, 0, -1);
    EXPECT_EQ(shadow->getParent(), parent);
    EXPECT_EQ(copy->m_Anims[1]->getOwner(), copy);
}

}  // namespace
}  // namespace engine::extension::testing
