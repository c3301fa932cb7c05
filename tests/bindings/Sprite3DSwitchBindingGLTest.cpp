// CSprite3D's per-mesh switches, shadows, light masks and mesh values through scripts: their
// formats, keywords and defaults, the cull codes, the outline's colour bytes, None as no object.
#include "Sprite3DBindingSupport.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/GLHeaders.h"
#include "spritex/GlobalEffectManager.h"

namespace engine::testing {
namespace {

// Two meshes of one sprite, so that a call aimed at the arm can be checked against a body that
// must stay as it was.
class Sprite3DSwitchBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        // Both parts index the same quad; what tells the meshes apart is the node that uses them:
        // body takes part 'a' and arm takes part 'b'.
        run("path = quad_model(os.path.join(folder, 'switches.c3t'), [node('body', ['a']), node('arm', ['b'])], "
            "parts=('a', 'b'))\ns = CSprite3D(path)");
        hero_ = sprite("s");
        ASSERT_NE(hero_, nullptr);
        std::vector<Mesh*> meshes;
        // The empty name asks for every mesh. The tests rely on the order, body then arm, so the
        // name of the second is checked before they run.
        Sprite3D::getMeshArrayByName(hero_, "", meshes, false);
        ASSERT_EQ(meshes.size(), 2u);
        body_ = meshes[0], arm_ = meshes[1];
        ASSERT_EQ(arm_->getName(), "arm");
        // Answers the name of the exception's type, or None if nothing was raised. Callers pass a
        // lambda so that the call happens inside the try and not while the argument is evaluated.
        run("def raised(call):\n    try:\n        call()\n    except Exception as e:\n        return type(e).__name__");
    }
    // A mesh may have no material object; default parameters stand in for it, so the tests can
    // compare values without a null check. The result is a snapshot and has to be taken again
    // after a script changes the mesh.
    static MaterialParamData params(const Mesh* mesh) {
        return mesh->getMaterialObj() ? mesh->getMaterialObj()->getParams() : MaterialParamData{};
    }

    Sprite3D* hero_ = nullptr;
    Mesh* body_ = nullptr;
    Mesh* arm_ = nullptr;
};

// Each switch is first aimed at the arm by keyword and the body is compared with its starting
// values; then calls without a name must reach both.
TEST_F(Sprite3DSwitchBinding, MaterialSwitchesTakeTheirKeywordsAndAnOmittedNameMeansEveryMesh) {
    EXPECT_EQ(evalText("(s.EnableFog(True, meshName='arm'), s.SetCullFaceEnabled(False, meshName='arm'), "
                       "s.SetDepthTestEnabled(False, forceDepthWrite=True, meshName='arm'), "
                       "s.EnablePriorDraw(True, meshName='arm'), s.SetBlendFunc(1, 1, meshName='arm'), "
                       "s.EnableAlphaTest(True, meshName='arm'))"),
              "(None, None, None, None, None, None)");
    const MaterialParamData arm = params(arm_), body = params(body_);
    // Read in pairs with the calls above: culling and depth testing were turned off, hence the two
    // zeros, while forced depth writing was asked for along with the depth switch.
    EXPECT_EQ((std::vector<int>{arm.fog, arm.cullFaceEnabled, arm.depthTest, arm.forceDepthWrite, arm.priorDrawOrder,
                                int(arm.blendSrc), int(arm.blendDst), arm.alphaTest}),
              (std::vector<int>{1, 0, 0, 1, 1, GL_ONE, GL_ONE, 1}));
    // The untouched body shows the starting state: culling and depth testing on, the other four
    // off.
    EXPECT_EQ((std::vector<int>{body.fog, body.cullFaceEnabled, body.depthTest, body.forceDepthWrite,
                                body.priorDrawOrder, body.alphaTest}),
              (std::vector<int>{0, 1, 1, 0, 0, 0}));
    run("s.SetDepthTestEnabled(False)\ns.EnableDrawLine(True)\ns.SetMeshVisible(False)");
    EXPECT_EQ((std::vector<int>{params(body_).depthTest, params(body_).forceDepthWrite, body_->isDrawLine(),
                                body_->isVisible(), arm_->isDrawLine()}),
              (std::vector<int>{0, 0, 1, 0, 1}))
        << "forceDepthWrite defaults to 0; the empty name reaches both meshes";
}

