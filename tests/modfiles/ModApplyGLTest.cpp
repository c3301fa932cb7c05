// Effect models put on a loaded 3D sprite: the gfx effects on the sprite and on its bones, the
// clip looped by one action that the next mod stops, and the load that waits for the mod.
#include <fstream>

#include "effects/Effect3D.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterResKinds.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/renderer/Texture2D.h"
#include "effects/ResMgr.h"
#include "engine/2d/Action.h"
#include "files/FileUtils.h"
#include "modfiles/ModApply.h"
#include "modfiles/ModCache.h"
#include "modfiles/PeeManager.h"
#include "sprite3d/AttachNode.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "engine/base/Log.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

using mod_fixtures::k;

// One clip of 30 frames that moves the bone "root" by one unit along x.
constexpr const char* kClip =
    R"([{"id": "slide", "maxFrame": 30, "bones": [{"boneId": "root", "keyframes": [)"
    R"({"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},)"
    R"({"keyframe": 30, "translation": [1, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";

// Looks at direct children only. Effects on a bone hang under its attach node, so they are not
// counted for the sprite itself.
std::vector<Eff3D::Effect3D*> effectsUnder(const Node& node) {
    std::vector<Eff3D::Effect3D*> effects;
    for (Node* child : node.getChildren())
        if (auto* effect = dynamic_cast<Eff3D::Effect3D*>(child)) effects.push_back(effect);
    return effects;
}

// Gives each test a visible sprite without a clip of its own, a separate model that carries the
// clip, and an effect file, all in the temporary folder. The mods written by the tests join the
// three.
class ModApply : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath((test3d::tempFolder() + "/").c_str());
        std::ofstream(test3d::tempFolder() + "/glow.gfx") << Eff3D::gfx_fixtures::gfxText(7, Eff3D::gfx_fixtures::header7(), {});
        // Binds the mesh part to the bone "root" with an identity matrix.
        const std::string part = R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": )"
                                 R"([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
        // Both models get the same nodes, so the bone named in the clip also exists on the sprite
        // that plays it.
        const std::string nodes = nodeJsonList({R"({"id": "body", "parts": [)" + part + "]}",
                                                R"({"id": "root", "skeleton": true})"});
        writeModel("clip.c3t", {nodes, materialJson(""), {"a"}, true, kClip});
        sprite_ = show(load(writeModel("dressed.c3t", {nodes, materialJson(""), {"a"}, true})));
        ASSERT_NE(sprite_, nullptr);
        // A mask set on purpose before any mod is applied, so that a test can see whether new
        // effects take it over from the sprite.
        sprite_->setCameraMask(4);
        // The effect loaders reach the mod cache as the program wires it.
        ModManager::install();
    }
    // Undoes the set-up from the outside in: the effect loaders lose their link to the mod cache,
    // then both caches are emptied, and the base fixture goes last. Cached mods would otherwise
    // reach the next test.
    void TearDown() override {
        Eff3D::ModManager::setInstance(nullptr);
        ModManager::getInstance()->clear();
        PeeManager::getInstance()->clear();
        Sprite3DTest::TearDown();
    }
    // A keyed mod with the clip, one effect on the model and one on the bone "root".
    std::string writeMod(const std::string& name, const std::string& clip) {
        using namespace mod_keys;
        const std::string path = test3d::tempFolder() + "/" + name;
        // Version 7 with two sections, the clip and the effects; the effects section again holds
        // two lists. The bone name runs to the line break, then come position, scale in
        // thousandths and rotation: 500 becomes 0.5 on the bone and 2000 becomes 2.0 on the model.
        std::ofstream(path) << "7 2" + k(kAnimation) + clip + k(kEffects) + "2" + k(kBoneEffects) +
                                   "1 glow.gfx root\n1 2 3 500 0 0 0" + k(kModelEffects) +
                                   "1 glow.gfx 4 5 6 2000 0 90 0";
        return path;
    }
    // A frame and the game thread's queued functions, as the program's scheduler runs them.
    void frame() {
        runFrameAndWait();
        FileUtils::getInstance()->runMainThreadFunctions();
    }
    // The clip is the only action these tests expect on the sprite, so this number shows whether
    // an old clip is still running.
    std::size_t runningActions() { return sprite_->getNumberOfRunningActions(); }

    Sprite3D* sprite_ = nullptr;
    // Names in a mod are relative to the resource folder.
    const std::string clipPath_ = "clip.c3t";
};

