// The GL state cache and the state blocks: redundant requests reach no GL call (counted through
// the entry table), and the calls that do go out are the right ones.
#include "engine/renderer/GLStateCache.h"

#include "engine/renderer/RenderState.h"
#include "tests/engine/renderer/StubbedGLTest.h"

namespace engine {
namespace {

using testing::glCalls;

// The tests read the calls recorded in glCalls(), so ids such as 5 or 7 are plain numbers with no
// GL object behind them.
class GLStateCacheTest : public testing::StubbedGLTest {};

TEST_F(GLStateCacheTest, RepeatedRequestsReachGLOnce) {
    GL::useProgram(5);
    GL::useProgram(5);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::bindTexture2D(7);
    GL::bindTexture2D(7);
    GL::enableVertexAttribs(0x7);
    GL::enableVertexAttribs(0x7);
    EXPECT_EQ(glCalls().count("useProgram"), 1);
    EXPECT_EQ(glCalls().count("blendFunc"), 1);
    EXPECT_EQ(glCalls().count("bindTexture"), 1);
    // The invalidated cache left unit 0 active.
    EXPECT_EQ(glCalls().count("activeTexture"), 0);
    // The mask 0x7 has bits 0, 1 and 2 set, one enable call for each attribute.
    EXPECT_EQ(glCalls().count("enableVertexAttribArray"), 3);
    // 1 useProgram, 1 blendFunc, 1 bindTexture and 3 enables make 6. The total also catches calls
    // that none of the counts above names.
    EXPECT_EQ(glCalls().calls.size(), 6u);
}

TEST_F(GLStateCacheTest, EachUnitHasItsOwnCacheAndTheActiveUnitIsCached) {
    GL::bindTexture2DN(3, 9);
    // Texture 9 is already bound on unit 3, but that says nothing about unit 0: both the unit
    // switch and the bind have to go out. 3553 is GL_TEXTURE_2D.
    GL::bindTexture2D(9);
    EXPECT_EQ(glCalls().calls, (std::vector<std::string>{"activeTexture(" + std::to_string(GL_TEXTURE3) + ")",
                                                         "bindTexture(3553,9)",
                                                         "activeTexture(" + std::to_string(GL_TEXTURE0) + ")",
                                                         "bindTexture(3553,9)"}));
    glCalls().clear();
    // Unit 0 is still active from the last bind, so only the bind itself is sent.
    GL::bindTexture2D(10);
    EXPECT_EQ(glCalls().calls, (std::vector<std::string>{"bindTexture(3553,10)"}));
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit) {
    GL::bindTexture2D(4);
    GL::bindTexture2DN(2, 4);
    // GL may hand out a deleted name again. If the cache still remembered 4 on unit 0 or 2,
    // binding the new texture of that name would be skipped, so both binds below must reach GL.
    GL::deleteTexture(4);
    glCalls().clear();
    GL::bindTexture2D(4);
    GL::bindTexture2DN(2, 4);
    EXPECT_EQ(glCalls().countPrefix("bindTexture(3553,4)"), 2);
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramMakesTheNextUseReachGL) {
    GL::useProgram(3);
    // As with textures, a new program can get the old id, so the cache must forget it together
    // with the program.
    GL::deleteProgram(3);
    GL::useProgram(3);
    EXPECT_EQ(glCalls().count("useProgram"), 2);
}

// Type 1 from either setting selects the separate call; 2 and 3 are reported but use the plain
// one. The factors 770,771,0,771 leave source alpha out of the sum: with source alpha 0.25 and
// destination alpha 0.8, the stored alpha is 0.75 x 0.8 = 0.6.
TEST_F(GLStateCacheTest, SeparateBlendKeepsDestinationAlphaOnlyForTypeOne) {
    struct Case {
        std::uint8_t configured, global;
        bool separate;
        std::uint8_t reported;
    };
    for (const Case& c : {Case{0, 0, false, 0}, Case{1, 0, true, 1}, Case{0, 1, true, 1}, Case{0, 2, false, 2},
                          Case{3, 0, false, 3}}) {
        // Every case asks for the same factors, so without this the cache could swallow the call
        // from the second case on. The record is cleared only after both setters because changing
        // a setting can itself reissue the blend function.
        GL::invalidateStateCache();
        GL::setConfigBlendFuncSeparateType(c.configured);
        GL::setGlobalBlendFuncSeparateType(c.global);
        glCalls().clear();
        GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const std::string expected = c.separate ? "blendFuncSeparate(770,771,0,771)" : "blendFunc(770,771)";
        EXPECT_EQ(glCalls().calls, (std::vector<std::string>{expected}))
            << "configured " << int(c.configured) << " global " << int(c.global);
        EXPECT_EQ(GL::getBlendFuncSeparateType(), c.reported);
        EXPECT_EQ(GL::isKeepDestinationAlpha(), c.separate);
    }
}

TEST_F(GLStateCacheTest, ChangingASeparateSettingReissuesTheCachedBlendFunction) {
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glCalls().clear();
    // The first call changes the flag and sends the cached factors again, GL_ONE (1) and
    // GL_ONE_MINUS_SRC_ALPHA (771). The second changes nothing and sends nothing.
    GL::setBlendEquationFlag(1);
    GL::setBlendEquationFlag(1);
    EXPECT_EQ(glCalls().calls, (std::vector<std::string>{"blendFunc(1,771)"}));
}

TEST_F(GLStateCacheTest, StencilSelectionReachesTheHandlerOnlyOnChange) {
    // Static, so that the handler can reach it without a capture. It is set to 0 separately
    // because a static keeps its value if the test runs again in the same process.
    static int calls;
    calls = 0;
    GL::setStencilBufferTestHandler([](std::uint8_t) { ++calls; });
    GL::bindStencilBufferTest(254);
    GL::bindStencilBufferTest(254);
    // 254, 254 again and 0 make two changes, hence two handler calls.
    GL::bindStencilBufferTest(0);
    GL::setStencilBufferTestHandler(nullptr);
    EXPECT_EQ(calls, 2);
}

TEST_F(GLStateCacheTest, ApplyingTheStateGLHoldsCostsNoCall) {
    StateBlock::applyGLState(StateBlock::kBlend | StateBlock::kDepthTest, GL_ONE, GL_ZERO, GL_BACK, GL_LESS);
    // What the first apply sends depends on the state before it, so its calls are dropped; it only
    // brings GL to a known state.
    glCalls().clear();
    StateBlock::applyGLState(StateBlock::kBlend | StateBlock::kDepthTest, GL_ONE, GL_ZERO, GL_BACK, GL_LESS);
    EXPECT_TRUE(glCalls().calls.empty());
    StateBlock::applyGLState(StateBlock::kDepthTest | StateBlock::kDepthWrite, GL_ONE, GL_ZERO, GL_FRONT, GL_LEQUAL);
    // Blend is gone from the bits, depth write is new, and the cull side and depth function
    // differ. Depth test and the blend factors stay as they were and send nothing. The cull side
    // goes out although kCullFace is not among the bits.
    EXPECT_EQ(glCalls().calls, (std::vector<std::string>{"disable(3042)", "depthMask(1)", "cullFace(1028)",
                                                         "depthFunc(515)"}));
}

TEST_F(GLStateCacheTest, StateBlockSettersMarkDirtyOnlyOnChange) {
    StateBlock block;
    block.dirty = false;
    // The value equals the default and the second argument asks not to record it as explicit, so
    // neither the dirty flag nor the explicit bits move.
    block.setDepthTest(true, false);
    EXPECT_FALSE(block.dirty);
    EXPECT_EQ(block.explicitBits, 0u);
    block.setDepthFunction(GL_LESS);
    EXPECT_TRUE(block.dirty);
    block.setCullFace(true);
    // Blend and depth test are on in a new block; only face culling was switched on here. The
    // depth function is a value and not a switch, so it shows in the explicit bits alone.
    EXPECT_EQ(block.enabledBits, StateBlock::kBlend | StateBlock::kDepthTest | StateBlock::kCullFace);
    EXPECT_EQ(block.explicitBits, StateBlock::kDepthFunc | StateBlock::kCullFace);
}

TEST_F(GLStateCacheTest, TheNearestExplicitSettingInTheParentChainWins) {
    RenderState technique;
    RenderState pass;
    pass.setParent(&technique);
    technique.getStateBlock()->setDepthTest(true);
    technique.getStateBlock()->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
    pass.getStateBlock()->setDepthTest(false);
    pass.bind();
    // The pass's own false beats the technique's true. The blend function, which the pass never
    // set, comes from the technique, and the merged result is written into the pass's block.
    EXPECT_FALSE(pass.getStateBlock()->depthTest);
    EXPECT_EQ(pass.getStateBlock()->blendFunc, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_FALSE(StateBlock::_glState->depthTest);
    // A chain whose blocks are all clean is applied as it stands, without merging.
    technique.getStateBlock()->dirty = false;
    // Written to the field directly, past the setter, so the block stays clean. The next bind()
    // must therefore not pick this value up.
    technique.getStateBlock()->blendFunc = {GL_ONE, GL_ONE};
    pass.bind();
    EXPECT_EQ(pass.getStateBlock()->blendFunc, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
}

TEST_F(GLStateCacheTest, RestoreDefaultStateSetsOnlyWhatDiffers) {
    StateBlock::_defaultState->setBlend(false, false);
    StateBlock::restoreDefaultState();
    // Blend is the one setting in which the default now differs from what GL holds, so a single
    // call goes out.
    EXPECT_EQ(glCalls().calls, (std::vector<std::string>{"disable(3042)"}));
    EXPECT_FALSE(StateBlock::_glState->blend);
}

}  // namespace
}  // namespace engine
