// Light masks of a 3D sprite tree (materials refreshed only when the scene's lights that reach a
// sprite change), light exclusion by mesh name, and the mesh values scripts read back.
#include "engine/3d/Light3D.h"
#include "engine/3d/MeshProxy.h"
#include "tests/sprite3d/Sprite3DMeshSwitchFixtures.h"

namespace engine::testing {
namespace {

class Sprite3DMeshParamTest : public HeroSpriteTest {
protected:
    // Whether each owned mesh's twin was asked to rebuild its programs since the last call. The
    // hero is hidden, so no draw consumes the request.
    std::vector<bool> refreshed() {
        runFrameAndWait();
        std::vector<bool> out;
        for (Mesh* mesh : owned())
            out.push_back(onTwin(mesh, [](MeshProxy& twin) {
                const bool dirty = twin.isDirty();
                twin.setDirty(false);
                return dirty;
            }));
        return out;
    }
    void addLight(std::uint32_t flag) {
        auto* light = keep(DirectionLight::create({0, 0, -1}, Color3B(255, 255, 255)));
        light->setLightFlag(flag);
        scene_->addChild(light);
    }
};

TEST_F(Sprite3DMeshParamTest, ALightMaskRefreshesTheTreeOnlyWhenTheLightsReachingItChange) {
    addLight(1);
    addLight(2);
    ASSERT_EQ(scene_->getLightMask(), 3u);
    hero_->setVisible(false);
    ASSERT_EQ(hero_->getLightMask(), 0u);
    refreshed();
    const std::vector<bool> all3(3, true), none(3, false);
    struct Case {
        std::uint32_t mask;
        std::vector<bool> refreshed;
        bool lit;
    };
    const Case cases[] = {
        {0, none, false},   // the mask it has
        {4, none, false},   // no light of the scene reaches it, as before
        {5, all3, true},    // light 1 reaches it now
        {13, none, true},   // still light 1 alone
        {2, all3, true},    // light 2 in place of light 1
        {8, all3, false},   // none again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        hero_->setLightMask(c.mask);
        EXPECT_EQ(refreshed(), c.refreshed);
        std::vector<Sprite3D*> tree{hero_};
        Sprite3D::collectChildSprite3Ds(hero_, tree, false);
        for (const Sprite3D* sprite : tree) {
            EXPECT_EQ(sprite->getLightMask(), c.mask) << sprite->getName();
            EXPECT_EQ(sprite->isUsingLight(), c.lit) << sprite->getName() << ": each sprite's own lit state";
        }
    }
    EXPECT_EQ(weapon_->getLightMask(), 0u) << "the attached weapon keeps its own";
}

TEST_F(Sprite3DMeshParamTest, ExcludedMeshNamesAccumulateAndNeverReachTheWeapon) {
    hero_->setLightMaskExcludes({"arm"});
    hero_->setLightMaskExcludes({"cape", "nothing"});
    hero_->setLightMaskExcludes({});
    std::vector<bool> unlit;
    for (const Mesh* mesh : all()) unlit.push_back(mesh->isNoLighting());
    EXPECT_EQ(unlit, (std::vector<bool>{false, true, true, false}));
}

TEST_F(Sprite3DMeshParamTest, GetParamAnswersItsFiveNamesAndTheNormalMapComesFromItsOwnUsage) {
    Mesh* hero = owned()[0];
    const std::string folder = test3d::tempFolder() + "/";
    ASSERT_TRUE(hero->setTextureFile(folder + writeSolidPng("spec.png", 2, 2, 9, 9, 9), Mesh::kUsageSpecular));
    ASSERT_TRUE(hero->setTextureFile(folder + writeSolidPng("normal.png", 2, 2, 128, 128, 255), Mesh::kUsageNormal));
    ASSERT_TRUE(hero->setTextureFile(folder + writeSolidPng("bump.png", 2, 2, 50, 50, 50), 8));
    hero->setSpecularValues(3, 40);
    using P = Sprite3D::MeshParam;
    struct Case {
        const char* mesh;
        const char* name;
        P expected;
    };
    const Case cases[] = {
        {"", "specularIntensity", P{3.0f}},
        {"hero", "specularPower", P{40.0f}},
        {"", "transparent", P{false}},
        {"", "specularTexName", P{hero->getTexture(Mesh::kUsageSpecular)->getPath()}},
        {"", "normalTexName", P{hero->getTexture(Mesh::kUsageNormal)->getPath()}},
        {"cape", "normalTexName", P{std::string()}},  // no map: empty, not None
        {"cape", "specularPower", P{owned()[2]->getSpecularPower()}},
        {"", "Transparent", P{}},
        {"nothing", "specularPower", P{}},
        {"arm", "other", P{}},
    };
    for (const Case& c : cases) EXPECT_EQ(hero_->getParam(c.mesh, c.name), c.expected) << c.mesh << " " << c.name;
    EXPECT_NE(std::get<std::string>(hero_->getParam("", "normalTexName")).find("normal.png"), std::string::npos);

    Sprite3D* empty = keep(Sprite3D::create());
    EXPECT_EQ(empty->getParam("", "specularPower"), P{}) << "no mesh";
    // A sprite without meshes of its own answers for its first owned child with some.
    Sprite3D* parent = keep(Sprite3D::create());
    Sprite3D* child = Sprite3D::create();
    child->setOwnBySprite3D(true);
    parent->addChild(child);
    EXPECT_EQ(parent->getFirstMesh(), nullptr);
    hero_->removeFromParent();
    hero_->setOwnBySprite3D(true);
    parent->addChild(hero_);
    EXPECT_EQ(parent->getFirstMesh(), hero);
}

}  // namespace
}  // namespace engine::testing
