// The mod extension on a 3D sprite: its section read from mod files, the timed effects' schedule
// while paused and stepped, and the second UV layers as the frame shows them.
#include <fstream>
#include <optional>
#include <tuple>

#include "effects/Effect3D.h"
#include "effects/EffectShaderCache.h"
#include "engine/2d/DefaultExtTexture.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/base/HashResName.h"
#include "engine/image/Image.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "modfiles/ModApply.h"
#include "modfiles/ModCache.h"
#include "modfiles/ModEx.h"
#include "modfiles/PeeManager.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/modfiles/SquareSprite.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "utils/TextTokenReader.h"

namespace engine::testing {
namespace {

using mod_fixtures::k;
namespace keys = mod_keys;
namespace pee = pee_keys;

// The blanks on both sides keep the token apart from its neighbours, because the reader splits the
// text at white space.
std::string modK(const mod_keys::Key& key) { return std::string(" ") + key.token + " "; }

// A mod of the version with one empty effect list, then the extension text.
std::string modWith(int version, const std::string& extension) {
    // The 1 counts the sections of the mod proper. Whatever follows its empty effect list is left
    // for the extension to read.
    return std::to_string(version) + " 1" + modK(keys::kEffects) + "0 " + extension;
}

// The extension's effect lists: root effects (file, position, scale, rotation, times) and, in
// version 8, each record's key list.
std::string rootEffects(const std::vector<std::string>& records) {
    // The 1 says that one list follows, the one for the model; then come the number of records and
    // the records themselves.
    std::string text = modK(keys::kEffects) + "1" + modK(keys::kModelEffects) + std::to_string(records.size());
    for (const std::string& record : records) text += " " + record;
    return text;
}

// Tests make their extensions through the fixture and either feed them text directly or let them
// read a mod file. Stepping happens by hand on a paused extension, so the expected times are
// exact.
class ModExTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath((test3d::tempFolder() + "/").c_str());
        // Gives the timed effects a real file to load; its only entry sets the draw layer.
        std::ofstream(test3d::tempFolder() + "/fx.gfx")
            << Eff3D::gfx_fixtures::gfxText(7, "1 " + Eff3D::gfx_fixtures::entry(Eff3D::gfx_keys::kDrawLayer, "1"), {});
    }
    void TearDown() override {
        // Drops the one reference each extension was created with, before the caches and the base
        // fixture go away.
        for (ZQModEx* extension : extensions_) extension->release();
        ModManager::getInstance()->clear();
        PeeManager::getInstance()->clear();
        Sprite3DTest::TearDown();
    }
    // The list owns the new object's first reference. Callers get a borrowed pointer that stays
    // good until TearDown and must not release it.
    ZQModEx* extension() { return extensions_.emplace_back(new ZQModEx()); }
    // The mesh twin's UV clock after the next frame: manual, time target, time, second layer on;
    // none without a UV record.
    std::optional<std::tuple<bool, float, float, bool>> uvClockOf(Mesh* mesh) {
        // A frame has to pass first, since the proxy learns of a changed clock only with the next
        // frame.
        runFrameAndWait();
        return onTwin(mesh, [](MeshProxy& twin) -> std::optional<std::tuple<bool, float, float, bool>> {
            const MeshRenderEffects* effects = twin.getEffectSettings();
            const ZqEffect* zq = effects ? effects->zq.get() : nullptr;
            if (!zq) return std::nullopt;
            return std::tuple{zq->manualTime, zq->timeTarget, zq->time, zq->modExtraUV};
        });
    }
    std::string writeMod(const std::string& name, const std::string& text) {
        const std::string path = test3d::tempFolder() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Four texels across, the left half and the right half of one colour each (RGBA): the
    // quarters sample one colour whatever the filtering.
    void writeHalvesPng(const std::string& name, std::array<std::uint8_t, 4> left, std::array<std::uint8_t, 4> right) {
        std::vector<std::uint8_t> pixels;
        // Four texels of four bytes in one row, which is the 4 by 1 image at 32 bits that the next
        // call describes.
        for (const auto& texel : {left, left, right, right}) pixels.insert(pixels.end(), texel.begin(), texel.end());
        Image image;
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 4, 1, 32, false));
        ASSERT_TRUE(image.saveToFile(test3d::tempFolder() + "/" + name, false));
    }

    std::vector<ZQModEx*> extensions_;
};

