// Model emitters as a game plays them: a gfx effect whose emitter makes every unit a 3D model of
// an effect model (mod), or a copy of the 3D sprite carrying the effect.
#include "effects/ModelBatches.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Sprite3DCache.h"
#include "tests/modfiles/ModelEmitterFixtures.h"
#include "tests/modfiles/PeeKeys.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

using namespace Eff3D::gfx_keys;

// Units are made here by calling InitEffectUnit directly: loadEffect without emit keys gives an
// effect that emits nothing, so the test decides which slot is filled and when. One unit is made
// with synchronous loading off and one with it on.
TEST_F(ModelEmitter, ModelsComeFromTheModWithItsEffectsAndTheLoadKeepsTheSyncSwitch) {
    writeMod("unit.mod", "unit.c3t");
    Eff3D::Effect3D* node = loadEffect("unit.mod");
    ASSERT_NE(node, nullptr);
    // The mask is set before any model exists and the node is not updated in this test, so a model
    // can show 4 only if InitEffectUnit handed it over.
    node->setCameraMask(4);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    for (bool syncLoad : {false, true}) {
        Configuration::getInstance()->setSyncLoad(syncLoad);
        // The pass with the switch off fills slot 0 and the one with it on fills slot 1. Both
        // models stay alive, which the count of two and the comparison after the loop need.
        const std::uint16_t i = syncLoad ? 1 : 0;
        emitter.InitEffectUnit(&node->effect(), &i, 1);
        EXPECT_EQ(Configuration::getInstance()->isSyncLoad(), syncLoad) << "the switch is restored, not set to 1";
        Sprite3D* model = unitModel(emitter, i);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getMeshes().size(), 1u);
        EXPECT_EQ(model->getCameraMask(), 4) << "the owner's camera mask";
        EXPECT_EQ(effectsUnder(*model), 1u) << "the mod's effect on the model";
        ASSERT_NE(model->findAttachNode("root"), nullptr);
        EXPECT_EQ(effectsUnder(*model->findAttachNode("root")), 1u) << "the mod's effect on the bone";
    }
    // The effect names the mod as plain "unit.mod", but the manager is asked for it by its full
    // path under root_. The model path stored in the mod is in turn the key of the sprite cache.
    CModReader* mod = ModManager::getInstance()->FindMod(root_ + "unit.mod");
    ASSERT_NE(mod, nullptr);
    EXPECT_NE(Sprite3DCache::getInstance()->getSpriteData(mod->modelPath), nullptr) << "later models come from the cache";
    EXPECT_EQ(emitter.Models().size(), 2u);
    EXPECT_NE(unitModel(emitter, 0), unitModel(emitter, 1));
}

// Five units are made and released in one call each. Models 0, 1 and 2 go to the pool in that
// order; 3 and 4 find it full and are let go.
TEST_F(ModelEmitter, DeadUnitsFillThePoolOfThreeAndAReusedModelGetsTheModsEffectsOnce) {
    writeMod("unit.mod", "unit.c3t");
    Eff3D::Effect3D* node = loadEffect("unit.mod");
    ASSERT_NE(node, nullptr);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    const std::uint16_t units[] = {0, 1, 2, 3, 4};
    emitter.InitEffectUnit(&node->effect(), units, 5);
    ASSERT_EQ(emitter.Models().size(), 5u);
    // This is a copy of the list, because ReleaseUnits empties the emitter's own one and the order
    // of the models is still needed afterwards.
    std::vector<Sprite3D*> models(emitter.Models());
    // The extra reference keeps models 3 and 4 alive once the emitter drops them; without it the
    // pointer comparisons and getReferenceCount below would touch freed objects. The loop at the
    // end of the test gives it back.
    for (Sprite3D* model : models) model->retain();
    emitter.ReleaseUnits(&node->effect(), units, 5);
    EXPECT_TRUE(emitter.Models().empty());
    ASSERT_EQ(emitter.SparePool().size(), 3u) << "a unit dying while 3 models wait is not pooled";
    EXPECT_EQ(std::vector<Sprite3D*>(emitter.SparePool()), std::vector<Sprite3D*>(models.begin(), models.begin() + 3));
    // Both models carry the test's reference. Model 2 is in the pool and model 4 is not, so the
    // difference of one is exactly the pool's reference.
    EXPECT_EQ(models[2]->getReferenceCount(), models[4]->getReferenceCount() + 1) << "the pool holds only its own";

    // Read before the next InitEffectUnit, which takes this model out of the pool. By the order
    // checked above it is model 2.
    const Sprite3D* last = emitter.SparePool().back();
    emitter.InitEffectUnit(&node->effect(), units, 1);
    EXPECT_EQ(unitModel(emitter, 0), last) << "the pool's last model";
    EXPECT_EQ(emitter.SparePool().size(), 2u);
    EXPECT_EQ(effectsUnder(*unitModel(emitter, 0)), 1u) << "the old nested effects went before the mod's came again";
    EXPECT_EQ(effectsUnder(*unitModel(emitter, 0)->findAttachNode("root")), 1u);
    for (Sprite3D* model : models) model->release();
}

