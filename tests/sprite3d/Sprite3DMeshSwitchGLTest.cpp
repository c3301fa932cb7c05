// Per-mesh switches of a 3D sprite: which meshes a name reaches (the owned tree, never the
// sprites on attach nodes, except for the overlay) and what each switch leaves in the meshes'
// materials and twins.
#include <functional>
#include <optional>
#include <tuple>

#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/TextureCache.h"
#include "tests/sprite3d/Sprite3DMeshSwitchFixtures.h"

namespace engine::testing {
namespace {

class Sprite3DMeshSwitchTest : public HeroSpriteTest {};

TEST_F(Sprite3DMeshSwitchTest, ANameReachesItsMeshesInTheOwnedTreeAndTheEmptyNameAllButTheAttachedOnes) {
    Texture2D* normalMap = solidTexture(128, 128, 255);
    // A new object starts with one reference and keep takes its own, so the release drops the
    // first and leaves the fixture in charge of the lifetime.
    auto* material = keep(new MaterialObj());
    material->release();
    // Each switch is reduced to an integer read from a mesh, so that one loop can check them all.
    // The value in after is what a mesh reads once the switch has reached it.
    struct Case {
        const char* what;
        std::function<void(Sprite3D&, const std::string&)> apply;
        std::function<int(const Mesh*)> read;
        int after;
    };
    // The cases run in this order on the same meshes and nothing is reset between them. The last
    // two have to stay last: the shared material replaces the meshes' own ones, and removeEffect
    // then leaves the owned meshes without any. For the depth case, test off and write on reads as
    // 0 * 2 + 1 = 1.
    const Case cases[] = {
        {"fog", [](Sprite3D& s, const std::string& n) { s.enableFog(n, true); },
         [](const Mesh* m) { return int(params(m).fog); }, 1},
        {"no culling", [](Sprite3D& s, const std::string& n) { s.setCullFaceEnabled(false, n); },
         [](const Mesh* m) { return int(params(m).cullFaceEnabled); }, 0},
        {"front faces culled", [](Sprite3D& s, const std::string& n) { s.setCullFaceMode(GL_FRONT, n); },
         [](const Mesh* m) { return int(params(m).cullFaceMode); }, GL_FRONT},
        {"depth test off, depth written",
         [](Sprite3D& s, const std::string& n) { s.setDepthTestEnabled(false, true, n); },
         [](const Mesh* m) { return params(m).depthTest * 2 + params(m).forceDepthWrite; }, 1},
        {"prior draw", [](Sprite3D& s, const std::string& n) { s.enablePriorDraw(n, true); },
         [](const Mesh* m) { return int(params(m).priorDrawOrder); }, 1},
        {"alpha test", [](Sprite3D& s, const std::string& n) { s.enableAlphaTest(n, true); },
         [](const Mesh* m) { return int(params(m).alphaTest); }, 1},
        {"additive blend", [](Sprite3D& s, const std::string& n) { s.setBlendFunc({GL_ONE, GL_ONE}, n); },
         [](const Mesh* m) { return int(params(m).blendSrc == GL_ONE && params(m).blendDst == GL_ONE); }, 1},
        {"draw line", [](Sprite3D& s, const std::string& n) { s.enableDrawLine(true, n); },
         [](const Mesh* m) { return int(m->isDrawLine()); }, 1},
        {"hidden", [](Sprite3D& s, const std::string& n) { s.setMeshVisible(false, n); },
         [](const Mesh* m) { return int(m->isVisible()); }, 0},
        {"normal map", [&](Sprite3D& s, const std::string& n) { s.enableNormalTex(n, true, normalMap); },
         [&](const Mesh* m) { return int(m->getMaterialObj() && m->getMaterialObj()->getNormalTexture() == normalMap); },
         1},
        {"shared material", [&](Sprite3D& s, const std::string& n) { s.setMeshMaterialObj(material, n); },
         [&](const Mesh* m) { return int(m->getMaterialObj() == material); }, 1},
        {"material removed", [](Sprite3D& s, const std::string& n) { s.removeEffect(n); },
         [](const Mesh* m) { return int(m->getMaterialObj() != nullptr); }, 0},
    };
    // Each mesh gets a material up front, the weapon's included, so that the last case has
    // something to remove and the weapon can be seen to keep its own.
    for (Mesh* mesh : all()) mesh->ensureMaterialObj();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> before;
        for (const Mesh* mesh : all()) before.push_back(c.read(mesh));
        // If a mesh already had the target value, the checks below would pass even when the switch
        // did nothing.
        for (int b : before) ASSERT_NE(b, c.after) << "the switch must show a change";

        c.apply(*hero_, "arm");
        const std::vector<Mesh*> meshes = all();  // hero, arm, cape, the weapon's arm
        std::vector<int> seen;
        for (const Mesh* mesh : meshes) seen.push_back(c.read(mesh));
        // The weapon's mesh is also named "arm", so an unchanged last entry shows that the search
        // by name stops before attached sprites.
        EXPECT_EQ(seen, (std::vector<int>{before[0], c.after, before[2], before[3]})) << "only the owned arm";

        // Runs on top of the first call, so the arm is switched a second time and must keep the
        // same value while hero and cape join it.
        c.apply(*hero_, "");
        seen.clear();
        for (const Mesh* mesh : meshes) seen.push_back(c.read(mesh));
        EXPECT_EQ(seen, (std::vector<int>{c.after, c.after, c.after, before[3]})) << "never the attached weapon";
    }
}

TEST_F(Sprite3DMeshSwitchTest, ScriptCullCodesMapToFacesAndBackForEveryOtherCode) {
    // The last row passes 7, which is not a face, and expects back faces to be culled, the
    // fallback for unknown codes.
    const std::pair<std::uint32_t, std::uint32_t> faces[] = {
        {GL_FRONT, GL_FRONT}, {GL_FRONT_AND_BACK, GL_FRONT_AND_BACK}, {GL_BACK, GL_BACK}, {7, GL_BACK}};
    for (const auto& [face, drawn] : faces) {
        // Puts the cape back to front culling, so that a row expecting another face cannot pass on
        // the value left by the row before it.
        hero_->setCullFaceMode(GL_FRONT, "");
        hero_->setCullFaceMode(face, "cape");
        EXPECT_EQ(params(owned()[2]).cullFaceMode, drawn) << face;
    }
}

TEST_F(Sprite3DMeshSwitchTest, BloomLoadsItsMapOnlyWhenEnablingAndPostedSwitchesReachTheNamedTwins) {
    const std::string file = test3d::tempFolder() + "/" + writeSolidPng("glow.png", 2, 2, 255, 255, 0);
    // Must come before the enabling call below, which loads the same file and would put it in the
    // texture cache.
    hero_->enableBloom(false, "", file);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(file), nullptr) << "switching off loads nothing";

