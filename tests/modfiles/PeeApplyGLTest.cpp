// Pee materials put on the meshes of 3D sprites: the edge effect in pixels, materials shared
// along the meshes of one name, UV animation speeds, diffuse wraps and the animation textures.
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "modfiles/PeeApply.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/modfiles/SquareSprite.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "utils/TextTokenReader.h"

namespace engine::testing {
namespace {

using mod_fixtures::k;
namespace pee = pee_keys;

// A keyed block of mesh name with the attributes (their count is counted here).
CPeeReader* peeOf(const std::string& name, const std::vector<std::string>& attributes) {
    std::string text = "8 " + name + " " + std::to_string(attributes.size());
    for (const std::string& attribute : attributes) text += attribute;
    auto* reader = new CPeeReader();
    CTextTokenReader tokens(text);
    EXPECT_TRUE(reader->parse(tokens, -1)) << text;
    return reader;
}

class PeeApply : public Sprite3DTest {
protected:
    void TearDown() override {
        for (CPeeReader* reader : pees_) reader->release();
        Sprite3DTest::TearDown();
    }
    CPeeReader& make(const std::string& name, const std::vector<std::string>& attributes) {
        return *pees_.emplace_back(peeOf(name, attributes));
    }
    Sprite3D* square(const std::string& name, const std::vector<float>& normal, Texture2D* texture) {
        return show(keep(squareSprite(name, normal, texture)));
    }
    Vec2 uvSpeedOf(Mesh* mesh) {
        runFrameAndWait();
        Vec2 speed;
        onRenderThread([&] {
            const MeshRenderEffects* effects = mesh->getProxy()->getEffectSettings();
            if (effects && effects->zq) speed = effects->zq->uvSpeed;
        });
        return speed;
    }

