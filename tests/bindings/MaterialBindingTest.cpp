// CMaterialObj2D through scripts: render state, effects with their defaults, chains and clones.
#include "ResourceBindingHost.h"

namespace engine::testing {
namespace {

using MaterialBinding = ResourceBindingTest;

TEST_F(MaterialBinding, RenderStateAndEffectsReadBack) {
    run("m = CMaterialObj2D()");
    // These first reads come before any setter, so they pin down the state of a new material.
    EXPECT_EQ(evalText("m.GetBlendFunc()"), "(770, 771)");
    EXPECT_EQ(evalText("(m.IsDepthTestEnabled(), m.IsForceDepthWrite(), m.IsCullFaceEnabled(), m.GetCullFaceMode())"),
              "(1, 0, 0, 2)");
    EXPECT_EQ(evalText("(m.GetLight(), m.IsGrey(), m.GetHSL(), m.GetBlur(), m.GetRepeat())"),
              "(0, 0, (0, 0, 0, 0), (0, 4.0, 3.0), (0, 0))");
    // SetBlendEquation(260) reads back as 260 - 256 = 4 below, while the other values read back
    // there return as given. The texture filter is set but not read back.
    run("m.SetBlendFunc(1, 0); m.SetBlendEquation(260); m.SetTransparent(1); m.SetForce3DQueue(1);"
        "m.SetStencilBufferFlag(1); m.SetDepthTestEnabled(0); m.SetForceDepthWrite(1);"
        "m.SetBlendFuncOmitPremultipliedAlpha(1); m.SetForceTextureFilter(1, 1)");
    EXPECT_EQ(evalText("(m.GetBlendFunc(), m.GetBlendEquation(), m.IsTransparent(), m.IsForce3DQueue(),"
                       " m.GetStencilBufferFlag(), m.IsDepthTestEnabled(), m.IsForceDepthWrite(),"
                       " m.IsBlendFuncOmitPremultipliedAlpha())"),
              "((1, 0), 4, 1, 1, 1, 0, 1, 1)");
    // The getters do not simply echo these arguments. SetLight(0) makes GetLight answer 1, the 2.5
    // for blur comes back as 2.0, and the parts left out stay at their defaults, such as the 0
    // before saturation and the 3.0 after the blur value.
    run("m.SetLight(0); m.SetGrey(1); m.SetHSL(1, saturation=40, bright=-5); m.SetBlur(1, 2.5); m.SetRepeat(1, type=2)");
    EXPECT_EQ(evalText("(m.GetLight(), m.IsGrey(), m.GetHSL(), m.GetBlur(), m.GetRepeat())"),
              "(1, 1, (1, 0, 40, -5), (1, 2.0, 3.0), (1, 2))");
    // An argument of 8 makes GetLight answer 0, the same answer as on a new material.
    run("m.SetLight(8)");
    EXPECT_EQ(evalLong("m.GetLight()"), 0);
    // ClearMode brings grey, HSL, blur and repeat back to the values read at the start of the
    // test; light was already 0 from the call above.
    run("m.ClearMode()");
    EXPECT_EQ(evalText("(m.GetLight(), m.IsGrey(), m.GetHSL(), m.GetBlur(), m.GetRepeat())"),
              "(0, 0, (0, 0, 0, 0), (0, 4.0, 3.0), (0, 0))");
    EXPECT_EQ(raised("m.SetLight(1.5)"), "TypeError");
}

TEST_F(MaterialBinding, ChainsClonesAndSimplePalettes) {
    run("a = CMaterialObj2D(); b = CMaterialObj2D(); a.SetNextMaterialObj(b)");
    EXPECT_EQ(evalLong("a.GetNextMaterialObj() is b"), 1);
    EXPECT_EQ(evalLong("b.GetNextMaterialObj() is None"), 1);
    // The clone carries over the grey flag and the blend function but not the link to b, and it
    // does not compare equal to a.
    run("a.SetGrey(1); a.SetBlendFunc(1, 1); c = a.Clone()");
    EXPECT_EQ(evalText("(c.IsGrey(), c.GetBlendFunc(), c.GetNextMaterialObj(), c == a)"), "(1, (1, 1), None, False)");
    // Here None does unlink the next material, unlike on CMaterialObj, where the material set by
    // the script stays in place.
    run("a.SetNextMaterialObj(None)");
    EXPECT_EQ(evalLong("a.GetNextMaterialObj() is None"), 1);
    EXPECT_EQ(raised("a.SetNextMaterialObj(3)"), "TypeError");

    EXPECT_EQ(evalLong("a.SetSimplePal(1, [255, 0, 0, 0, 255, 0, 0, 0, 255])"), 1);
    // With 0 as the first argument no colour list is needed, so None is accepted.
    EXPECT_EQ(evalLong("a.SetSimplePal(0, None)"), 1);
    // The next three refusals differ in kind: too few items, a string even though it is a
    // sequence, and a list of the right length whose last value is 300. The first two also log
    // what was found.
    EXPECT_EQ(raised("a.SetSimplePal(1, (1, 2))"), "TypeError");
    EXPECT_EQ(logCount("MaterialObj2D::SetSimplePal_PyTuple_Check: found 2 of 9 integers"), 1);
    EXPECT_EQ(raised("a.SetSimplePal(1, 'red')"), "TypeError");
    EXPECT_EQ(logCount("MaterialObj2D::SetSimplePal_PyTuple_Check: found a str, expected a tuple or list of 9 integers"), 1);
    EXPECT_EQ(raised("a.SetSimplePal(1, (1, 2, 3, 4, 5, 6, 7, 8, 300))"), "TypeError");

    // The first argument may be a tuple, a list or a single integer. Four entries and a bare 5
    // answer 0, while the one-entry list answers 1.
    EXPECT_EQ(evalText("(a.SetPalProject((1, 2, 3, 4), 'hero'), a.SetPalProject(5, 'hero'), a.SetPalProject([1], 'hero'))"),
              "(0, 0, 1)");  // "B" results are ints
    EXPECT_EQ(raised("a.SetPalProject(('x',), 'hero')"), "TypeError");

    run("a.SetCustomShaderCode('nothing')");
    EXPECT_EQ(logCount("do not exist shaderCode cache key:nothing"), 1);
    run("a.SetCustomShader(None); a.TransferShaderStateUniforms(None)");
}

}  // namespace
}  // namespace engine::testing