TEST_F(Sprite3DSwitchBinding, CullCodesOneAndTwoPickFrontAndBothAndAnyOtherTheBack) {
    const std::pair<int, int> codes[] = {{1, GL_FRONT}, {2, GL_FRONT_AND_BACK}, {0, GL_BACK}, {5, GL_BACK}};
    for (const auto& [code, face] : codes) {
        // Both meshes are set to front first, so codes 0 and 5 must really move the arm to
        // GL_BACK; a call that ignored an unknown code would leave GL_FRONT and fail.
        run("s.SetCullFaceMode(1)\ns.SetCullFaceMode(" + std::to_string(code) + ", meshName='arm')");
        EXPECT_EQ(int(params(arm_).cullFaceMode), face) << code;
    }
}

TEST_F(Sprite3DSwitchBinding, TheOutlineTakesItsAlphaAndTypeByKeywordAndAnswersNone) {
    EXPECT_EQ(evalText("s.SetOutlineEffect(True, 2.5, 255, 128, 0, 1, meshName='arm', outlineAlpha=64, type=1)"),
              "None");
    ASSERT_NE(arm_->getMaterialObj(), nullptr);
    // The outline is not the mesh's own material but a further one linked behind it, so it is
    // found through getNext() and recognised by its type.
    const auto* outline = dynamic_cast<const MaterialObjOutline*>(arm_->getMaterialObj()->getNext());
    ASSERT_NE(outline, nullptr);
    // Red, green and blue come from the positional 255, 128, 0 and the last byte from
    // outlineAlpha=64.
    EXPECT_EQ(outline->outlineColor, (Rgba8{255, 128, 0, 64}));
    EXPECT_EQ((std::pair<float, int>{outline->outlineWidth, outline->outlineType}), (std::pair<float, int>{2.5f, 1}));
    // Either form means the body has no outline: no material at all, or a material with nothing
    // linked behind it.
    EXPECT_TRUE(body_->getMaterialObj() == nullptr || body_->getMaterialObj()->getNext() == nullptr);
}

TEST_F(Sprite3DSwitchBinding, AMaterialIsSharedByNameAndNoneStandsForNoObject) {
    run("from C_object import CMaterialObj\nm = CMaterialObj()\ns.SetMeshMaterialObj(m, meshName='arm')");
    MaterialObj* material = arm_->getMaterialObj();
    ASSERT_NE(material, nullptr);
    // Pointers are compared, not values: the mesh must hold the very object the script made, so a
    // copy would fail.
    EXPECT_EQ(material, dynamic_cast<MaterialObj*>(Python::liveRef(eval("m").get())));
    EXPECT_NE(body_->getMaterialObj(), material);
    run("s.SetMeshMaterialObj(None, meshName='arm')");
    EXPECT_EQ(arm_->getMaterialObj(), nullptr);

    // The arm has no material when these calls start, so the non-null check below shows that
    // switching effects on gives it one again. A texture of None is accepted and leaves the normal
    // texture null.
    run("s.EnableNormalTex(True, meshName='arm', texture=None)\ns.EnableSpecular(True, 2.0, meshName='arm')\n"
        "s.EnableEnvTex(True, 'arm', None, None)\ns.RemoveEffect('body')");
    ASSERT_NE(arm_->getMaterialObj(), nullptr);
    EXPECT_EQ(arm_->getMaterialObj()->getNormalTexture(), nullptr);
    EXPECT_EQ(body_->getMaterialObj(), nullptr);
}

TEST_F(Sprite3DSwitchBinding, ADeadSpriteWarnsAndAnswersNone) {
    // The file does not exist, so the script gets a wrapper without a working engine sprite. Its
    // methods must answer None and not raise.
    run("s2 = CSprite3D(os.path.join(folder, 'none.c3t'))");
    EXPECT_EQ(evalText("(s2.EnableFog(True), s2.SetCullFaceMode(1), s2.EnableBloom(True, ''), s2.GetLightMask())"),
              "(None, None, None, None)");
}

TEST_F(Sprite3DSwitchBinding, GetParamAnswersAFloatAnIntATextOrNone) {
    // An unknown parameter and an unknown mesh both give None, while a texture name that is not
    // set gives an empty text, so a script can tell the two apart.
    EXPECT_EQ(evalText("(type(s.GetParam('specularPower')).__name__, type(s.GetParam('specularIntensity', meshName='arm')).__name__, "
                       "s.GetParam('transparent'), s.GetParam('normalTexName'), s.GetParam('specularTexName', 'arm'), "
                       "s.GetParam('other'), s.GetParam('specularPower', meshName='nope'))"),
              "('float', 'float', 0, '', '', None, None)");
    // Set from C++ and read back by the script, once with the mesh name as keyword and once by
    // position. 2.5 has an exact binary form, so comparing its text is reliable.
    arm_->setSpecularValues(2.5f, 16);
    EXPECT_EQ(evalText("(s.GetParam('specularIntensity', meshName='arm'), s.GetParam('specularPower', 'arm'))"),
              "(2.5, 16.0)");
}