TEST_F(ModApply, EffectsGoOnTheSpriteAndItsBoneAndTheClipLoopsAsOneAction) {
    CapturedErrors errors;
    CModReader* mod = ModManager::getInstance()->LoadModWithPkgPath(writeMod("dress.mod", clipPath_));
    ASSERT_NE(mod, nullptr) << errors.joined();
    // Model effects and bone effects land in separate lists of the reader, one record in each
    // here.
    ASSERT_EQ(mod->effects.size(), 1u);
    ASSERT_EQ(mod->attachments.size(), 1u);
    ASSERT_TRUE(applyModSync(*sprite_, test3d::tempFolder() + "/dress.mod"));

    const std::vector<Eff3D::Effect3D*> onSprite = effectsUnder(*sprite_);
    ASSERT_EQ(onSprite.size(), 1u);
    EXPECT_FLOAT_EQ(onSprite[0]->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(onSprite[0]->getPosition3D().x, 4.0f);
    EXPECT_FLOAT_EQ(onSprite[0]->getRotation3D().y, 90.0f);
    EXPECT_EQ(onSprite[0]->getCameraMask(), 4) << "the sprite's camera mask";
    // The bone effect hangs under the attach node of "root", so it is looked for there and not
    // among the sprite's own children.
    AttachNode* bone = sprite_->findAttachNode("root");
    ASSERT_NE(bone, nullptr);
    const std::vector<Eff3D::Effect3D*> onBone = effectsUnder(*bone);
    ASSERT_EQ(onBone.size(), 1u);
    EXPECT_FLOAT_EQ(onBone[0]->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(onBone[0]->getPosition3D().z, 3.0f);

    Action* first = sprite_->getModAction();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(runningActions(), 1u);
    // Holds the first action alive after it is stopped. If it were freed, the new action could get
    // the same address and the pointer comparison would prove nothing.
    first->retain();
    ASSERT_TRUE(applyModSync(*sprite_, test3d::tempFolder() + "/dress.mod"));
    EXPECT_NE(sprite_->getModAction(), first);
    EXPECT_EQ(runningActions(), 1u) << "the earlier clip is stopped, not left fighting the new one";
    EXPECT_EQ(effectsUnder(*sprite_).size(), 2u) << "a second mod adds to the effects";
    first->release();
}

TEST_F(ModApply, AMissingClipIsReportedAndTheEffectsStillGoOn) {
    // The check switch is global, so it is on only around this one call and goes off before any
    // expectation is looked at.
    setDebugCheckEnabled(true);
    CapturedErrors errors;
    // A clip that cannot be found costs only the animation: the call still returns true and the
    // model effect is added. A mod file that is itself absent returns false, as the last line of
    // the test checks.
    EXPECT_TRUE(applyModSync(*sprite_, writeMod("noclip.mod", "missing.c3t")));
    setDebugCheckEnabled(false);
    EXPECT_TRUE(errors.contains("applyModInternal: ")) << errors.joined();
    EXPECT_TRUE(errors.contains("missing.c3t not exists.")) << errors.joined();
    EXPECT_EQ(sprite_->getModAction(), nullptr);
    EXPECT_EQ(effectsUnder(*sprite_).size(), 1u);
    EXPECT_FALSE(applyModSync(*sprite_, test3d::tempFolder() + "/absent.mod"));
}

TEST_F(ModApply, TheAsynchronousRoadAppliesOnceWhenTheModHasLoadedAndCallsBackOnce) {
    const std::string path = writeMod("later.mod", clipPath_);
    applyMod(*sprite_, "");
    EXPECT_EQ(sprite_->getComponent(ApplyModComponent::kName), nullptr) << "an empty path does nothing";
    int calls = 0;
    applyModAsync(*sprite_, path, [&] { ++calls; });
    // The component sits on the sprite while the mod loads and takes itself off when it is done,
    // so its presence shows that a load is pending.
    EXPECT_NE(sprite_->getComponent(ApplyModComponent::kName), nullptr);
    EXPECT_TRUE(effectsUnder(*sprite_).empty()) << "nothing is applied at once";
    ASSERT_TRUE(stepUntil([&] { frame(); }, [&] { return calls > 0; }));
    // Three more frames would bring out a second callback or a second application, which stopping
    // at the first call would hide.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(effectsUnder(*sprite_).size(), 1u) << "applied once";
    EXPECT_EQ(runningActions(), 1u);
    EXPECT_EQ(sprite_->getComponent(ApplyModComponent::kName), nullptr) << "the component removed itself";

    // With this switch on, the plain applyMod also waits for the load instead of applying at once.
    sprite_->setAsyncCallback(true, nullptr);
    applyMod(*sprite_, path);
    EXPECT_EQ(effectsUnder(*sprite_).size(), 1u) << "with the switch on, nothing at once";
    // No callback is passed this time, so the wait watches the effects themselves: one is left
    // from the first half, and the second completes the load.
    ASSERT_TRUE(stepUntil([&] { frame(); }, [&] { return effectsUnder(*sprite_).size() == 2u; }));
    sprite_->setAsyncCallback(false, nullptr);
}

TEST_F(ModApply, AnEffectUnderTheSpriteFindsItAsOverlayTargetForTheWholeTreeWithItsAttachments) {
    writeSolidPng("over.png", 4, 4, 0, 0, 255);
    Sprite3D* held = load(writeModel("held.c3t", {nodeJsonList({nodeJson("sword", {"a"})}), materialJson("")}));
    ASSERT_NE(held, nullptr);
    // The held model hangs from a bone rather than from the sprite directly, so only a search that
    // follows attachments reaches its mesh.
    sprite_->getAttachNode("root")->addChild(held);
    auto* effect = Eff3D::Effect3D::create();
    sprite_->addChild(effect);
    Eff3D::OverlaySprite* target = effect->effect().GetParentSprite3D();
    ASSERT_NE(target, nullptr) << "a 3D sprite parent is an overlay target";
    EXPECT_EQ(effect->effect().GetParentSprite3D(), target) << "made once";

    Eff3D::COverlayEmitterRes overlay(nullptr, Eff3D::CEmitterRes::kOverlay);
    overlay.AssignDefaultAsset("over.png", test3d::tempFolder(), false);
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(sprite_, "", meshes, true);
    ASSERT_EQ(meshes.size(), 2u) << "the body and the held sword";
    // Runs a frame first so that changed settings reach the mesh proxies, then reads those on the
    // render thread, where they belong. The count is returned straight afterwards, so the call to
    // the render thread has to be complete by then.
    auto overlaysOn = [&] {
        runFrameAndWait();
        int on = 0;
        onRenderThread([&] {
            for (Mesh* mesh : meshes) {
                const MeshRenderEffects* settings = mesh->getProxy()->getEffectSettings();
                // Each link may be null on a mesh that has no effect settings, and such a mesh
                // counts as 0.
                on += settings && settings->zq && settings->zq->overlay ? 1 : 0;
            }
        });
        return on;
    };
    // The target is called once but has to reach both meshes. Passing null takes the overlay off
    // both again.
    target->enableOverlayTechnique(&overlay);
    EXPECT_EQ(overlaysOn(), 2);
    target->enableOverlayTechnique(nullptr);
    EXPECT_EQ(overlaysOn(), 0);
}

TEST_F(ModApply, TheModsEffectMaterialsGoOnTheMeshesTheyNameAndAMissingNameIsReported) {
    writeSolidPng("skin.png", 4, 4, 0, 255, 0);
    const std::string path = test3d::tempFolder() + "/skinned.mod";
    // The material section has its own version, 8, and lists two materials: "body" with one key,
    // the texture, and "nothing" with none. No mesh is called "nothing", which must be reported
    // without making the whole mod fail.
    std::ofstream(path) << "7 1" + k(mod_keys::kPee) + "8 2 body 1" + k(pee_keys::kTexture) + "skin.png nothing 0";
    CapturedErrors errors;
    ASSERT_TRUE(applyModSync(*sprite_, path));
    Mesh* body = sprite_->getMeshByName("body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->getDiffuseTexture(), nullptr);
    EXPECT_NE(body->getDiffuseTexture()->getPath().find("skin.png"), std::string::npos);
    EXPECT_TRUE(errors.contains("can't find mesh(nothing)")) << errors.joined();
    EXPECT_TRUE(errors.contains(path)) << "the mod names the resource";
}

}  // namespace
}  // namespace engine::testing
