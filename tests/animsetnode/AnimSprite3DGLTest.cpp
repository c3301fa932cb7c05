// 3D sprite blocks (type 15): the model file makes a Sprite3D, a model that does not load gives
// a plain node, and "ChgSprite3D" plays the first clip of a file only when it has one.
#include <typeinfo>

#include "animsetnode/AnimSet.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3DClipState.h"
#include "tests/animsetnode/AnimSetFixture.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {
namespace {

using extension::AnimFileCache;
using extension::CAnimSet;
using extension::testing::Block;

// Model texts go to temporary files through model(), their paths into type 15 blocks, and load()
// writes those blocks as a set file and reads it into a CAnimSet under scene_. step() then
// advances the action manager by hand, so that played actions take effect before a test looks at
// the resulting nodes. sets_ remembers the loaded sets for TearDown, which empties the scene and
// the caches because file names repeat between tests. The clip text here moves bone box by 2 in x
// between key frames 0 and 30.
const std::string kSlide = R"([{"id": "slide", "maxFrame": 30, "bones": [{"boneId": "box", "keyframes": [
    {"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"keyframe": 30, "translation": [2, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";

class AnimSprite3Ds : public Sprite3DTest {
protected:
    void TearDown() override {
        // Leaving the scene may drop the last reference to a set, so the raw pointers are cleared
        // right after the loop and not used again.
        for (CAnimSet* set : sets_) set->removeFromParent();
        sets_.clear();
        Animation3DCache::getInstance()->removeAllAnimations();
        AnimFileCache::instance().clear();  // the next test writes other sets under the same names
        Sprite3DTest::TearDown();
    }
    // With the default empty animations the model has no clip. The returned path serves both as a
    // block's argument and as the operand of ChgSprite3D.
    std::string model(const std::string& name, const std::string& animations = "") {
        ModelText text;
        text.nodes = nodeJsonList({nodeJson("box", {"a"})});
        text.materials = materialJson("");
        text.animations = animations;
        return writeModel(name, text);
    }
    CAnimSet* load(const std::vector<Block>& blocks) {
        CAnimSet* set = CAnimSet::create();
        scene_->addChild(set);
        sets_.push_back(set);
        // The set is already in sets_, so numbering starts at set1.ani. Each test gets a new
        // fixture and starts at 1 again.
        const std::string path = test3d::writeTempText("set" + std::to_string(sets_.size()) + ".ani",
                                                       extension::testing::setText(blocks));
        // A failed load is reported but does not stop the test here, so the caller still gets the
        // set.
        EXPECT_TRUE(set->initWithFile(path, 0));
        return set;
    }
    static void step(float dt, int count) {
        for (int i = 0; i < count; ++i) sceneActionManager()->update(dt);
    }
    std::vector<CAnimSet*> sets_;
};

// The action text goes in unchanged, so callers must supply the leading tab that makes it an
// action line.
Block spriteBlock(const std::string& name, const std::string& path, const std::string& actions = "") {
    Block block;
    block.type = 15;
    block.name = name;
    block.args = path;
    block.actions = actions;
    return block;
}

TEST_F(AnimSprite3Ds, TheModelMakesA3DSpriteAndAMissingOneAPlainNode) {
    // load() expects success for the whole set, so one model that cannot be found must not fail
    // the blocks around it.
    CAnimSet* set = load({spriteBlock("box", model("box.c3t")), spriteBlock("gone", "absent.c3t")});
    const extension::COneAnim* box = set->getAnimByName("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getAnimType(), 15);
    auto* sprite = dynamic_cast<Sprite3D*>(box->getNode());
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->getMeshes().empty());
    EXPECT_EQ(sprite->getParent(), set);

    const extension::COneAnim* gone = set->getAnimByName("gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->getAnimType(), 0);
    // typeid compares the exact class. A dynamic_cast to Node would accept a Sprite3D as well and
    // prove nothing.
    EXPECT_EQ(typeid(*gone->getNode()), typeid(Node));
}

TEST_F(AnimSprite3Ds, ChgSprite3DPlaysTheFirstClipOnlyWhenTheFileHasOne) {
    const std::string clips = model("clips.c3t", kSlide);
    const std::string still = model("still.c3t");
    // All three start without a clip, so a clip found later can only come from the action.
    CAnimSet* set = load({spriteBlock("moving", still, "\tChgSprite3D " + clips),
                          spriteBlock("kept", still, "\tChgSprite3D " + still),
                          spriteBlock("plain", "absent.c3t", "\tChgSprite3D " + clips)});
    for (const char* name : {"moving", "kept", "plain"}) set->getAnimByName(name)->play(true, false, 1);
    step(0.01f, 2);

    auto* moving = dynamic_cast<Sprite3D*>(set->getAnimByName("moving")->getNode());
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(moving->getClipState(), nullptr);
    // The vectors compare pointers, so this passes only if create() returns the very object that
    // the action is playing, not an equal copy.
    EXPECT_EQ(moving->getClipState()->getClips(), (std::vector<Animation3D*>{Animation3D::create(clips)}));

    auto* kept = dynamic_cast<Sprite3D*>(set->getAnimByName("kept")->getNode());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->getClipState() == nullptr || kept->getClipState()->getClips().empty()) << "no clip: nothing played";
    EXPECT_EQ(set->getAnimByName("plain")->getAnimType(), 0) << "a plain node takes the action without effect";
}

}  // namespace
}  // namespace engine::testing
