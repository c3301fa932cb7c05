// Pee materials put on the meshes of 3D sprites: the edge effect in pixels, materials shared
// along the meshes of one name, UV animation speeds, diffuse wraps and the animation textures.
#include <map>

#include "effects/RenderStyle.h"
#include "engine/3d/Light3D.h"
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
#include "tests/sprite3d/HeroShadowFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "utils/TextTokenReader.h"

namespace engine::testing {
namespace {

using mod_fixtures::k;
namespace pee = pee_keys;

struct Road {
    const char* name;
    bool (*apply)(Sprite3D&, const CPeeReader&, const std::string&, bool);
};
constexpr Road kSpriteRoad{"sprite", applyPeeInternal}, kReaderRoad{"reader", applyPeeCastingShadows};

// A keyed block of mesh name with the attributes (their count is counted here).
CPeeReader* peeOf(const std::string& name, const std::vector<std::string>& attributes) {
    std::string text = "8 " + name + " " + std::to_string(attributes.size());
    for (const std::string& attribute : attributes) text += attribute;
    auto* reader = new CPeeReader();
    CTextTokenReader tokens(text);
    EXPECT_TRUE(reader->parse(tokens, -1)) << text;
    return reader;
}

// A fixture whose pee blocks are released after its test.
template <class Base>
class WithPees : public Base {
protected:
    void TearDown() override {
        for (CPeeReader* reader : pees_) reader->release();
        Base::TearDown();
    }
    CPeeReader& make(const std::string& name, const std::vector<std::string>& attributes) {
        return *pees_.emplace_back(peeOf(name, attributes));
    }

