// CSprite3D's per-mesh switches through scripts: their formats, keywords and defaults, the
// cull codes, the outline's colour bytes, None as no object.
#include "Sprite3DBindingSupport.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/GLHeaders.h"

namespace engine::testing {
namespace {

class Sprite3DSwitchBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        run("path = quad_model(os.path.join(folder, 'switches.c3t'), [node('body', ['a']), node('arm', ['b'])], "
            "parts=('a', 'b'))\ns = CSprite3D(path)");
        hero_ = sprite("s");
        ASSERT_NE(hero_, nullptr);
        std::vector<Mesh*> meshes;
        Sprite3D::getMeshArrayByName(hero_, "", meshes, false);
        ASSERT_EQ(meshes.size(), 2u);
        body_ = meshes[0], arm_ = meshes[1];
        ASSERT_EQ(arm_->getName(), "arm");
    }
    static MaterialParamData params(const Mesh* mesh) {
        return mesh->getMaterialObj() ? mesh->getMaterialObj()->getParams() : MaterialParamData{};
    }

    Sprite3D* hero_ = nullptr;
    Mesh* body_ = nullptr;
    Mesh* arm_ = nullptr;
};

TEST_F(Sprite3DSwitchBinding, MaterialSwitchesTakeTheirKeywordsAndAnOmittedNameMeansEveryMesh) {
    EXPECT_EQ(evalText("(s.EnableFog(True, meshName='arm'), s.SetCullFaceEnabled(False, meshName='arm'), "
                       "s.SetDepthTestEnabled(False, forceDepthWrite=True, meshName='arm'), "
                       "s.EnablePriorDraw(True, meshName='arm'), s.SetBlendFunc(1, 1, meshName='arm'), "
                       "s.EnableAlphaTest(True, meshName='arm'))"),
              "(None, None, None, None, None, None)");
    const MaterialParamData arm = params(arm_), body = params(body_);
    EXPECT_EQ((std::vector<int>{arm.fog, arm.cullFaceEnabled, arm.depthTest, arm.forceDepthWrite, arm.priorDrawOrder,
                                int(arm.blendSrc), int(arm.blendDst), arm.alphaTest}),
              (std::vector<int>{1, 0, 0, 1, 1, GL_ONE, GL_ONE, 1}));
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
        run("s.SetCullFaceMode(1)\ns.SetCullFaceMode(" + std::to_string(code) + ", meshName='arm')");
        EXPECT_EQ(int(params(arm_).cullFaceMode), face) << code;
    }
}

TEST_F(Sprite3DSwitchBinding, TheOutlineTakesItsAlphaAndTypeByKeywordAndAnswersNone) {
    EXPECT_EQ(evalText("s.SetOutlineEffect(True, 2.5, 255, 128, 0, 1, meshName='arm', outlineAlpha=64, type=1)"),
              "None");
    ASSERT_NE(arm_->getMaterialObj(), nullptr);
    const auto* outline = dynamic_cast<const MaterialObjOutline*>(arm_->getMaterialObj()->getNext());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->outlineColor, (Rgba8{255, 128, 0, 64}));
    EXPECT_EQ((std::pair<float, int>{outline->outlineWidth, outline->outlineType}), (std::pair<float, int>{2.5f, 1}));
    EXPECT_TRUE(body_->getMaterialObj() == nullptr || body_->getMaterialObj()->getNext() == nullptr);
}

TEST_F(Sprite3DSwitchBinding, AMaterialIsSharedByNameAndNoneStandsForNoObject) {
    run("from C_object import CMaterialObj\nm = CMaterialObj()\ns.SetMeshMaterialObj(m, meshName='arm')");
    MaterialObj* material = arm_->getMaterialObj();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, dynamic_cast<MaterialObj*>(Python::liveRef(eval("m").get())));
    EXPECT_NE(body_->getMaterialObj(), material);
    run("s.SetMeshMaterialObj(None, meshName='arm')");
    EXPECT_EQ(arm_->getMaterialObj(), nullptr);

    run("s.EnableNormalTex(True, meshName='arm', texture=None)\ns.EnableSpecular(True, 2.0, meshName='arm')\n"
        "s.EnableEnvTex(True, 'arm', None, None)\ns.RemoveEffect('body')");
    ASSERT_NE(arm_->getMaterialObj(), nullptr);
    EXPECT_EQ(arm_->getMaterialObj()->getNormalTexture(), nullptr);
    EXPECT_EQ(body_->getMaterialObj(), nullptr);
}

TEST_F(Sprite3DSwitchBinding, ADeadSpriteWarnsAndAnswersNone) {
    run("s2 = CSprite3D(os.path.join(folder, 'none.c3t'))");
    EXPECT_EQ(evalText("(s2.EnableFog(True), s2.SetCullFaceMode(1), s2.EnableBloom(True, ''), s2.GetLightMask())"),
              "(None, None, None, None)");
}

}  // namespace
}  // namespace engine::testing