    hero_->enableBloom(true, "arm", file);
    hero_->setIsBloomMask(true, "cape");
    hero_->enableSpecular("arm", true, 3, 7, nullptr);
    // The -1 values mean that the mesh's own specular values are used, in contrast to the 3 and 7
    // given for the arm.
    hero_->enableSpecular("cape", true, -1, -1, nullptr);
    // The switches are posted to the render thread, so the twins can be read only after a frame
    // has carried them over.
    frameAt();
    // The floats start at 0 here. A twin without effect settings would therefore read 0 and 0, and
    // the expected 1 and 32 show that settings exist with values no call above has set.
    struct Twin {
        bool bloom = false, mask = false, specular = false;
        float intensity = 0, power = 0;
        bool operator==(const Twin&) const = default;
    };
    auto twin = [this](Mesh* mesh) {
        return onTwin(mesh, [](MeshProxy& t) {
            Twin out;
            if (const MeshRenderEffects* e = t.getEffectSettings()) {
                // Bloom counts as on only with both the flag and a loaded map, so a switch that
                // arrived without its texture would fail the test.
                out.bloom = e->bloom && (e->bloom->flags & MeshBloomSettings::kOn) && e->bloom->texture;
                out.mask = e->findByFlag(MeshEffectPass::kBloomMask) != nullptr;
                out.specular = e->specular != 0;
                out.intensity = e->specularIntensity, out.power = e->specularPower;
            }
            return out;
        });
    };
    const std::vector<Mesh*> meshes = all();
    EXPECT_EQ(twin(meshes[0]), (Twin{false, false, false, 1, 32}));
    EXPECT_EQ(twin(meshes[1]), (Twin{true, false, true, 3, 7})) << "bloom with its map, the given specular values";
    // The material record gave the mesh its own power of 2.
    EXPECT_EQ(twin(meshes[2]), (Twin{false, true, true, 1, 2})) << "the mask, the mesh's own specular values";
    EXPECT_EQ(twin(meshes[3]), (Twin{false, false, false, 1, 32})) << "the weapon keeps none";
}

