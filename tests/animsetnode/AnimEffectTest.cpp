// Gfx effect blocks (type 12): the Effect3D node with its arguments, the "AnimEff3DInit" line,
// and the set's HSL and simple palette reaching it; a file that does not load gives a plain node.
#include <array>
#include <typeinfo>

#include "effects/Effect3D.h"
#include "effects/ResMgr.h"
#include "engine/renderer/Texture2D.h"
#include "tests/animsetnode/AnimSetFixture.h"

namespace engine::extension::testing {
namespace {

class AnimEffects : public AnimSetTest {
protected:
    // The resource manager is a singleton that outlives the test, so it is cleared here, and only
    // after the fixture's own teardown has run.
    void TearDown() override {
        AnimSetTest::TearDown();
        Eff3D::CResMgr::GetInstance()->Clear();
    }
    // An effect file without emitters: ready as soon as it is read.
    std::string gfx() { return write("fx.gfx", "7\n0\n0\n"); }
    // The extra text is joined straight onto the path, so it has to begin with a space; without
    // one the first argument would become part of the file name.
    Block gfxBlock(const std::string& extra = "") {
        Block block;
        block.type = 12;
        block.args = gfx() + extra;
        return block;
    }
    // A block that fell back to a plain node comes out of the cast as null, which is why the
    // callers assert on the result before using it.
    Eff3D::Effect3D* effectOf(const Block& block, CAnimSet** set = nullptr) {
        CAnimSet* loaded = load({block});
        if (set) *set = loaded;
        return dynamic_cast<Eff3D::Effect3D*>(loaded->m_Anims.at(0)->getNode());
    }
};

TEST_F(AnimEffects, ArgumentsMakeAForced2DPausedEffect) {
    const int format = Texture2D::getDefaultAlphaPixelFormat();
    Eff3D::Effect3D* effect = effectOf(gfxBlock(" 3 0 0 1 1 7 1 1"));
    ASSERT_NE(effect, nullptr);
    // The default pixel format is a global setting for textures, so loading an effect has to leave
    // it as it was found.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), format);
    EXPECT_EQ(effect->effect().m_State, 2);
    EXPECT_TRUE(effect->isForce2DRender());
    EXPECT_TRUE(effect->isPaused());
    EXPECT_TRUE(effect->isAutoRemoveOnFinish());
    EXPECT_TRUE(effect->isOnlyKeepWorldTranslate());
    EXPECT_EQ(effect->getRenderFlags(), 1);
    EXPECT_TRUE(effect->isIndependenceUpdate());

    Block missing;
    missing.type = 12;
    missing.args = folder_.path() + "/absent.gfx";
    CAnimSet* set = load({missing});
    EXPECT_EQ(set->m_Anims.at(0)->getAnimType(), 0);
    // typeid compares the exact class, so a node of some derived class would fail here, where a
    // dynamic_cast to Node would pass.
    EXPECT_EQ(typeid(*set->m_Anims.at(0)->getNode()), typeid(Node));
}

TEST_F(AnimEffects, InitLinesSkipDashesAndTheSetReachesTheEffect) {
    Block block = gfxBlock();
    // A dash holds its place in the line, so the values behind it still reach their own settings:
    // the last two ones arrive as the two uv schemes.
    block.attributes = "AnimEff3DInit 0 1 - 2 1 - 1 1";
    CAnimSet* set = nullptr;
    Eff3D::Effect3D* effect = effectOf(block, &set);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isForce2DRender());
    EXPECT_TRUE(effect->isAutoRemoveOnFinish());
    EXPECT_FALSE(effect->isOnlyKeepWorldTranslate()) << "skipped";
    EXPECT_EQ(effect->getRenderFlags(), 1);
    EXPECT_FALSE(effect->isIndependenceUpdate()) << "skipped";
    EXPECT_EQ(effect->renderer().uvSchemeDirCam(), 1);
    EXPECT_EQ(effect->renderer().uvSchemeRibbon(), 1);

    set->setHSL(true, 10, 20, 30);
    int h = 0, s = 0, l = 0;
    EXPECT_TRUE(effect->getHSL(&h, &s, &l));
    EXPECT_EQ((std::array<int, 3>{h, s, l}), (std::array<int, 3>{10, 20, 30}));
    // Entry 1 of the nine floats turns up at index 4 of the material's matrix. That fits a 3 x 3
    // table written row by row and put into a 4 x 4 matrix stored by columns.
    std::array<float, 9> pal{};
    pal[1] = 1.0f;
    set->setSimplePal(true, pal);
    ASSERT_NE(effect->getMaterial(), nullptr);
    EXPECT_TRUE(effect->getMaterial()->tColorEnabled);
    EXPECT_EQ(effect->getMaterial()->tColorMatrix.m[4], 1.0f);
}

TEST_F(AnimEffects, ChgEffect3DSwitchesTheEffectAndLeavesDashesAlone) {
    Block block = gfxBlock();
    block.actions = "\tChgEffect3D - 0 0 1";
    CAnimSet* set = nullptr;
    Eff3D::Effect3D* effect = effectOf(block, &set);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->isPaused());
    // The effect was still paused after loading; the action line takes effect only once the
    // animation plays and is stepped.
    set->m_Anims[0]->play(true, false, 1);
    step(0.01f, 2);
    EXPECT_TRUE(effect->isEnabled()) << "kept";
    EXPECT_FALSE(effect->isPaused());
    EXPECT_EQ(effect->renderer().uvSchemeDirCam(), 1);
    EXPECT_EQ(effect->renderer().uvSchemeRibbon(), 0) << "absent: kept";
}

}  // namespace
}  // namespace engine::extension::testing