TEST_F(Sprite3DSwitchBinding, SetLightMaskTakesAnExcludeListOfMeshNames) {
    // The second call gives no list: it replaces mask 5 with 6 but does not bring the arm back
    // under the lights.
    run("s.SetLightMask(5, excludeList=['arm'])\ns.SetLightMask(6)");
    EXPECT_EQ(evalText("s.GetLightMask()"), "6");
    EXPECT_EQ((std::pair<bool, bool>{body_->isNoLighting(), arm_->isNoLighting()}), (std::pair<bool, bool>{false, true}))
        << "an exclusion stays once given";
    EXPECT_EQ(evalText("raised(lambda: s.SetLightMask(1, excludeList=[3]))"), "TypeError") << "a name must be a text";
    // Still 6: the bad list stopped the call before its mask of 1 was stored.
    EXPECT_EQ(evalText("s.GetLightMask()"), "6");
}

TEST_F(Sprite3DSwitchBinding, ShaderStatesOfANamedMeshAndNoneWithoutIt) {
    EXPECT_EQ(evalText("(type(s.GetShaderStateByMeshName('arm')).__name__, s.GetShaderStateByMeshName('nope'))"),
              "('CShaderState', None)");
}

// Adds the global effects to the two-mesh sprite, since casting is recorded in their manager as
// well as on the sprite.
class Sprite3DShadowBinding : public Sprite3DSwitchBinding {
protected:
    void SetUp() override {
        Sprite3DSwitchBinding::SetUp();
        installGlobalEffects();
        manager_ = GlobalEffectManager::getInstance();
    }
    void TearDown() override {
        // The manager can still list this test's sprites as casters, so it is reset before the
        // base fixture takes them down.
        manager_->reset();
        Sprite3DSwitchBinding::TearDown();
    }
    GlobalEffectManager* manager_ = nullptr;
};

TEST_F(Sprite3DShadowBinding, CastingTakesTheGroundKeywordsAndReceivingNeedsAllThreeArguments) {
    run("s.SetCastShadow(True)");
    EXPECT_EQ(evalText("s.IsCastShadow()"), "1");
    EXPECT_EQ(manager_->getCasters().size(), 3u) << "the sprite and its two child sprites";
    // Casting also shows in the sprite's camera mask, where the caster bit must be set.
    EXPECT_NE(hero_->getCameraMask() & Sprite3D::kShadowCasterCameraBit, 0);
    // With shadow type 2, casting links a ground-shadow material behind the mesh's own. Height 6
    // is set before the next call, which leaves groundHeight out and so has to pick it up.
    manager_->setShadowType(2);
    manager_->setShadowGroundHeight(6);
    run("s.SetCastShadow(True, offsetX=-3, offsetZ=4)");
    const auto* ground = dynamic_cast<const MaterialObjGroundShadow*>(arm_->getMaterialObj()->getNext());
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ((std::vector<float>{ground->groundHeight, float(ground->offsetX), float(ground->offsetZ)}),
              (std::vector<float>{6, -3, 4}))
        << "the omitted height is the manager's";
    run("s.SetCastShadow(False)\ns.SetCastShadow(True, groundHeight=1.5)");
    // Looked up again because turning casting off and on may have replaced the linked material,
    // and the earlier pointer could be stale. The script's own 1.5 now wins over the manager's 6.
    ground = dynamic_cast<const MaterialObjGroundShadow*>(arm_->getMaterialObj()->getNext());
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->groundHeight, 1.5f);
    // A signed 16-bit value ends at 32767, so 40000 must be refused and not wrapped round to a
    // negative offset.
    EXPECT_EQ(evalText("raised(lambda: s.SetCastShadow(True, offsetX=40000))"), "OverflowError") << "16-bit offsets";

    EXPECT_EQ(evalText("raised(lambda: s.SetReceiveShadow(True, 'arm'))"), "TypeError");
    run("s.SetReceiveShadow(True, 'arm', 1)");
    EXPECT_EQ(evalText("s.IsReceiveShadow()"), "1");
    // Receiving was turned on for the arm alone; turning it off with the empty name makes the
    // whole sprite answer 0.
    run("s.SetReceiveShadow(False, '', 0)");
    EXPECT_EQ(evalText("s.IsReceiveShadow()"), "0");
}

}  // namespace
}  // namespace engine::testing