TEST_F(ModExTest, WithoutAnEffectFolderNamesStandInTheResourceFolder) {
    // Takes back the folder that SetUp chose.
    Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath("");
    const std::string text = "2" + modK(keys::kEffects) + "1" + modK(keys::kModelEffects) +
                             "1 fx\\a.gfx 0 0 0 1000 0 0 0 0 0 0" + modK(keys::kUVModes) + "1 body 1 1" +
                             k(pee::kSpeedMask) + "1 1 glow ";
    ZQModEx* ex = extension();
    CTextTokenReader reader(text);
    ex->readSection(reader, 8);
    ASSERT_EQ(ex->getRootEffects().size(), 1u);
    // Simply joining an empty folder and the name with a slash would give "/fx/a.gfx". The
    // backslash from the mod also has to become a forward slash.
    EXPECT_EQ(ex->getRootEffects()[0].effectFile, "fx/a.gfx") << "not at the file system's root";
    ASSERT_EQ(ex->getUVModes().size(), 1u);
    ASSERT_EQ(ex->getUVModes()[0].layers.size(), 1u);
    EXPECT_EQ(ex->getUVModes()[0].layers[0].maskTexture, "glow.png");
}

TEST_F(ModExTest, SectionFillsEveryRecord) {
    // Two sections, effects and UV modes. The last plain number of an effect record counts its
    // keys: the first has 1, the global order 7.5, and b.gfx has 0. The bone name contains a blank
    // and therefore ends at the line break. The mesh "body" has two layers, the first with 4 keys
    // and the second with 3.
    const std::string text =
        "2" + modK(keys::kEffects) + "2" + modK(keys::kModelEffects) +
        "2 fx\\a.gfx 1 2 3 1500.9 10.7 -45.9 20 0.5 2 1" + modK(keys::kGlobalZ) + "7.5 b.gfx 0 0 0 1000 0 0 0 0 0 0" +
        modK(keys::kBoneEffects) + "1 c.gfx Bip01 Head\n4 5 6 2000 1 2 3 1 3 0" + modK(keys::kUVModes) +
        "1 body 2 4" + k(pee::kMasked) + "tex\\glow mask.tga 3 4" + k(pee::kLoop) + "2 -1" + k(pee::kRepeat) +
        "2 3" + k(pee::kOffset) + "0.25 0.5 3" + k(pee::kSpeedMask) + "5 6 m2" + k(pee::kBlendMode) + "1" +
        k(pee::kSpace) + "1 ";
    ZQModEx* ex = extension();
    CTextTokenReader reader(text);
    ex->readSection(reader, 8);
    // After reading, the reader stands at the start again, so the next token is the section count
    // 2.
    EXPECT_EQ(reader.ReadString(), "2") << "rewound";

    // The expected paths add their own slash, so slashes at the end of the folder name are cut off
    // first.
    std::string base = test3d::tempFolder();
    while (base.back() == '/') base.pop_back();
    ASSERT_EQ(ex->getRootEffects().size(), 2u);
    const ZQModExEffect& a = ex->getRootEffects()[0];
    EXPECT_EQ(a.effectFile, base + "/fx/a.gfx");
    EXPECT_EQ(a.position, Vec3(1, 2, 3));
    // The scale is cut to a whole number of thousandths before the division: 1500.9 becomes 1500
    // and then 1.5. The angles lose their fractions in the same way, toward zero, so -45.9 gives
    // -45.
    EXPECT_FLOAT_EQ(a.scale, 1.5f);
    EXPECT_EQ(a.rotation, Vec3(10, -45, 20));
    EXPECT_FLOAT_EQ(a.startTime, 0.5f);
    EXPECT_FLOAT_EQ(a.endTime, 2);
    EXPECT_TRUE(a.hasGlobalZ);
    EXPECT_FLOAT_EQ(a.globalZ, 7.5f);
    EXPECT_FALSE(ex->getRootEffects()[1].hasGlobalZ) << "no key: the node keeps its own order";

    ASSERT_EQ(ex->getBoneEffects().size(), 1u);
    const ZQModExEffect& c = ex->getBoneEffects()[0];
    EXPECT_EQ(c.boneName, "Bip01 Head");
    EXPECT_EQ(c.position, Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(c.scale, 2);
    EXPECT_EQ(c.rotation, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(c.startTime, 1);
    EXPECT_FLOAT_EQ(c.endTime, 3);

    ASSERT_EQ(ex->getUVModes().size(), 1u);
    const ZQModExUVMode& mode = ex->getUVModes()[0];
    EXPECT_EQ(mode.meshName, "body");
    ASSERT_EQ(mode.layers.size(), 2u);
    const ZQModExUVLayer& first = mode.layers[0];
    // A name without an extension gets ".png", while "mask.tga" keeps the one it has.
    EXPECT_EQ(first.colourTexture, base + "/tex/glow.png");
    EXPECT_EQ(first.maskTexture, base + "/mask.tga");
    EXPECT_EQ(first.speed, Vec2(3, 4));
    EXPECT_EQ(first.loopLimits, Vec2(2, -1));
    EXPECT_EQ(first.repeat, Vec2(2, 3));
    EXPECT_EQ(first.offset, Vec2(0.25f, 0.5f));
    const ZQModExUVLayer& second = mode.layers[1];
    // The key with speed and mask names no colour texture, so this field stays empty.
    EXPECT_EQ(second.colourTexture, "");
    EXPECT_EQ(second.maskTexture, base + "/m2.png");
    EXPECT_EQ(second.speed, Vec2(5, 6));
    EXPECT_EQ(second.blendOff, 1);
    EXPECT_EQ(second.uvSpace, 1);
    // The second layer has no loop or repeat key, so these are the defaults: loops without end and
    // a repeat of 1 on both axes.
    EXPECT_EQ(second.loopLimits, Vec2(-1, -1));
    EXPECT_EQ(second.repeat, Vec2(1, 1));
}

TEST_F(ModExTest, SectionMarkersAndBadKeys) {
    // A version 7 record ends with its two times. The key count at the end exists only in version
    // 8, which is why the records written for that version have one more number.
    const std::string effect = rootEffects({"a.gfx 0 0 0 1000 0 0 0 0 0"});
    // Gives, for each text, the number of effects kept and the one error line expected, or null
    // where no line is looked for. Version 7 reads the section only after its marker and skips the
    // two unused names, while version 8 has no marker and stops at such a name. A path that leaves
    // the folder is reported, yet its record still counts.
    struct Case {
        const char* why;
        int version;
        std::string text;
        std::size_t effects;
        const char* line;
    } cases[] = {
        {"version 7 with the marker", 7, "EDIT_DATA 3" + modK(keys::kAnimation) + "x" + modK(keys::kUnusedNameToo) + "y" + effect, 1, nullptr},
        {"version 7 without it", 7, "OTHER 1" + effect, 0, nullptr},
        {"version 6 reads nothing", 6, "1" + effect, 0, nullptr},
        {"version 8 has no unused names", 8, "1" + modK(keys::kAnimation) + effect, 0, nullptr},
        {"an effect outside the folder", 8, "1" + rootEffects({"../a.gfx 0 0 0 1000 0 0 0 0 0 0"}), 1,
         "path outside the resource folder"},
        {"an unknown layer key", 8, "1" + modK(keys::kUVModes) + "1 m 1 1 zzzz", 0, "ERROR: You use "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ZQModEx* ex = extension();
        // A new capture for each case, so a count of 1 cannot include lines from an earlier one.
        CapturedErrors errors;
        CTextTokenReader reader(c.text);
        ex->readSection(reader, c.version);
        EXPECT_EQ(ex->getRootEffects().size(), c.effects);
        if (c.line) {
            EXPECT_EQ(errors.count(c.line), 1) << errors.joined();
        }
    }
    // The unknown key is named in hexadecimal with the mod path and the newest version.
    ZQModEx* ex = extension();
    const std::string path = writeMod("bad.mod", modWith(8, "1" + modK(keys::kUVModes) + "1 m 1 1 zzzz"));
    CapturedErrors errors;
    // The unknown key is reported, but the file still counts as read.
    ASSERT_TRUE(ex->initWithFile(path));
    char line[160];
    // The key appears as the eight-digit hash of its name, so the expected line is built with the
    // same hash function.
    std::snprintf(line, sizeof line, "ERROR: You use %08X mode in mod:%s but not support in this Engine that only support version:8!",
                  HashResName("zzzz"), path.c_str());
    EXPECT_EQ(errors.count(line), 1) << errors.joined();
}

// start 1 end 2: off, on within (1, 2), off after; start -1 end 0: always on and not listed;
// start 0 end 0: listed, on throughout; start 1.5 end 0: off until 1.5, then on.
TEST_F(ModExTest, TimedEffectsFollowTheExtensionClockWhenStepped) {
    const std::string path = writeMod(
        "timed.mod", modWith(8, "1" + rootEffects({"fx.gfx 0 0 0 1000 0 0 0 1 2 0", "fx.gfx 0 0 0 1000 0 0 0 -1 0 0",
                                                    "fx.gfx 0 0 0 1000 0 0 0 0 0 0", "fx.gfx 0 0 0 1000 0 0 0 1.5 0 0"})));
    Sprite3D* sprite = show(keep(squareSprite("m", {0, 0, 1}, solidTexture(255, 255, 255))));
    ZQModEx* ex = extension();
    ASSERT_TRUE(ex->initWithFile(path));
    // Paused before apply, so no frame can move the clock and time advances only through stepAnim.
    ex->setPause(true);
    ex->apply(sprite);
    const std::vector<Eff3D::Effect3D*> listed = ex->getEffect3DList();
    ASSERT_EQ(listed.size(), 3u);
    std::vector<Eff3D::Effect3D*> children;
    for (Node* child : sprite->getChildren())
        if (auto* effect = dynamic_cast<Eff3D::Effect3D*>(child)) children.push_back(effect);
    ASSERT_EQ(children.size(), 4u);
    // The children stand in the order of the records. The second one, with start -1 and end 0, is
    // not in the list because there is nothing to switch.
    EXPECT_EQ(listed, (std::vector<Eff3D::Effect3D*>{children[0], children[2], children[3]}));
    Eff3D::Effect3D* unlisted = children[1];

    auto states = [&] {
        std::vector<bool> on;
        for (Eff3D::Effect3D* effect : listed) on.push_back(effect->isEnabled());
        return on;
    };
    // At time 0 the effects that start at 1 and 1.5 are off, and the one with start 0 is on.
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    Mesh* mesh = sprite->getMeshByName("m");
    using Clock = std::tuple<bool, float, float, bool>;
    EXPECT_EQ(uvClockOf(mesh), Clock(true, 0, 0, true)) << "paused: manual time; applied: the second layer";
    // Frames alone must not advance a paused extension.
    for (int frame = 0; frame < 3; ++frame) runFrameAndWait();
    EXPECT_FLOAT_EQ(ex->getTotalTime(), 0) << "the paused entry does not run";
    // The totals run 0.5, 1.25, 1.75 and 2.25. At 1.25 the first effect is inside its span from 1
    // to 2, at 1.75 the last one has passed its start of 1.5, and at 2.25 the first has ended.
    struct Step {
        float dt;
        std::vector<bool> on;
    } steps[] = {{0.5f, {false, true, false}}, {0.75f, {true, true, false}}, {0.5f, {true, true, true}},
                 {0.5f, {false, true, true}}};
    float total = 0;
    for (const Step& step : steps) {
        ex->stepAnim(step.dt);
        total += step.dt;
        EXPECT_FLOAT_EQ(ex->getTotalTime(), total);
        EXPECT_EQ(states(), step.on) << total;
        EXPECT_TRUE(unlisted->isEnabled()) << total;
        EXPECT_EQ(uvClockOf(mesh), Clock(true, total, total, true)) << "the clock follows the total time";
    }
    ex->reset();
    // After the reset the time target is 0 while the time itself still holds the last total, 2.25.
    EXPECT_EQ(uvClockOf(mesh), Clock(true, 0, total, true)) << "reset while paused: the targets, not the time";
    EXPECT_FLOAT_EQ(ex->getTotalTime(), 0);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false})) << "reset turns off what starts later";
    EXPECT_TRUE(unlisted->isEnabled());
}

