// Spine animations of sets: the skeleton and atlas from the argument line or the sheets, the
// blend factors, the action line that starts a skeleton animation, playback, mix and pose
// settings of the set, and attached blocks on bones.
#include "animsetnode/AnimSetConfig.h"
#include "engine/base/Scheduler.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineAnimationManager.h"
#include "spinenode/SpineBone.h"
#include "spinenode/SpineData.h"
#include "tests/animsetnode/AnimSetFixture.h"
#include "tests/spinenode/SpineFileTexts.h"

namespace engine::extension::testing {
namespace {

// Loads sets with Spine blocks and checks what reaches their skeleton nodes. SetUp writes a
// skeleton and an atlas into the test folder, and each test names these files in a block, loads a
// set from it and casts the animation's node to the Spine type. From there the tests compare blend
// factors, tracks, the scheduler's pause state, mix times and the parents of attached blocks.
// Loaded Spine data belongs to a manager shared between tests, so it is destroyed after each one.
class AnimSpine : public AnimSetTest {
protected:
    void SetUp() override {
        AnimSetTest::SetUp();
        spinetest::SkeletonShape shape;
        // The two animations are empty because the tests need only their names, to start one and
        // to set a mix between them.
        shape.animations = R"("idle":{},"run":{})";
        spinetest::writeSpineTexts(folder_.path(), shape);
    }
    void TearDown() override {
        // The sets leave the scene first, and only then is the manager behind their nodes
        // destroyed.
        AnimSetTest::TearDown();
        spine::SpineAnimationManager::destroyInstance();
    }
    std::string file(const std::string& name) const { return folder_.path() + "/" + name; }
};

TEST_F(AnimSpine, TheSkeletonLoadsWithTheAtlasFromTheArgumentsOrTheSheets) {
    struct Case {
        std::string args, sheets, blend;
        spine::BlendFactors factors;
    };
    const std::string json = file("red.json"), atlas = file("red.atlas");
    for (const Case& c : {
             Case{json + " " + atlas, "", "0", {1, 771}},           // no factors: the node's own
             Case{json, atlas, "1", {770, 1}},                       // the ".atlas" sheet
             Case{json + " " + atlas, file("other.atlas"), "2", {1, 1}},  // the argument wins
             Case{file("red.skel") + " " + atlas, "", "3", {768, 771}},
         }) {
        SCOPED_TRACE(c.args + " | " + c.sheets);
        Block block;
        block.type = 6;
        block.args = c.args, block.sheets = c.sheets, block.blend = c.blend;
        CAnimSet* set = load({block});
        ASSERT_EQ(set->m_Anims.size(), 1u);
        EXPECT_EQ(set->m_Anims[0]->getAnimType(), 6);
        auto* node = dynamic_cast<spine::SpineAnimationExtend*>(set->m_Anims[0]->getNode());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getResState(), 2) << "loaded";
        ASSERT_NE(node->getSpineData(), nullptr);
        EXPECT_EQ(node->getBlendFunc().src, c.factors.src);
        EXPECT_EQ(node->getBlendFunc().dst, c.factors.dst);
    }
}

TEST_F(AnimSpine, WithoutAnAtlasTheNodeIsEmptyAndTheNoBlendLimitKeepsItsFactors) {
    Block block;
    block.type = 6;
    block.args = file("red.json"), block.blend = "1";
    // The limit holds for the whole process, so it is on only during the load. It is put back
    // before the checks, because a failing ASSERT leaves the test at once and would keep it on for
    // later tests.
    animSetLimits().noBlend = true;
    CAnimSet* set = load({block});
    animSetLimits().noBlend = false;
    auto* node = dynamic_cast<spine::SpineAnimationExtend*>(set->m_Anims[0]->getNode());
    ASSERT_NE(node, nullptr);
    // A missing atlas does not fail the load, which the fixture expects to succeed: the node is
    // there but carries no skeleton data.
    EXPECT_EQ(node->getSpineData(), nullptr);
    // Blend 1 gives (770, 1) in the test above; here the limit keeps it from being applied.
    EXPECT_EQ(node->getBlendFunc().src, 1u);
    EXPECT_EQ(node->getBlendFunc().dst, 771u);
}

TEST_F(AnimSpine, SpineAnimStartsTheNamedAnimationOnTrackZero) {
    Block block;
    block.type = 6;
    block.args = file("red.json") + " " + file("red.atlas");
    // The missing line feed at the end does no harm, since Block::indent closes the last line
    // itself.
    block.actions = "\tSpineAnim idle 1 1";
    Block plain;  // the action does nothing on another node
    plain.name = "b";
    plain.actions = "\tSpineAnim idle 1";
    CAnimSet* set = load({block, plain});
    // The action stands outside any State, so the animations are played directly and run their
    // default.
    for (COneAnim* anim : set->m_Anims) anim->play(true, false, 1);
    step(0.01f, 2);
    auto* node = dynamic_cast<spine::SpineAnimation*>(set->m_Anims[0]->getNode());
    ASSERT_NE(node, nullptr);
    const std::vector<spine::spTrackEntry*> chain = node->trackChain(0);
    // One entry means that idle was started once on an empty track, with no earlier animation
    // before it in the chain.
    ASSERT_EQ(chain.size(), 1u);
    ASSERT_NE(chain[0]->animation, nullptr);
    EXPECT_EQ(chain[0]->animation->name, "idle");
    EXPECT_TRUE(chain[0]->loop);
    EXPECT_TRUE(node->trackChain(1).empty());
}

TEST_F(AnimSpine, PlaybackReachesTheSkeletonAndTheSetSetsMixAndPose) {
    Block block;
    block.type = 6;
    block.args = file("red.json") + " " + file("red.atlas");
    CAnimSet* set = load({block});
    COneAnim* anim = set->m_Anims[0];
    auto* node = dynamic_cast<spine::SpineAnimation*>(anim->getNode());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(anim->spineNode(), node);
    Scheduler* scheduler = sceneScheduler();
    struct Step {
        void (*call)(COneAnim*);
        bool paused;
    };
    // The steps share one animation and run in this order, so each must flip the pause state that
    // the one before it left; a call that did nothing would show.
    for (const Step& s : {Step{[](COneAnim* a) { a->stop(); }, true}, Step{[](COneAnim* a) { a->play(true, true, 1); }, false},
                          Step{[](COneAnim* a) { a->pause(); }, true}, Step{[](COneAnim* a) { a->resume(); }, false}}) {
        s.call(anim);
        EXPECT_EQ(scheduler->isTargetPaused(node), s.paused);
    }

    set->setSpineMix("idle", "run", 0.25f);
    // Mix times are stored for pairs of animation objects, so the two names are first looked up in
    // the node's own skeleton data.
    const spine::spSkeletonData* data = node->getSpineData()->getSkeletonData();
    const spine::spAnimation* idle = spine::spSkeletonData_findAnimation(data, "idle");
    const spine::spAnimation* run = spine::spSkeletonData_findAnimation(data, "run");
    ASSERT_TRUE(idle && run);
    // A pair has a direction: idle to run got 0.25, while run to idle keeps 0, so a fade both ways
    // takes two calls.
    EXPECT_FLOAT_EQ(spine::spAnimationStateData_getMix(node->getState()->data, idle, run), 0.25f);
    EXPECT_FLOAT_EQ(spine::spAnimationStateData_getMix(node->getState()->data, run, idle), 0.0f) << "one direction";

    set->enableSetupToFirstFramePos(true);
    EXPECT_TRUE(node->isSetupToFirstFramePose());
    set->enableSetupToFirstFramePos(false);
    EXPECT_FALSE(node->isSetupToFirstFramePose());
}

TEST_F(AnimSpine, AttachedBlocksHangOnTheNamedBones) {
    Block block;
    block.type = 6;
    block.args = file("red.json") + " " + file("red.atlas");
    Block onBone, elsewhere;
    onBone.name = "c1", elsewhere.name = "c2";
    block.attached = {onBone, elsewhere};
    // Names go to the attached blocks by position: c1 gets "arm" and c2 gets "nobone".
    block.attachNames = "arm nobone";
    CAnimSet* set = load({block});
    COneAnim* anim = set->m_Anims[0];
    auto* node = dynamic_cast<spine::SpineAnimationExtend*>(anim->getNode());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(anim->getAttachedChildren().size(), 2u);
    for (const auto& [child, name] : anim->getAttachedChildren()) {
        SCOPED_TRACE(name);
        // The parent shows where a block hangs: on the bone's own node if the name is found,
        // otherwise on the skeleton node, so a wrong name does not lose the block.
        Node* parent = child->getNode()->getParent();
        if (name == "arm") EXPECT_EQ(parent, node->getBoneByName("arm", false, false));
        else EXPECT_EQ(parent, node) << "a name that is no bone";
    }
    // Without this check the comparison for "arm" could pass with null on both sides, for a block
    // without a parent and a bone that was not found.
    EXPECT_NE(node->getBoneByName("arm", false, false), nullptr);

}

}  // namespace
}  // namespace engine::extension::testing