    std::vector<CPeeReader*> pees_;
};

// Base colour red, rim colour green, power 2: facing the eye shows the base, turned away the rim,
// and the diffuse texture (blue) shows in neither.
TEST_F(PeeApply, EdgeEffectReplacesTheColourWithBaseAndRim) {
    const std::string edge = k(pee::kEdge) + "255 0 0 255 0 255 0 255 2.0";
    struct Case {
        const char* what;
        std::vector<float> normal;
        float r, g, b;
    } cases[] = {{"facing the eye", {0, 0, 1}, 1, 0, 0}, {"edge on", {1, 0, 0}, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite3D* sprite = square("edge", c.normal, solidTexture(0, 0, 255));
        const CPeeReader& material = make("edge", {edge});
        ASSERT_TRUE(applyPeeInternal(*sprite, material, "edge.pee", false));
        MaterialObj* obj = sprite->getMeshByName("edge")->getMaterialObj();
        ASSERT_NE(obj, nullptr);
        ASSERT_NE(obj->getCustomShaderCode(), nullptr);
        EXPECT_EQ(obj->getCustomShaderCode()->getKey(), "EffCus_EDG");
        EXPECT_EQ(obj->getParams().transparent, 1);
        EXPECT_EQ(obj->getParams().forceDepthWrite, 0);
        EXPECT_TRUE(near(frameAt(), c.r, c.g, c.b));
        sprite->removeFromParent();
    }
}

TEST_F(PeeApply, EdgeEffectNeedsNormals) {
    Sprite3D* sprite = square("flat", {}, solidTexture(0, 0, 255));
    CapturedErrors errors;
    ASSERT_TRUE(applyPeeInternal(*sprite, make("flat", {k(pee::kEdge) + "255 0 0 255 0 255 0 255 2"}), "flat.pee", false));
    EXPECT_EQ(errors.count("pee EDGE_EX mesh not has normal."), 1) << errors.joined();
    MaterialObj* obj = sprite->getMeshByName("flat")->getMaterialObj();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->getCustomShaderCode(), nullptr);
    EXPECT_EQ(obj->getParams().forceDepthWrite, 1) << "the depth-write switch is already applied";
    EXPECT_TRUE(near(frameAt(), 0, 0, 1)) << "drawn with its texture";
}

// Meshes of one name in turn: [none, none] share one new material; [own, none, own] — the first
// own material is set up and lent to the next mesh, the last keeps its own untouched.
TEST_F(PeeApply, OnlyTheFirstMaterialMetIsSetUp) {
    Sprite3D* sprite = load(writeModel("three.c3t", {nodeJsonList({nodeJson("a", {"a", "b", "c"})}), materialJson(""),
                                                     {"a", "b", "c"}}));
    ASSERT_NE(sprite, nullptr);
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(sprite, "a", meshes, false);
    ASSERT_EQ(meshes.size(), 3u);
    for (Mesh* mesh : meshes) mesh->setMaterialObj(nullptr);
    auto* first = keep(new MaterialObj());
    auto* last = keep(new MaterialObj());
    first->release(), last->release();
    meshes[0]->setMaterialObj(first);
    meshes[2]->setMaterialObj(last);
    applyPeeToMeshes(make("a", {}), meshes, false);
    EXPECT_EQ(meshes[0]->getMaterialObj(), first);
    EXPECT_EQ(meshes[1]->getMaterialObj(), first);
    EXPECT_EQ(meshes[2]->getMaterialObj(), last);
    EXPECT_EQ(first->getParams().forceDepthWrite, 1);
    EXPECT_EQ(last->getParams().forceDepthWrite, 0);

    std::vector<Mesh*> bare{meshes[1], meshes[2]};
    for (Mesh* mesh : bare) mesh->setMaterialObj(nullptr);
    applyPeeToMeshes(make("a", {}), bare, false);
    ASSERT_NE(bare[0]->getMaterialObj(), nullptr);
    EXPECT_EQ(bare[1]->getMaterialObj(), bare[0]->getMaterialObj());
    EXPECT_EQ(bare[0]->getMaterialObj()->getParams().forceDepthWrite, 1);
}

TEST_F(PeeApply, UVSpeedFollowsTheScaleAndTheReverseFlag) {
    struct Case {
        std::vector<std::string> attributes;
        bool reverse;
        float u, v;
    } cases[] = {
        {{k(pee::kSpeedDivisor) + "2", k(pee::kSpeed) + "10 0"}, false, 0.025f, 0},
        {{k(pee::kSpeedDivisor) + "2", k(pee::kSpeed) + "10 0"}, true, -0.025f, 0},
        {{k(pee::kSpeed) + "0 4"}, false, 0, 0.02f},
    };
    for (const Case& c : cases) {
        Sprite3D* sprite = square("uv", {0, 0, 1}, solidTexture(255, 255, 255));
        ASSERT_TRUE(applyPeeInternal(*sprite, make("uv", c.attributes), "uv.pee", c.reverse));
        const Vec2 speed = uvSpeedOf(sprite->getMeshByName("uv"));
        EXPECT_FLOAT_EQ(speed.x, c.u) << c.reverse;
        EXPECT_FLOAT_EQ(speed.y, c.v) << c.reverse;
        sprite->removeFromParent();
    }
}

TEST_F(PeeApply, DiffuseTextureWrapsAsTheMaterialSays) {
    writeSolidPng("pot.png", 4, 4, 10, 20, 30);
    writeSolidPng("npot.png", 3, 4, 10, 20, 30);
    struct Case {
        const char* file;
        int wrap;
        GLenum wanted;
        int potLines;
    } cases[] = {{"pot.png", 0, GL_REPEAT, 0}, {"npot.png", 0, GL_REPEAT, 1}, {"npot.png", 1, GL_CLAMP_TO_EDGE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " wrap " + std::to_string(c.wrap));
        Sprite3D* sprite = square("d", {0, 0, 1}, nullptr);
        CPeeReader& material = make("d", {k(pee::kWrap) + std::to_string(c.wrap)});
        material.diffuseTexture = test3d::tempFolder() + "/" + c.file;
        CapturedErrors errors;
        ASSERT_TRUE(applyPeeInternal(*sprite, material, "d.pee", false));
        EXPECT_EQ(errors.count("texture not have POT texture"), c.potLines) << errors.joined();
        Texture2D* texture = sprite->getMeshByName("d")->getTexture(Mesh::kUsageDiffuse);
        ASSERT_NE(texture, nullptr);
        runFrameAndWait();
        TexParams params;
        onRenderThread([&] { params = texture->getProxy()->getTexParameters(); });
        EXPECT_EQ(params.wrapS, c.wanted);
        EXPECT_EQ(params.wrapT, c.wanted);
        EXPECT_EQ(texture->isWrapParamsFixed(), c.wrap == 0);
        // Cached textures keep what the first case fixed: start each case from the file.
        texture->setWrapParamsFixed(false);
        sprite->removeFromParent();
    }
}

TEST_F(PeeApply, MissingMeshIsReported) {
    Sprite3D* sprite = square("here", {0, 0, 1}, nullptr);
    CapturedErrors errors;
    EXPECT_FALSE(applyPeeInternal(*sprite, make("elsewhere", {k(pee::kSpeed) + "1 1"}), "res.mod", false));
    EXPECT_EQ(errors.count("can't find mesh(elsewhere)"), 1) << errors.joined();
    EXPECT_EQ(errors.count("res.mod"), 1) << errors.joined();
}

// The colour texture is checked for power-of-two sizes, the mask is not; both repeat, linear,
// and load with straight alpha whatever the setting says.
TEST_F(PeeApply, AnimationTexturesRepeatWithStraightAlpha) {
    writeSolidPng("odd.png", 3, 5, 1, 2, 3);
    CPeeReader& material = make("m", {k(pee::kMasked) + "odd.png odd.png 1 1"});
    material.uvAniColorTexture = material.uvAniMaskTexture = test3d::tempFolder() + "/odd.png";
    Configuration::getInstance()->setImageNeedPremultipliedAlpha(true);
    struct Case {
        const char* what;
        Texture2D* (CPeeReader::*load)() const;
        int potLines;
    } cases[] = {{"colour", &CPeeReader::GetUVAniColorTex, 1}, {"mask", &CPeeReader::GetUVAniMaskTex, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedErrors errors;
        Texture2D* texture = (material.*c.load)();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(errors.count("texture not have POT texture"), c.potLines) << errors.joined();
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        runFrameAndWait();
        TexParams params;
        onRenderThread([&] { params = texture->getProxy()->getTexParameters(); });
        EXPECT_EQ(params.minFilter, GLenum(GL_LINEAR));
        EXPECT_EQ(params.wrapS, GLenum(GL_REPEAT));
        EXPECT_EQ(params.wrapT, GLenum(GL_REPEAT));
    }
    EXPECT_TRUE(Configuration::getInstance()->isImageNeedPremultipliedAlpha());
    material.uvAniColorTexture = test3d::tempFolder() + "/none.png";
    EXPECT_EQ(material.GetUVAniColorTex(), nullptr);
    material.uvAniMaskTexture.clear();
    EXPECT_EQ(material.GetUVAniMaskTex(), nullptr);
}

}  // namespace
}  // namespace engine::testing