// A diffuse texture red on the left, blue on the right, sampled at the left quarter:
// ModExtraUV0 shifts the coordinates by the offset, ModExtraUV1 multiplies by the mask, and
// ModExtraUV2 blends the colour texture in where the mask's red is.
TEST_F(ModExTest, LayersShowInPixels) {
    writeHalvesPng("diffuse.png", {255, 0, 0, 255}, {0, 0, 255, 255});
    writeSolidPng("mask.png", 2, 2, 128, 0, 0);
    writeSolidPng("full.png", 2, 2, 255, 255, 255);
    writeSolidPng("green.png", 2, 2, 0, 255, 0);
    // The sampled point lies in the red half. An offset of 0.5 moves it from a quarter to three
    // quarters of the width, into the blue. The mask's red of 128 leaves 128/255 of the red. A
    // full mask lets the green texture replace the diffuse colour entirely.
    struct Case {
        const char* variant;
        std::string layer;
        float r, g, b;
    } cases[] = {
        {"ModExtraUV0", "1" + k(pee::kOffset) + "0.5 0", 0, 0, 1},
        {"ModExtraUV1", "1" + k(pee::kSpeedMask) + "0 0 mask", 128 / 255.0f, 0, 0},
        {"ModExtraUV2", "1" + k(pee::kMasked) + "green full 0 0", 0, 1, 0},
    };
    // Numbers the mod files so that each case reads its own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Texture2D* diffuse = GlobalFunc::LoadTextureWithDefaultExt(test3d::tempFolder() + "/diffuse.png");
        ASSERT_NE(diffuse, nullptr);
        Sprite3D* sprite = show(keep(squareSprite("m", {0, 0, 1}, diffuse)));
        const std::string path =
            writeMod("layer" + std::to_string(n++) + ".mod", modWith(8, "1" + modK(keys::kUVModes) + "1 m 1 " + c.layer));
        ZQModEx* ex = extension();
        ASSERT_TRUE(ex->initWithFile(path));
        ex->apply(sprite);
        ASSERT_EQ(ex->getActiveLayers().size(), 1u);
        Mesh* mesh = sprite->getMeshByName("m");
        ASSERT_NE(mesh->getMaterialObj(), nullptr);
        ASSERT_NE(mesh->getMaterialObj()->getCustomShaderCode(), nullptr);
        // The key of the custom shader tells which variant the layer's keys selected, so a wrong
        // choice shows even where the colour happens to fit.
        EXPECT_EQ(mesh->getMaterialObj()->getCustomShaderCode()->getKey(), c.variant);
        EXPECT_TRUE(near(frameAt(-0.25f, 0), c.r, c.g, c.b));
        // Takes the sprite off the scene, or it would still be drawn at the sampled point in the
        // next case.
        sprite->removeFromParent();
    }
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Speed 100 moves 0.5 a second. A loop limit of 0 never moves its axis, -1 never stops, and 1
// stops once the bias wrapped once.
TEST_F(ModExTest, LayerBiasWrapsUntilItsLoopsAreDone) {
    Sprite3D* sprite = show(keep(squareSprite("m", {0, 0, 1}, solidTexture(255, 255, 255))));
    // At 0.5 a second the bias is 0.25 after the first step, 0.75 after 1.5 seconds, and 1.25
    // after 2.5 seconds, which wraps to 0.25. With limit 0 the x axis stays at 0 throughout.
    struct Case {
        const char* limits;
        std::vector<Vec2> biases;  // after steps of 0.5, 1 and 1 seconds
    } cases[] = {
        {"0 -1", {{0, 0.25f}, {0, 0.75f}, {0, 0.25f}}},
        {"1 -1", {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.25f}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limits);
        // The layer has two keys: the speed, 100 on both axes, and the loop limits of the case.
        const std::string path = writeMod("loop" + std::to_string(n++) + ".mod",
                                          modWith(8, "1" + modK(keys::kUVModes) + "1 m 1 2" + k(pee::kSpeed) +
                                                         "100 100" + k(pee::kLoop) + c.limits));
        ZQModEx* ex = extension();
        ASSERT_TRUE(ex->initWithFile(path));
        ex->setPause(true);
        // Both cases use the same sprite, but each reads the bias from its own extension, which
        // starts at 0.
        ex->apply(sprite);
        ASSERT_EQ(ex->getActiveLayers().size(), 1u);
        const float steps[] = {0.5f, 1, 1};
        for (int i = 0; i < 3; ++i) {
            ex->stepAnim(steps[i]);
            const Vec2 bias = ex->getActiveLayers()[0].bias;
            EXPECT_NEAR(bias.x, c.biases[i].x, 1e-5) << i;
            EXPECT_NEAR(bias.y, c.biases[i].y, 1e-5) << i;
        }
    }
    // One more second: the limited axis has run its loop and stays.
    ZQModEx* last = extensions_.back();
    last->stepAnim(1);
    EXPECT_NEAR(last->getActiveLayers()[0].bias.x, 0.25f, 1e-5);
    EXPECT_NEAR(last->getActiveLayers()[0].bias.y, 0.75f, 1e-5);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A mod with extension data is applied through an extension the sprite keeps; a plain mod
// drops it again.
TEST_F(ModExTest, SynchronousModApplyHandsExtensionDataToTheSprite) {
    Sprite3D* sprite = show(keep(squareSprite("m", {0, 0, 1}, solidTexture(255, 255, 255))));
    const std::string extended = writeMod("ext.mod", modWith(8, "1" + modK(keys::kUVModes) + "1 m 1 1" +
                                                                    k(pee::kOffset) + "0.5 0"));
    // This file ends after its effect list. With nothing left for an extension to read, applying
    // it must not create one.
    const std::string plain = writeMod("plain.mod", "8 1" + modK(keys::kEffects) + "0");
    ASSERT_TRUE(applyModSync(*sprite, extended));
    // The sprite holds its extension under a more general type, so the cast also checks that the
    // right kind was put there.
    auto* extension = dynamic_cast<ZQModEx*>(sprite->getModExtension());
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getActiveLayers().size(), 1u);
    ASSERT_NE(sprite->getMeshByName("m")->getMaterialObj()->getCustomShaderCode(), nullptr);
    EXPECT_EQ(sprite->getMeshByName("m")->getMaterialObj()->getCustomShaderCode()->getKey(), "ModExtraUV0");
    ASSERT_TRUE(applyModSync(*sprite, plain));
    // Applying the plain mod has to remove the extension left by the one before, or its UV layer
    // would stay on the sprite.
    EXPECT_EQ(sprite->getModExtension(), nullptr);
    // Draws the sprite once more after the extension has gone, so the frame has to manage without
    // it.
    runFrameAndWait();
}

}  // namespace
}  // namespace engine::testing