TEST_F(Sprite3DMeshSwitchTest, TheOverlayReachesAttachedSpritesAndItsParametersOnlyTheOwnedTree) {
    // The weapon has to receive the overlay itself but not the parameters. The second colour
    // component, 0.25, serves as the marker: the owned meshes must show it and the weapon's mesh
    // must not.
    MeshOverlaySource overlay;
    overlay.effectName = "shine";
    overlay.texture = solidTexture(0, 255, 255);
    hero_->enableOverlayTechnique(&overlay);
    hero_->setOverlayParams({0.5f, 0.25f, 1, 1}, {2, 2, 0, 0}, 0.125f);
    frameAt();
    auto overlaid = [this](Mesh* mesh) {
        return onTwin(mesh, [](MeshProxy& t) {
            const MeshRenderEffects* e = t.getEffectSettings();
            // A twin without the record reads as no overlay and 0, so the same lambda works before
            // and after the overlay is switched off.
            return std::pair<bool, float>{e && e->zq && e->zq->overlay, e && e->zq ? e->zq->overlayColor[1] : 0};
        });
    };
    for (Mesh* mesh : owned()) EXPECT_EQ(overlaid(mesh), (std::pair<bool, float>{true, 0.25f})) << mesh->getName();
    EXPECT_EQ(overlaid(weapon_->getMeshes()[0]).first, true);
    EXPECT_NE(overlaid(weapon_->getMeshes()[0]).second, 0.25f) << "the parameters stay with the owned tree";
    // A null source switches the overlay off and has to travel as far as the enabling call did, so
    // the check covers the weapon too.
    hero_->enableOverlayTechnique(nullptr);
    frameAt();
    for (Mesh* mesh : all()) EXPECT_FALSE(overlaid(mesh).first) << mesh->getName();
}

// The mod extension's UV clock targets and second-layer switch reach every owned twin, which makes
// its UV record when missing; the attached weapon gets none.
TEST_F(Sprite3DMeshSwitchTest, UVClockTargetsAndTheSecondLayerReachTheOwnedTwins) {
    using Clock = std::tuple<float, float, bool>;  // time target, last target, second layer
    // A missing record gives nullopt rather than zeros. This keeps the weapon, which must have no
    // record, distinct from an owned mesh whose clock stands at 0.
    auto clockOf = [this](Mesh* mesh) {
        return onTwin(mesh, [](MeshProxy& twin) -> std::optional<Clock> {
            const MeshRenderEffects* effects = twin.getEffectSettings();
            const ZqEffect* zq = effects ? effects->zq.get() : nullptr;
            if (!zq) return std::nullopt;
            return Clock{zq->timeTarget, zq->lastTarget, zq->modExtraUV};
        });
    };
    hero_->setMeshesModExtraUVEnabled(true);
    // Each step builds on the one before. Time 2 with reset sets both targets to 2. Time 1 without
    // reset lies behind the target and changes nothing. Time 5 moves the target on and keeps the
    // old one, 2, as last. Time 0 with reset puts both back to 0, which only a reset can do.
    struct Step {
        float time;
        bool reset;
        float target, last;
    } steps[] = {{2, true, 2, 2}, {1, false, 2, 2}, {5, false, 5, 2}, {0, true, 0, 0}};
    for (const Step& step : steps) {
        hero_->setMeshesUVAnimationTime(step.time, step.reset);
        runFrameAndWait();
        for (Mesh* mesh : owned())
            EXPECT_EQ(clockOf(mesh), Clock(step.target, step.last, true)) << mesh->getName() << " after " << step.time;
        EXPECT_EQ(clockOf(weapon_->getMeshes()[0]), std::nullopt);
    }
    // Switching the layer off clears its flag but leaves the record in place, with both targets
    // still at 0 from the last step.
    hero_->setMeshesModExtraUVEnabled(false);
    runFrameAndWait();
    for (Mesh* mesh : owned()) EXPECT_EQ(clockOf(mesh), Clock(0, 0, false)) << mesh->getName();
}

}  // namespace
}  // namespace engine::testing
