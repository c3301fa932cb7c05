// CMaterialObj through scripts, as start-up places it in C_object: every parameter set and
// render-state pair read back, the outline and chain rules, refused arguments, dead wrappers.
#include "ResourceBindingHost.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

// The fixture's SetUp runs before each test, so m, t and u are new objects each time. Several
// tests depend on this, because they read values that m was never given and expect the defaults.
class Material3DBinding : public ResourceBindingTest {
protected:
    void SetUp() override {
        ResourceBindingTest::SetUp();
        // PyImport_ImportModule returns a new reference, or null on failure, and steal takes it
        // over without another increment. The assertion below ends SetUp on null, before the
        // module pointer is used.
        Python::PyRef objectModule = Python::PyRef::steal(PyImport_ImportModule("C_object"));
        ASSERT_TRUE(objectModule);
        // The types have to be in the module before the star import below, which copies the names
        // that exist at that moment. In the other order CMaterialObj and CTexture2D would be
        // undefined in the script.
        Python::addExtendObjectTypes(objectModule.get());
        run("from C_object import *\nm = CMaterialObj()\nt = CTexture2D()\nu = CTexture2D()");
    }
};

TEST_F(Material3DBinding, ParameterSetsRoundTrip) {
    EXPECT_EQ(evalText("m.GetAlbedoParams()"), "(1, None, 255, 255, 255, 255)");
    EXPECT_EQ(evalText("(m.GetDiffuseMode(), m.GetSpecularMode())"), "(0, 0)");
    run("m.SetAlbedoParams(0, t, 1, 2, 3, 4)");
    // The texture is compared with "is" inside the script, so the getter must hand back the same
    // wrapper that was passed in. It also keeps an object address out of the expected text.
    EXPECT_EQ(evalText("(m.GetAlbedoParams()[1] is t, m.GetAlbedoParams()[0], m.GetAlbedoParams()[2:])"),
              "(True, 0, (1, 2, 3, 4))");
    // A call without arguments puts back the defaults, texture included, so the result matches the
    // one read from the new material above.
    run("m.SetAlbedoParams()");
    EXPECT_EQ(evalText("m.GetAlbedoParams()"), "(1, None, 255, 255, 255, 255)");

    // One row holds the statements to run, the expression that reads the state back, and the text
    // that expression must give.
    struct Pair {
        const char* set;
        const char* get;
        const char* expected;
    };
    // The rows run in order on the same m, so a row may start from what an earlier one left:
    // SetNormalTexture(None) follows a row that stored 0.5 and 0, and shows that omitted arguments
    // return to 1.0 and 1. Some setters do not store the number as given: EnablePriorDraw(300)
    // reads back as 300 - 256 = 44, while 5 for the alpha test and 9 for the stencil flag both
    // read back as 1.
    const Pair pairs[] = {
        {"m.SetDiffuseMode(3); m.SetSpecularMode(2)", "(m.GetDiffuseMode(), m.GetSpecularMode())", "(3, 2)"},
        {"m.SetMetallicParams(0.25, specular=0.75, texture=t, channelG=255, channelR=0)",
         "(m.GetMetallicParams()[2] is t,) + m.GetMetallicParams()[:2] + m.GetMetallicParams()[3:]",
         "(True, 0.25, 0.75, 0, 255, 0, 0)"},
        {"m.SetRoughnessParams(0.5, u, 0, 0, 255, 0)", "(m.GetRoughnessParams()[1] is u, m.GetRoughnessParams()[0], m.GetRoughnessParams()[2:])",
         "(True, 0.5, (0, 0, 255, 0))"},
        {"m.SetEnvDualParaboloidMap(t, bgEnergy=0.5)", "(m.GetEnvDualParaboloidMapParams()[0] is t, m.GetEnvDualParaboloidMapParams()[1])",
         "(True, 0.5)"},
        {"m.EnableEnvAffectAmbient(1, envContributeValue=0.25)", "m.GetEnvAffectAmbient()", "(1, 0.25)"},
        {"m.SetNormalTexture(u, 0.5, 0)", "(m.GetNormalTextureParams()[0] is u, m.GetNormalTextureParams()[1:])",
         "(True, (0.5, 0))"},
        {"m.SetNormalTexture(None)", "m.GetNormalTextureParams()", "(None, 1.0, 1)"},
        {"m.SetSecUVTexture(t, lightAmount=0.25)", "(m.GetSecUVTextureParams()[0] is t, m.GetSecUVTextureParams()[1])",
         "(True, 0.25)"},
        {"m.EnableAlphaTest(5)", "m.IsEnabledAlphaTest()", "1"},
        {"m.EnableFog(1)", "m.IsEnabledFog()", "1"},
        {"m.SetDepthTestEnabled(0)", "m.IsDepthTestEnabled()", "0"},
        {"m.SetForceDepthWrite(1)", "m.IsForceDepthWrite()", "1"},
        {"m.SetCullFaceEnabled(0)", "m.IsCullFaceEnabled()", "0"},
        {"m.SetBlendFuncOmitPremultipliedAlpha(1)", "m.IsBlendFuncOmitPremultipliedAlpha()", "1"},
        {"m.SetBlendFunc(1, 0)", "m.GetBlendFunc()", "(1, 0)"},
        {"m.SetForce2DQueue(1)", "m.IsForce2DQueue()", "1"},
        {"m.EnablePriorDraw(300)", "m.GetPriorDrawOrder()", "44"},
        {"m.SetStencilBufferFlag(9)", "m.GetStencilBufferFlag()", "1"},
        {"m.SetCullFaceMode(1)", "m.GetCullFaceMode()", "1"},
        {"m.SetCullFaceMode(2)", "m.GetCullFaceMode()", "2"},
        {"m.SetCullFaceMode(0)", "m.GetCullFaceMode()", "0"},
        {"m.SetCullFaceMode(7)", "m.GetCullFaceMode()", "0"},
        {"m.EnableTransparentSetting(1); m.SetTransparent(1)", "(m.IsEnabledTransparentSetting(), m.IsTransparent())", "(1, 1)"},
    };
    for (const Pair& pair : pairs) {
        run(pair.set);
        // The setter text is added to the failure message because the loop gives the same source
        // position for each row.
        EXPECT_EQ(evalText(pair.get), pair.expected) << pair.set;
    }
}