    std::vector<CPeeReader*> pees_;
};

class PeeApply : public WithPees<Sprite3DTest> {
protected:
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

// Three meshes of one name, each with material A, B or none (-). The first material met is set
// up (a new one, N, when the first mesh has none); meshes without one borrow the first configured
// material on the sprite's road and the last met on the reader's; own materials stay.
TEST_F(PeeApply, OnlyTheFirstMaterialMetIsSetUpAndEachRoadLendsItsOwn) {
    Sprite3D* sprite = load(writeModel("three.c3t", {nodeJsonList({nodeJson("a", {"a", "b", "c"})}), materialJson(""),
                                                     {"a", "b", "c"}}));
    ASSERT_NE(sprite, nullptr);
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(sprite, "a", meshes, false);
    ASSERT_EQ(meshes.size(), 3u);
    struct Case {
        Road road;
        const char* given;
        const char* wanted;
    } cases[] = {
        {kSpriteRoad, "A-B", "AAB"}, {kSpriteRoad, "AB-", "ABA"}, {kSpriteRoad, "-B-", "NBN"},
        {kSpriteRoad, "---", "NNN"}, {kReaderRoad, "A-B", "AAB"}, {kReaderRoad, "AB-", "ABB"},
        {kReaderRoad, "-B-", "NBB"}, {kReaderRoad, "---", "NNN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road.name) + " " + c.given);
        std::map<char, MaterialObj*> materials{{'-', nullptr}};
        for (char name : {'A', 'B'}) {
            materials[name] = keep(new MaterialObj());
            materials[name]->release();
        }
        for (int i = 0; i < 3; ++i) meshes[i]->setMaterialObj(materials[c.given[i]]);
        ASSERT_TRUE(c.road.apply(*sprite, make("a", {}), "a.pee", false));
        materials['N'] = c.given[0] == '-' ? meshes[0]->getMaterialObj() : nullptr;
        ASSERT_NE(meshes[0]->getMaterialObj(), nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(meshes[i]->getMaterialObj(), materials[c.wanted[i]]) << "mesh " << i;
        EXPECT_EQ(meshes[0]->getMaterialObj()->getParams().forceDepthWrite, 1) << "the first is set up";
        if (std::string(c.given).find('B') != std::string::npos) {
            EXPECT_EQ(materials['B']->getParams().forceDepthWrite, 0) << "B stays as it was";
        }
    }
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

// The roads on the hero: owned meshes hero, arm and cape, and the weapon's arm on an attach node.
class PeeRoadOnHero : public WithPees<HeroShadowTest> {
protected:
    // Per mesh (hero, arm, cape, the weapon's arm): whether its twin draws into the shadow maps.
    std::vector<bool> castingTwins() {
        runFrameAndWait();
        std::vector<bool> out;
        for (Mesh* mesh : all()) out.push_back(onTwin(mesh, [](MeshProxy& twin) { return twin.getShadowMeshCommand() != nullptr; }));
        return out;
    }
    std::vector<bool> receiving() {
        std::vector<bool> out;
        for (const Mesh* mesh : all()) out.push_back(mesh->getShadowLight() != nullptr);
        return out;
    }
};

// The pee's shadow switch: the sprite's meshes of its name receive the first live map (of two),
// with that light's flag; on the reader's road they cast and the sprite registers with the caster bit. No
// live map: neither road does anything.
TEST_F(PeeRoadOnHero, TheShadowSwitchReceivesOnTheSpritesRoadAndCastsOnTheReaders) {
    const std::vector<bool> none(4, false), armOnly{false, true, false, false};
    struct Case {
        Road road;
        bool liveMap;
        std::vector<bool> receives, casts;
        bool caster;
    } cases[] = {
        {kSpriteRoad, true, armOnly, none, false},
        {kReaderRoad, true, none, armOnly, true},
        {kSpriteRoad, false, none, none, false},
        {kReaderRoad, false, none, none, false},
    };
    auto* light = keep(DirectionLight::create({0, -1, -1}, Color3B(255, 255, 255)));
    light->setLightFlag(4);
    auto* later = keep(DirectionLight::create({0, -1, 0}, Color3B(255, 255, 255)));
    later->setLightFlag(8);
    scene_->addChild(light);
    scene_->addChild(later);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road.name) + (c.liveMap ? " with live maps" : " without"));
        if (c.liveMap) {
            ASSERT_NE(manager_->addShadowLight(light), nullptr);
            ASSERT_NE(manager_->addShadowLight(later), nullptr);
        }
        ASSERT_TRUE(c.road.apply(*hero_, make("arm", {k(pee::kCastShadow)}), "arm.pee", false));
        EXPECT_EQ(receiving(), c.receives);
        EXPECT_EQ(hero_->isReceiveShadow(), c.receives[1]);
        if (c.receives[1]) {
            EXPECT_EQ(owned()[1]->getShadowLight(), manager_->findShadowTexture(light));
            ASSERT_EQ(manager_->getReceivers().size(), 1u);
            EXPECT_EQ(manager_->getReceivers()[0].second, 4u);
        }
        EXPECT_EQ(castingTwins(), c.casts);
        EXPECT_EQ(hero_->isCastShadowMap(), c.caster);
        EXPECT_EQ((hero_->getCameraMask() & Sprite3D::kShadowCasterCameraBit) != 0, c.caster);
        EXPECT_EQ(manager_->getCasters().size(), c.caster ? 1u : 0u);
        hero_->setReceiveShadow(false, "", 0);
        hero_->setCastShadow(false);
        manager_->reset();
    }
}

// A transparent style that culls front faces and asks for alpha test, and a plain one that culls
// nothing. Only the sprite's road alpha-tests, over the whole owned tree, and gives the named
// meshes' effect pass the style's blend.
TEST_F(PeeRoadOnHero, RenderStylesOnEachRoad) {
    auto style = [](int transparent, int cullMode, int alphaTest) {
        auto made = std::make_unique<Eff3D::CRenderStyleRes>();
        made->m_Transparent = transparent, made->m_SrcBlend = 5, made->m_DestBlend = 6;
        made->m_CullMode = cullMode, made->m_AlphaTest = alphaTest;
        return made;
    };
    Eff3D::CRenderStyleMgr::getInstance()->AddRenderStyle("pee_alpha_front", style(1, 2, 1));
    Eff3D::CRenderStyleMgr::getInstance()->AddRenderStyle("pee_plain", style(0, 1, 0));
    struct Case {
        Road road;
        const char* style;
        std::vector<bool> alphaTested;
        bool transparent, culled, ownBlend;
    } cases[] = {
        {kReaderRoad, "pee_alpha_front", {false, false, false, false}, true, true, false},
        {kSpriteRoad, "pee_plain", {false, false, false, false}, false, false, false},
        {kReaderRoad, "pee_plain", {false, false, false, false}, false, false, false},
        // Last: the twin keeps an effect blend once given.
        {kSpriteRoad, "pee_alpha_front", {true, true, true, false}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road.name) + " " + c.style);
        for (Mesh* mesh : all()) mesh->setMaterialObj(nullptr);
        ASSERT_TRUE(c.road.apply(*hero_, make("arm", {k(pee::kRenderStyle) + c.style}), "arm.pee", false));
        std::vector<bool> alphaTested;
        for (const Mesh* mesh : all()) alphaTested.push_back(params(mesh).alphaTest != 0);
        EXPECT_EQ(alphaTested, c.alphaTested);
        Mesh* arm = owned()[1];
        EXPECT_EQ(arm->isTransparent(), c.transparent);
        EXPECT_FALSE(owned()[0]->isTransparent()) << "only the named meshes take the style";
        EXPECT_EQ(params(arm).cullFaceEnabled != 0, c.culled);
        if (c.culled) { EXPECT_EQ(params(arm).cullFaceMode, MaterialParamData::kGlFront); }
        runFrameAndWait();
        using Blend = std::pair<GLenum, GLenum>;
        const Blend blend = onTwin(arm, [](MeshProxy& twin) {
            const MeshRenderEffects* effects = twin.getEffectSettings();
            const ZqEffect* zq = effects ? effects->zq.get() : nullptr;
            return zq && zq->ownBlend ? Blend(zq->blendSrc, zq->blendDst) : Blend();
        });
        const Blend wanted = c.ownBlend ? Blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) : Blend();
        EXPECT_EQ(blend, wanted);
        for (Mesh* mesh : all()) mesh->setMaterialObj(nullptr);
        runFrameAndWait();
    }
}

}  // namespace
}  // namespace engine::testing