// The mod file itself exists and can be read; only the model it names does not. The failure
// therefore happens when the unit is made, not when the effect is loaded.
TEST_F(ModelEmitter, AModelThatDoesNotLoadIsReportedAndItsUnitHasNone) {
    writeMod("lost.mod", "absent.c3t");
    Eff3D::Effect3D* node = loadEffect("lost.mod");
    ASSERT_NE(node, nullptr);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    // Capturing starts after loadEffect, so the messages checked below come from making the unit.
    CapturedErrors errors;
    const std::uint16_t unit = 0;
    emitter.InitEffectUnit(&node->effect(), &unit, 1);
    EXPECT_EQ(unitModel(emitter, 0), nullptr);
    EXPECT_TRUE(emitter.Models().empty());
    EXPECT_TRUE(errors.contains("CModelEmitter::InitEffectUnit load file failed!")) << errors.joined();
    EXPECT_TRUE(errors.contains("absent.c3t")) << errors.joined();
    // The path that fails must put the switch back as well, or every later load in the process
    // would run in the wrong mode.
    EXPECT_TRUE(Configuration::getInstance()->isSyncLoad());
}

TEST_F(ModelEmitter, PlacedUnitsTakeTheEffectColourOnlyWhenItIsNotWhite) {
    writeMod("unit.mod", "unit.c3t");
    struct Case {
        Color3B effectColour;
        Color3B expected;
    };
    // White means no tint: the model keeps the 10, 20, 30 set by hand. With 255, 128, 0 the
    // effect's colour replaces the model's colour outright; the two are not multiplied.
    const Case cases[] = {{{255, 255, 255}, {10, 20, 30}}, {{255, 128, 0}, {255, 128, 0}}};
    for (const Case& c : cases) {
        // The limit of 1 gives a single unit, and a life of 5000 ms keeps it alive across the
        // updates and frames that follow. Both passes write the same models.gfx with the same
        // keys, so an effect cached by path serves the second pass equally well.
        Eff3D::Effect3D* node = loadEffect("unit.mod", {entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")});
        ASSERT_NE(node, nullptr);
        scene_->addChild(node);
        node->setColor(c.effectColour);
        node->updateEffect(1 / 60.0f);
        Eff3D::CModelEmitter& emitter = emitterOf(node);
        ASSERT_EQ(emitter.Models().size(), 1u);
        Sprite3D* model = emitter.Models()[0];
        // Colour and position are set after the first update has made the model, so that the
        // second update and the frame have something to overwrite: the position must return to
        // zero, the colour only in the tinted case.
        model->setColor({10, 20, 30});
        model->setPosition3D({7, 8, 9});
        node->updateEffect(1 / 60.0f);
        runFrameAndWait();
        EXPECT_EQ(model->getColor(), c.expected);
        EXPECT_EQ(model->getPosition3D(), Vec3()) << "placed by the additional transform alone";
        EXPECT_TRUE(model->isRunning()) << "the model entered the running state";
        // Takes this pass's effect out of the scene before the next one is added.
        node->removeFromParent();
    }
}

// The scale is checked on the matrix the model was drawn with, not on the key or the store, so it
// covers the whole way from the gfx text to the draw.
TEST_F(ModelEmitter, AUnitsStartScaleInHundredthsSizesItsModelAndTheEffectPlacesItOnce) {
    writeMod("unit.mod", "unit.c3t");
    struct Case {
        std::vector<std::string> keys;
        Vec3 scale;
    };
    // The quad size key does not reach models: only the unit's scale does.
    const Case cases[] = {{{}, {1, 1, 1}},
                          {{entry(kSize, "24 24")}, {1, 1, 1}},
                          {{entry(kStartScale, "2400 2400 2400 2400 2400 2400")}, {24, 24, 24}},
                          {{entry(kStartScale, "50 50 200 200 100 100")}, {0.5f, 2, 1}}};
    // The index serves twice: it gives each case its own file name, and it labels a failing scale
    // check.
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        // The start scale has a pair of numbers for each axis, in hundredths: "50 50 200 200 100
        // 100" becomes 0.5, 2 and 1. Equal numbers in a pair leave no spread, so the result is
        // fixed.
        std::vector<std::string> keys = c.keys;
        keys.push_back(entry(kEmitLimit, "1 1"));
        keys.push_back(entry(kLife, "5000 5000"));
        // A file per case: effects are cached by path.
        Eff3D::Effect3D* node = loadEffect("unit.mod", keys, "scaled" + std::to_string(n) + ".gfx");
        ASSERT_NE(node, nullptr);
        // 0.25 and -0.5 are exact in a float, which lets the place be compared with EXPECT_EQ
        // further down.
        node->setPosition3D({0.25f, -0.5f, 0});
        scene_->addChild(node);
        node->updateEffect(1 / 60.0f);
        runFrameAndWait();
        Eff3D::CModelEmitter& emitter = emitterOf(node);
        ASSERT_EQ(emitter.Store().Live().size(), 1u);
        // The slot is taken from the live list, since the effect emitted this unit itself and the
        // test did not choose its index.
        const Sprite3D* model = unitModel(emitter, emitter.Store().Live()[0]);
        ASSERT_NE(model, nullptr);
        // The matrix is stored by columns. With no rotation, elements 0, 5 and 10 are the scale
        // and 12 to 14 the translation. Were the effect's transform applied twice, the place would
        // read 0.5, -1, 0. It is valid only after a frame has visited the model.
        const Mat4& drawn = model->getModelViewTransform();
        EXPECT_EQ(Vec3(drawn.m[0], drawn.m[5], drawn.m[10]), c.scale) << n;
        EXPECT_EQ(Vec3(drawn.m[12], drawn.m[13], drawn.m[14]), Vec3(0.25f, -0.5f, 0)) << "the effect's place, once";
        node->removeFromParent();
    }
}

TEST_F(ModelEmitter, TheModsClipLoopsAsTheModelsOneActionAndTheTColourCodeComesWithTheMaterial) {
    writeMod("clip.mod", "unit.c3t", "clip.c3t");
    Eff3D::Effect3D* node = loadEffect("clip.mod");
    ASSERT_NE(node, nullptr);
    // An effect may come without a material, and the flag below needs one. The new object is
    // autoreleased, so the test has no reference of its own to give back.
    Eff3D::EffectMaterial* material = node->getMaterial();
    if (!material) {
        material = new Eff3D::EffectMaterial();
        material->autorelease();
        node->setMaterial(material);
    }
    // Switched on before the unit is made: no frame runs in this test, so the shader code can only
    // have reached the cache through InitEffectUnit.
    material->tColorEnabled = true;
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    const std::uint16_t unit = 0;
    emitter.InitEffectUnit(&node->effect(), &unit, 1);
    Sprite3D* model = unitModel(emitter, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->getModAction(), nullptr);
    EXPECT_EQ(model->getNumberOfRunningActions(), 1u);
    ASSERT_NE(ShaderCodeContainer::getShaderCodeFromCache("TCOLOR_RED"), nullptr);
    // The code cache is static and outlives the test; left filled, it would let a later look-up of
    // TCOLOR_RED succeed for the wrong reason.
    ShaderCodeContainer::clearCache();
}

TEST_F(ModelEmitter, MissingPartsAreReportedAndTheModelStaysWithoutThem) {
    struct Case {
        const char* name;
        std::string clip;
        std::vector<std::string> keys;
        const char* line;
    };
    // Each row breaks one optional part and leaves the rest intact, so the model itself must still
    // load in both.
    const Case cases[] = {
        {"clip", "absent_clip.c3t", {}, "file not exists"},
        {"overlay", "", {entry(kOverlayGfx, "absent.gfx")}, "create model emitter overlay gfx failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeMod(std::string(c.name) + ".mod", "unit.c3t", c.clip);
        // Mod and effect files are named after the case, because loaded effects are cached by path
        // and would otherwise be reused with the first row's keys.
        Eff3D::Effect3D* node = loadEffect(std::string(c.name) + ".mod", c.keys, std::string(c.name) + ".gfx");
        ASSERT_NE(node, nullptr);
        CapturedErrors errors;
        const std::uint16_t unit = 0;
        emitterOf(node).InitEffectUnit(&node->effect(), &unit, 1);
        Sprite3D* model = unitModel(emitterOf(node), 0);
        ASSERT_NE(model, nullptr) << errors.joined();
        EXPECT_TRUE(errors.contains(c.line)) << errors.joined();
        // The action is absent for different reasons: in the first row its clip failed to load, in
        // the second writeMod left the animation section out because the clip name is empty.
        EXPECT_EQ(model->getModAction(), nullptr);
        EXPECT_EQ(effectsUnder(*model), 1u) << "only the mod's own effect";
    }
}

TEST_F(ModelEmitter, SpriteCopiesNeedA3DSpriteParentAndTakeTheOverlayEffect) {
    writeMod("unit.mod", "unit.c3t");
    // The carrier is in the scene in both passes; what differs is whether the effect hangs under
    // it or directly under the scene.
    Sprite3D* carrier = show(load(unitPath_));
    ASSERT_NE(carrier, nullptr);
    for (bool underSprite : {false, true}) {
        SCOPED_TRACE(underSprite);
        // kRemnant makes the emitter copy the carrying sprite instead of loading the mod's model.
        // The overlay key keeps those copies ordinary models; without it the emitter would go into
        // remnant mode and its units would not be Sprite3D objects.
        Eff3D::Effect3D* node = loadEffect("unit.mod", {entry(kRemnant), entry(kOverlayGfx, "glow.gfx")});
        ASSERT_NE(node, nullptr);
        (underSprite ? static_cast<Node*>(carrier) : scene_)->addChild(node);
        Eff3D::CModelEmitter& emitter = emitterOf(node);
        ASSERT_FALSE(emitter.m_RemnantMode) << "an overlay effect keeps copies as models";
        const std::uint16_t unit = 0;
        emitter.InitEffectUnit(&node->effect(), &unit, 1);
        Sprite3D* model = unitModel(emitter, 0);
        if (!underSprite) {
            EXPECT_EQ(model, nullptr);
            node->removeFromParent();
            continue;
        }
        ASSERT_NE(model, nullptr);
        EXPECT_NE(model, carrier);
        EXPECT_EQ(model->getMeshes().size(), carrier->getMeshes().size());
        // One effect means the overlay alone. The mod's own effect is not put on a copy, and the
        // emitting node, itself an effect under the carrier, is not copied along.
        ASSERT_EQ(effectsUnder(*model), 1u);
        EXPECT_EQ(model->getChildren().at(0)->getLocalZOrder(), -1) << "the overlay draws under the copy's own";
        node->removeFromParent();
    }
}

TEST_F(ModelEmitter, TheBatchDrawsTheModelsAtItsOrderAndHandsThemTheMaterial) {
    const std::string png = writeSolidPng("red.png", 4, 4, 255, 0, 0);
    writeModel("red.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson(textureJson(png, "DIFFUSE")), {"a"}, false, ""});
    writeMod("red.mod", "red.c3t");
    Eff3D::Effect3D* node = loadEffect("red.mod", {entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")});
    ASSERT_NE(node, nullptr);
    scene_->addChild(node);
    node->updateEffect(1 / 60.0f);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    ASSERT_EQ(emitter.Models().size(), 1u);
    // The batches are looked at after updateEffect, and the single emitter gives a single batch.
    const std::vector<Eff3D::EffectBatch*>& batches = node->renderer().batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_NE(dynamic_cast<Eff3D::ModelEmitterBatch*>(batches[0]), nullptr);
    EXPECT_TRUE(near(frameAt(), 1, 0, 0)) << "the model drawn by the batch";
    EXPECT_EQ(emitter.Models()[0]->getGlobalZOrder(), batches[0]->order) << "at the batch's place in the group";
    EXPECT_FALSE(emitter.m_RenderFlagsDirty);

    // A T-colour matrix sending red to green reaches the model through the batch.
    auto* material = new Eff3D::EffectMaterial();
    material->autorelease();
    material->tColorEnabled = true;
    material->tColorMatrix = Mat4();
    // Starting from the identity, the first column becomes (0, 1, 0), so an input of red (1, 0, 0)
    // comes out as (0, 1, 0). Clearing element 5 drops the input's green, and blue passes through.
    material->tColorMatrix.m[0] = 0;
    material->tColorMatrix.m[1] = 1;
    material->tColorMatrix.m[5] = 0;
    node->setMaterial(material);
    node->updateEffect(1 / 60.0f);
    EXPECT_TRUE(near(frameAt(), 0, 1, 0)) << "the material's T-colour on the model";
    material->tColorEnabled = false;
    // The flag was changed inside the material the node already holds, with no call on the node,
    // so the renderer has to be told to hand the material on again.
    node->renderer().markMaterialDirty();
    node->updateEffect(1 / 60.0f);
    EXPECT_TRUE(near(frameAt(), 1, 0, 0)) << "T-colour off removes the code";
    ShaderCodeContainer::clearCache();
    node->removeFromParent();
}

TEST_F(ModelEmitter, AnEntryOfAnotherKindInAModelBatchIsReportedAndSkipped) {
    writeMod("unit.mod", "unit.c3t");
    Eff3D::Effect3D* node = loadEffect("unit.mod", {entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")});
    ASSERT_NE(node, nullptr);
    EmitterRecord quad;
    quad.type = 2;
    quad.texture = writeSolidPng("white.png", 4, 4, 255, 255, 255);
    std::ofstream(root_ + "quads.gfx") << Eff3D::gfx_fixtures::gfxText(7, Eff3D::gfx_fixtures::header7(), {quad});
    // This effect stays out of the scene and only lends its emitter, so it must outlive the time
    // that emitter spends in the other effect's batch.
    Eff3D::Effect3D* quads = keep(Eff3D::Effect3D::createWithFile(root_ + "quads.gfx", false, false));
    ASSERT_NE(quads, nullptr);
    ASSERT_FALSE(quads->effect().m_Emitters.empty());
    scene_->addChild(node);
    node->updateEffect(1 / 60.0f);
    Eff3D::EffectBatch& batch = *node->renderer().batches().at(0);
    // The foreign emitter goes in front. Behind the model emitter it would prove nothing, as a
    // draw that gave up at the bad entry would have drawn the model already.
    batch.emitters.insert(batch.emitters.begin(), quads->effect().m_Emitters[0]);
    CapturedErrors errors;
    runFrameAndWait();
    EXPECT_GE(errors.count("ERROR: ModelEmitterBatch::draw invalid emt!"), 1) << errors.joined();
    EXPECT_EQ(emitterOf(node).Models().at(0)->getGlobalZOrder(), batch.order) << "the model emitter after it still drew";
    // The borrowed pointer is taken out before the node leaves, so the batch does not hold an
    // emitter owned by another effect.
    batch.emitters.erase(batch.emitters.begin());
    node->removeFromParent();
}

// The mod's material names "body": on a unit's model that mesh takes the material's texture and
// its normal map, while "lid", which shares the file's material "m" with it, keeps the file's
// two, and so does every mesh of a sprite made from the file afterwards.
TEST_F(ModelEmitter, AUnitsModelTakesTheModsMaterialTexturesOnTheMeshesTheMaterialNamesOnly) {
    // The pictures are all alike because the test compares texture paths, not pixels. The mod
    // names only paint.png; paint_n.png has to lie beside it for the normal map to be found by its
    // name.
    for (const char* png : {"skin.png", "skin_n.png", "paint.png", "paint_n.png"}) writeSolidPng(png, 4, 4, 9, 9, 9);
    const std::string textures = textureJson("skin.png", "DIFFUSE") + ", " + textureJson("skin_n.png", "NORMAL");
    writeModel("lidded.c3t",
               {nodeJsonList({nodeJson("body", {"a"}), nodeJson("lid", {"b"})}), materialJson(textures), {"a", "b"}});
    // Written by hand because writeMod has no material section. The second number counts the
    // sections that follow, here the model and the material.
    std::ofstream(root_ + "lidded.mod") << "7 2" + k(mod_keys::kModel) + "lidded.c3t" + k(mod_keys::kPee) +
                                               "8 1 body 1" + k(pee_keys::kTexture) + "paint.png";
    Eff3D::Effect3D* node = loadEffect("lidded.mod");
    ASSERT_NE(node, nullptr);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    const std::uint16_t unit = 0;
    emitter.InitEffectUnit(&node->effect(), &unit, 1);
    Sprite3D* model = unitModel(emitter, 0);
    ASSERT_NE(model, nullptr);
    CModReader* mod = ModManager::getInstance()->FindMod(root_ + "lidded.mod");
    ASSERT_NE(mod, nullptr);
    // Loaded from the same path after the unit took the mod's textures. If those had been written
    // into data shared through the cache, this sprite would show paint.png too.
    Sprite3D* plain = load(mod->modelPath);
    ASSERT_NE(plain, nullptr);
    struct Case {
        Sprite3D* sprite;
        const char* mesh;
        std::string diffuse, normal;
    };
    const Case cases[] = {{model, "body", "paint.png", "paint_n.png"},
                          {model, "lid", "skin.png", "skin_n.png"},
                          {plain, "body", "skin.png", "skin_n.png"},
                          {plain, "lid", "skin.png", "skin_n.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite == model ? "unit's " : "plain ") + c.mesh);
        std::vector<Mesh*> meshes;
        Sprite3D::getMeshArrayByName(c.sprite, c.mesh, meshes, false);
        ASSERT_EQ(meshes.size(), 1u);
        const Texture2D* diffuse = meshes[0]->getTexture(kTextureDiffuse);
        const Texture2D* normal = meshes[0]->getTexture(kTextureNormal);
        ASSERT_NE(diffuse, nullptr);
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(diffuse->getPath(), root_ + c.diffuse);
        EXPECT_EQ(normal->getPath(), root_ + c.normal);
    }
}

}  // namespace
}  // namespace engine::testing