TEST_F(Material3DBinding, RefusalsAndMessages) {
    // The transparent setting has not been enabled on this m, so the call is logged and the flag
    // stays 0. The last row of the table in the test above enables the setting first, and there
    // the same call takes effect.
    run("m.SetTransparent(1)");
    EXPECT_EQ(logCount("Can not SetTransparent to this Material because is Not Enabled TransparentSetting!"), 1);
    EXPECT_EQ(evalLong("m.IsTransparent()"), 0);

    // A missing map is logged with the script's stack and clears the map.
    run("m.SetEnvDualParaboloidMap(t)\ndef clear_map():\n    m.SetEnvDualParaboloidMap(None, 0.5)\nclear_map()");
    EXPECT_EQ(logCount("ERORR:You set a null tex in MaterialObj::setEnvDualParaboloidMap. Should fix it!"), 1);
    // The map is cleared from inside a function so that the logged traceback has a frame name to
    // look for. The count for clear_map below shows that the stack belongs to the calling script.
    EXPECT_EQ(logCount(" py stack:\n: Recent Traceback:"), 1);
    EXPECT_EQ(logCount("in clear_map"), 1);
    // The map is gone but the 0.5 passed with it is stored, so a missing map does not cancel the
    // rest of the call.
    EXPECT_EQ(evalText("m.GetEnvDualParaboloidMapParams()"), "(None, 0.5)");

    // Unknown shader keys are reported in the log. The script carries on, as the later calls on
    // the same line show by logging their own key.
    run("m.SetSecUVTexture(None, 1.0, 'nothing'); m.SetCustomShaderCode('absent'); m.SetCustomShaderCode('')");
    EXPECT_EQ(logCount("ERROR: MaterialObj::setSecUVTexture do not exist shaderCode cache key:nothing"), 1);
    EXPECT_EQ(logCount("do not exist shaderCode cache key:absent"), 1);
    run("m.TransferShaderStateUniforms(None); m.TransferShaderStateUniforms(t)");

    // Refused arguments name the method and change nothing.
    struct Refusal {
        const char* call;
        const char* method;
        // An expression for the state the refused call would have changed, with its expected text
        // in the next field. Those texts are the values of a new material, so nothing earlier in
        // this test may set them.
        const char* unchanged;
        const char* value;
    };
    // The rows cover a float where an integer is due, a material where a texture is due, and a
    // CMaterialObj2D where a texture or a CMaterialObj is due. In the outline row the 0.5 is legal
    // and the final 1.5 is what gets refused.
    const Refusal refusals[] = {
        {"m.SetDiffuseMode(1.5)", "SetDiffuseMode", "m.GetDiffuseMode()", "0"},
        {"m.EnableFog(0.5)", "EnableFog", "m.IsEnabledFog()", "0"},
        {"m.SetAlbedoParams(1, m)", "SetAlbedoParams", "m.GetAlbedoParams()[1]", "None"},
        {"m.SetNormalTexture(CMaterialObj2D())", "SetNormalTexture", "m.GetNormalTextureParams()[0]", "None"},
        {"m.SetNextMaterialObj(CMaterialObj2D())", "SetNextMaterialObj", "m.GetNextMaterialObj()", "None"},
        {"m.SetOutlineEffect(1, 0.5, 0, 0, 0, 1.5)", "SetOutlineEffect", "m.GetNextMaterialObj()", "None"},
    };
    for (const Refusal& r : refusals) {
        // If the call raises nothing, _m becomes 'nothing', so a message left by the previous row
        // cannot satisfy the check. Exceptions other than TypeError are not caught by this script.
        run(std::string("try:\n    ") + r.call + "\n    _m = 'nothing'\nexcept TypeError as e:\n    _m = str(e)");
        // rfind with position 0 can match only at the start of the text, so this is a starts-with
        // test: the message must open with the method name and a colon.
        EXPECT_EQ(evalText("_m").rfind(std::string(r.method) + ":", 0), 0u) << r.call << " gave " << evalText("_m");
        EXPECT_EQ(evalText(r.unchanged), r.value) << r.call;
    }
}

TEST_F(Material3DBinding, OutlinesChainsAndClones) {
    // An outline with type=1 shows up in the stencil flag as 254 and adds nothing that
    // GetNextMaterialObj returns. Switching the outline off, as below, takes the flag back to 0.
    run("m.SetOutlineEffect(1, 0.5, 10, 20, 30, 1, type=1)");
    EXPECT_EQ(evalText("(m.GetStencilBufferFlag(), m.GetNextMaterialObj())"), "(254, None)");
    run("m.SetOutlineEffect(0, 0.5, 10, 20, 30, 1)");
    EXPECT_EQ(evalLong("m.GetStencilBufferFlag()"), 0);

    run("m.SetOutlineEffect(1, 0.5, 10, 20, 30, 1, outlineAlpha=200)\nb = CMaterialObj()\nm.SetNextMaterialObj(b)");
    // With an outline switched on, the getter still answers with the material the script set, and
    // that material has nothing after it.
    EXPECT_EQ(evalText("(m.GetNextMaterialObj() is b, b.GetNextMaterialObj())"), "(True, None)");
    run("c = m.Clone()");
    // The clone takes neither the chain nor the stencil flag: m has b behind it, yet the clone's
    // next is None. The comparison with m is False because the clone is a separate object.
    EXPECT_EQ(evalText("(type(c).__name__, c == m, c.GetNextMaterialObj(), c.GetStencilBufferFlag())"),
              "('CMaterialObj', False, None, 0)");
    // None goes behind the script-set material: it stays, what followed it goes.
    run("b.SetNextMaterialObj(CMaterialObj())\nm.SetNextMaterialObj(None)");
    // Passing None does not unlink b from m. It removes what was set behind b, so code that
    // expects GetNextMaterialObj to answer None after this call would be wrong.
    EXPECT_EQ(evalText("(m.GetNextMaterialObj() is b, b.GetNextMaterialObj())"), "(True, None)");
    // New wrappers take the asking wrapper's type.
    run("class Mine(CMaterialObj):\n    pass\nmine = Mine()\nmine.SetNextMaterialObj(CMaterialObj())");
    // The CMaterialObj passed in was a temporary that no script name holds, so the getter has to
    // make a wrapper when asked, and makes it a Mine. In the checks above b is still held by the
    // script and comes back as the same object.
    EXPECT_EQ(evalText("(type(mine.Clone()).__name__, type(mine.GetNextMaterialObj()).__name__)"), "('Mine', 'Mine')");
}

TEST_F(Material3DBinding, ADeadWrapperWarnsAndAnswersNone) {
    Python::PyRef material = eval("m");
    // Detaching the reference from its Python object leaves m as a live Python object whose
    // methods no longer reach a material. The cast relies on m being one of the wrapper types laid
    // out as PyRefObject.
    reinterpret_cast<Python::PyRefObject*>(material.get())->ref->detachPyObject();
    EXPECT_EQ(evalText("(m.GetAlbedoParams(), m.SetDiffuseMode(2))"), "(None, None)");
    char expected[128];
    // The warning contains the wrapper's address, which differs between runs, so the expected text
    // is built here. The reference held in material keeps that address valid until the comparison.
    std::snprintf(expected, sizeof expected, "Warning: MaterialObj SetDiffuseMode failed!( %p is inexistence! )",
                  static_cast<void*>(material.get()));
    EXPECT_EQ(logCount(expected), 1);
}

}  // namespace
}  // namespace engine::testing
