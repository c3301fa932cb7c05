// After-images: model emitters that copy the carrying 3D sprite with no overlay effect keep, per
// unit, a frozen copy of the sprite's meshes posed by the remnant type and drawn through record 99.
#include <cmath>

#include "effects/BatchRecords.h"
#include "effects/EffectRenderer.h"
#include "effects/ModelBatches.h"
#include "effects/ModelRemnants.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshSkin.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3DClipState.h"
#include "tests/modfiles/ModelEmitterFixtures.h"

namespace engine::testing {
namespace {

using namespace Eff3D::gfx_keys;
using Eff3D::ModelRemnantItem;
using Eff3D::RemnantDrawRecord;
using Eff3D::RemnantMeshCommandItem;

// The remnant records of one frame of the effect, decoded.
struct RemnantRecord {
    Vec4 colour;
    std::uint32_t blendSrc;
    // The row count is filled in even when the record carries no palette, so it tells the size of
    // the mesh's palette, not how many rows follow.
    std::int32_t rows;
    bool useColour, hasPalette;
    float firstRowW;
};

// Adds what remnant tests need to the emitter fixture: a carrier that may play its clip, effects
// whose emitter copies that carrier, and a reader for the draw records. Tests that change the
// director's animation interval rely on TearDown to put it back.
class ModelRemnant : public ModelEmitter {
protected:
    // The records the node's model batch writes for a frame with the node's displayed colour.
    static std::vector<RemnantRecord> remnantRecords(Eff3D::Effect3D& node, const Vec4& displayed) {
        ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
        // Whatever is already in the shared command buffer is left alone; decoding starts where
        // this draw begins to write.
        const std::uint32_t start = buffer->getUsedSize();
        node.renderer().setDisplayColor(displayed);
        // The batch is drawn directly with default matrices instead of running a frame, so the
        // records can be read from the buffer right after they are written.
        node.renderer().batches().at(0)->draw(Mat4(), Mat4(), Mat4(), 0, 0);
        std::vector<RemnantRecord> records;
        // There is no fixed step, since records differ in length. With a palette of three rows a
        // record is 48 bytes longer than one without, so each step is computed from the record's
        // own row count and palette byte.
        for (std::uint32_t at = start; at < buffer->getUsedSize();) {
            const std::uint8_t* r = buffer->writtenAt(at);
            EXPECT_EQ(readCommandHeader(r).id, RemnantDrawRecord::kId);
            RemnantRecord rec{readCommandField<Vec4>(r, RemnantDrawRecord::kColor),
                              readCommandField<std::uint32_t>(r, RemnantDrawRecord::kBlendSrc),
                              readCommandField<std::int32_t>(r, RemnantDrawRecord::kPaletteRows),
                              r[RemnantDrawRecord::kUseColor] != 0, r[RemnantDrawRecord::kHasPalette] != 0, NAN};
            // Without a palette the bytes at that offset are not part of this record, so the field
            // stays NAN, which fails a comparison instead of passing by chance.
            if (rec.hasPalette) rec.firstRowW = readCommandField<Vec4>(r, RemnantDrawRecord::kPalette).w;
            at += std::uint32_t(RemnantDrawRecord::sizeFor(std::uint32_t(rec.rows), rec.hasPalette));
            records.push_back(rec);
        }
        return records;
    }
    void TearDown() override {
        // The director is shared, so the interval goes back before the base class takes the rest
        // down.
        Director::getInstance()->setAnimationInterval(interval_);
        ModelEmitter::TearDown();
    }
    // The skinned cube in the scene, playing its clip from the start when asked.
    Sprite3D* carrier(bool playing) {
        // The file clip.c3t holds both the skinned cube and the clip, so it is loaded once as a
        // sprite and once as an animation.
        Sprite3D* sprite = show(load(root_ + "clip.c3t"));
        if (sprite && playing) {
            Animation3D* clip = Animation3D::create(root_ + "clip.c3t", "");
            // EXPECT is used because the ASSERT macros return without a value and cannot stand in
            // a function that returns a pointer; hence the null tests around the uses.
            EXPECT_NE(clip, nullptr);
            if (clip) { EXPECT_TRUE(sprite->ensureClipState().playAnim(clip, true, 0)); }
            // Root moves 1 along x over the whole clip, so at t seconds its x is t divided by this
            // duration. The tests turn expected times into palette values that way.
            clipDuration_ = clip ? clip->getDuration() : 1;
        }
        return sprite;
    }
    Eff3D::Effect3D* remnantEffect(Node* parent, std::vector<std::string> keys, const std::string& gfx) {
        // Copying the carrier without an overlay key is what puts the emitter into remnant mode.
        keys.push_back(entry(kRemnant));
        writeMod("unit.mod", "unit.c3t");  // copies use no mod, but the resource names one
        Eff3D::Effect3D* node = loadEffect("unit.mod", std::move(keys), gfx);
        // With a null parent the effect stays out of the scene, which is enough for tests that
        // look only at the emitter or its resource.
        if (node && parent) parent->addChild(node);
        return node;
    }
    // Root's x translation in the first palette row of the item's first mesh.
    static float rootX(const RemnantMeshCommandItem& item) { return item.palette.empty() ? NAN : item.palette[0].w; }
    // In remnant mode the unit slots hold ModelRemnantItem objects, so the cast is right only for
    // such emitters, and unitModel of the base fixture must not be used on them. An empty slot
    // comes back as null.
    static ModelRemnantItem* remnantOf(Eff3D::CModelEmitter& emitter, std::uint16_t i) {
        return static_cast<ModelRemnantItem*>(emitter.Store().m_Unit[i]);
    }
    // The remnant of the emitter's first live unit.
    static ModelRemnantItem* liveRemnant(Eff3D::CModelEmitter& emitter) {
        const std::vector<std::uint16_t> live = emitter.Store().Live();
        // Null when nothing is alive, so tests check the result before using it.
        return live.empty() ? nullptr : remnantOf(emitter, live[0]);
    }

    // Read when the fixture is constructed, before a test body can change the interval.
    float interval_ = Director::getInstance()->getAnimationInterval();
    // Starts at 1 so that dividing by it stays valid when no clip was played.
    float clipDuration_ = 1;
};

TEST_F(ModelRemnant, TheTimingSwitchesChooseTheTypeAndTheRemnantBatch) {
    struct Case {
        std::vector<std::string> keys;
        int type;
    };
    // kRemnantB gives 5 and no switch gives 4. Under kRemnantA the start frame and the delay
    // decide: both give 3, the start frame alone 2, the delay alone 1, neither 0. A start frame of
    // -1 counts as none, which is why the fifth row is 1 and not 3.
    const Case cases[] = {
        {{entry(kRemnantB)}, 5},
        {{}, 4},
        {{entry(kRemnantA), entry(kRemnantTime, "10"), entry(kRemnantSpan, "3")}, 3},
        {{entry(kRemnantA), entry(kRemnantTime, "10")}, 2},
        {{entry(kRemnantA), entry(kRemnantTime, "-1"), entry(kRemnantSpan, "3")}, 1},
        {{entry(kRemnantA)}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // No parent is needed, as the type is settled when the effect is loaded. The counter gives
        // each row its own file, because effects are cached by path.
        Eff3D::Effect3D* node = remnantEffect(nullptr, c.keys, "type" + std::to_string(n++) + ".gfx");
        ASSERT_NE(node, nullptr);
        Eff3D::CModelEmitter& emitter = emitterOf(node);
        EXPECT_TRUE(emitter.m_RemnantMode);
        EXPECT_EQ(emitter.m_RemnantType, c.type);
        ASSERT_NE(emitter.m_RemnantBatch, nullptr);
        EXPECT_EQ(emitter.m_RemnantBatch->type, c.type);
    }
}

TEST_F(ModelRemnant, ItemsCopyTheCarriersMeshesAndNeedA3DSpriteParent) {
    Sprite3D* sprite = carrier(false);
    ASSERT_NE(sprite, nullptr);
    // These bytes become the remnant's colour: 255/255 is 1, 51/255 is 0.2 and the opacity 102/255
    // is 0.4. They are set before the unit is made, since the colour is checked with no update in
    // between.
    sprite->setColor({255, 51, 0});
    sprite->setOpacity(102);
    for (bool underSprite : {false, true}) {
        SCOPED_TRACE(underSprite);
        Eff3D::Effect3D* node =
            remnantEffect(underSprite ? static_cast<Node*>(sprite) : scene_, {}, underSprite ? "a.gfx" : "b.gfx");
        ASSERT_NE(node, nullptr);
        Eff3D::CModelEmitter& emitter = emitterOf(node);
        const std::uint16_t unit = 0;
        emitter.InitEffectUnit(&node->effect(), &unit, 1);
        ModelRemnantItem* remnant = remnantOf(emitter, 0);
        if (!underSprite) {
            EXPECT_EQ(remnant, nullptr) << "no remnants without a 3D sprite to copy";
            node->removeFromParent();
            continue;
        }
        ASSERT_NE(remnant, nullptr);
        // There is one item for each mesh of the carrier, in mesh order.
        ASSERT_EQ(remnant->items().size(), sprite->getMeshes().size());
        EXPECT_EQ(remnant->colour, Vec4(1, 0.2f, 0, 0.4f)) << "the carrier's displayed colour";
        const RemnantMeshCommandItem& item = *remnant->items()[0];
        EXPECT_NE(item.proxy, nullptr);
        EXPECT_EQ(item.blendSrc, 0x0302u);
        EXPECT_EQ(item.cullSide, 0x0405u);
        EXPECT_EQ(item.palette.size(), 3u) << "one bone: three rows";
        // The palette has been captured but not yet written to a record; the first draw sends it
        // and clears the flag.
        EXPECT_TRUE(item.paletteDirty);
        emitter.ReleaseUnits(&node->effect(), &unit, 1);
        EXPECT_EQ(remnantOf(emitter, 0), nullptr);
        node->removeFromParent();
    }
}

TEST_F(ModelRemnant, TypeTwoCapturesAtTheStartFrameOnceAndRefreshesFromThatPose) {
    // Start frames are turned into seconds with this interval, so frame 10 stands for 10 / 30 =
    // 0.333 s whatever interval the director had before.
    Director::getInstance()->setAnimationInterval(1 / 30.0f);
    Sprite3D* sprite = carrier(true);
    ASSERT_NE(sprite, nullptr);
    Eff3D::Effect3D* node = remnantEffect(
        sprite, {entry(kRemnantA), entry(kRemnantTime, "10"), entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")},
        "two.gfx");
    ASSERT_NE(node, nullptr);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    ASSERT_EQ(emitter.m_RemnantType, 2);
    // Capturing has to move the carrier's clip to the start frame and back, so its time is noted
    // first for comparison.
    const float before = sprite->getClipState()->getCurAnimTime();
    // The first update emits the unit. The emitter's own Update is then called directly, so that
    // the test steps the remnants without emission or a frame in between.
    node->updateEffect(1 / 60.0f);
    emitter.Update(&node->effect(), nullptr);
    ModelRemnantItem* remnant = liveRemnant(emitter);
    ASSERT_NE(remnant, nullptr);
    ASSERT_TRUE(emitter.m_PoseCaptured);
    // 0.333 s divided by the clip's length is the share of the clip that has passed, and so root's
    // x.
    const float expected = (10 / 30.0f) / clipDuration_;
    EXPECT_NEAR(rootX(*remnant->items()[0]), expected, 1e-3) << "posed at 0.333 s of the clip";
    EXPECT_NEAR(sprite->getClipState()->getCurAnimTime(), before, 1e-5) << "the carrier goes back to its time";
    ASSERT_EQ(emitter.m_Pose.size(), 1u);
    // The kept pose has one list of rows for each mesh: one mesh here, with three rows for its
    // single bone.
    ASSERT_EQ(emitter.m_Pose[0].size(), 3u);
    EXPECT_NEAR(emitter.m_Pose[0][0].w, expected, 1e-3);

    // The pose is kept, not captured again: a remnant asking for it (as new ones do) is set
    // from the kept one, once.
    EXPECT_TRUE(remnant->refresh);
    // Root's x stays between 0 and 1 in the clip, so a 7 in the item can only have come from the
    // kept pose; a new capture would have brought back 0.333.
    emitter.m_Pose[0][0].w = 7;
    emitter.Update(&node->effect(), nullptr);
    EXPECT_FLOAT_EQ(rootX(*remnant->items()[0]), 7);
    EXPECT_FALSE(remnant->refresh);
    // The flag is now clear, so this second change must not reach the item.
    emitter.m_Pose[0][0].w = 8;
    emitter.Update(&node->effect(), nullptr);
    EXPECT_FLOAT_EQ(rootX(*remnant->items()[0]), 7) << "refreshed no more than asked";
}

TEST_F(ModelRemnant, EachTypeCapturesAtItsOwnTime) {
    Director::getInstance()->setAnimationInterval(1 / 30.0f);
    Sprite3D* sprite = carrier(true);
    ASSERT_NE(sprite, nullptr);
    Sprite3DClipState& clip = *sprite->getClipState();
    // Seconds of the clip each remnant shows at an age of 500 ms, the carrier standing at
    // 0.2 s when the unit starts; a delay of 3 frames is 100 ms, a start frame of 10 is 0.333 s.
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        float shown;
    };
    // The sums give 0.6 s for type 1, 0.733 s for type 3 and 0.2 s for type 0. The first two go on
    // with the unit's age less the delay, while the last stays at the pose it began with.
    const Case cases[] = {
        {"1: from the recorded time once the delay passed", {entry(kRemnantA), entry(kRemnantSpan, "3")}, 0.5f + 0.2f - 0.1f},
        {"3: from the start frame once the delay passed",
         {entry(kRemnantA), entry(kRemnantTime, "10"), entry(kRemnantSpan, "3")}, 0.5f - 0.1f + 10 / 30.0f},
        {"0: the pose of its start", {entry(kRemnantA)}, 0.2f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from the same carrier pose. Setting the time alone is not enough,
        // because the bone matrices have to be brought up to it before the unit is made.
        clip.goToAnimTime(0.2f);
        sprite->getSkeleton()->updateBoneMatrix();  // as the carrier's own update does
        std::vector<std::string> keys = c.keys;
        keys.insert(keys.end(), {entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")});
        Eff3D::Effect3D* node = remnantEffect(sprite, keys, "capture" + std::to_string(n++) + ".gfx");
        ASSERT_NE(node, nullptr);
        Eff3D::CModelEmitter& emitter = emitterOf(node);
        node->updateEffect(1 / 60.0f);
        const std::vector<std::uint16_t> live = emitter.Store().Live();
        ASSERT_EQ(live.size(), 1u);
        // The age is written into the store instead of waiting half a second, so the expected time
        // does not depend on how long frames take.
        emitter.Store().m_Age[live[0]] = 500;
        emitter.Update(&node->effect(), nullptr);
        // The expected seconds are divided by the clip's length, as root's x is the share of the
        // clip that has passed.
        EXPECT_NEAR(rootX(*remnantOf(emitter, live[0])->items()[0]), c.shown / clipDuration_, 1e-3);
        EXPECT_NEAR(clip.getCurAnimTime(), 0.2f, 1e-5) << "the carrier keeps its time";
        // Otherwise this pass's effect would still hang under the carrier during the next one.
        node->removeFromParent();
    }
}

TEST_F(ModelRemnant, ThePaletteWalkStopsAtTheShorterOfTheItemsAndTheMeshes) {
    const std::string part = R"({"meshpartid": "%", "materialid": "m", "bones": [{"node": "root", "transform": )"
                             R"([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
    // Works on a copy of the template, so the placeholder is still there for the second part. Both
    // parts hang on the same bone, which gives two skinned meshes with three rows each.
    auto partOf = [&](const char* id) { return std::string(part).replace(part.find('%'), 1, id); };
    const std::string two = nodeJsonList({R"({"id": "body", "parts": [)" + partOf("a") + ", " + partOf("b") + "]}",
                                          R"({"id": "root", "skeleton": true})"});
    writeModel("two.c3t", {two, materialJson(""), {"a", "b"}, true});
    Sprite3D* pair = show(load(root_ + "two.c3t"));
    Sprite3D* single = carrier(false);
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(pair->getMeshes().size(), 2u);
    ASSERT_EQ(single->getMeshes().size(), 1u);
    // This effect only supplies the emitter resource that init takes; no unit is made from it.
    Eff3D::Effect3D* node = remnantEffect(nullptr, {}, "walk.gfx");
    ASSERT_NE(node, nullptr);
    const Eff3D::CModelEmitterRes& res = emitterOf(node).ModelRes();

    // Items made by hand belong to no emitter, so the test holds the reference from new and has to
    // release them itself.
    auto* fromPair = new ModelRemnantItem();
    fromPair->init(*pair, res);
    // Two items meet a sprite with one mesh: the first item is filled, and the walk ends before
    // reading a second mesh that is not there.
    fromPair->capturePalettes(*single, 0, true);
    ASSERT_EQ(fromPair->items().size(), 2u);
    EXPECT_EQ(fromPair->items()[0]->palette.size(), 3u);
    EXPECT_TRUE(fromPair->items()[1]->palette.empty()) << "no mesh to read for the second item";
    fromPair->release();

    auto* fromSingle = new ModelRemnantItem();
    fromSingle->init(*single, res);
    // The other way round, two meshes meet one item, and the second mesh is left unread.
    fromSingle->capturePalettes(*pair, 0, true);
    ASSERT_EQ(fromSingle->items().size(), 1u);
    EXPECT_EQ(fromSingle->items()[0]->palette.size(), 3u);
    fromSingle->setPalettes({{}, {}, {}});  // a longer snapshot changes only the items there are
    EXPECT_TRUE(fromSingle->items()[0]->palette.empty());
    fromSingle->release();
}


TEST_F(ModelRemnant, RecordsCarryTheColourRuleAndThePaletteOnlyWhenItChanged) {
    Sprite3D* sprite = carrier(false);
    ASSERT_NE(sprite, nullptr);
    Eff3D::Effect3D* node =
        remnantEffect(sprite, {entry(kRemnantA), entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")}, "rec.gfx");
    ASSERT_NE(node, nullptr);
    node->updateEffect(1 / 60.0f);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    ASSERT_NE(liveRemnant(emitter), nullptr);
    // Each call draws the batch once, so its result shows what changed since the call before. That
    // matters for the palette, which is sent only after a change.
    auto frame = [&](const Vec4& displayed) { return remnantRecords(*node, displayed); };
    // The node's own colour is white: the meshes keep theirs.
    node->setColor({255, 255, 255});
    std::vector<RemnantRecord> records = frame({1, 1, 1, 1});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].useColour);
    EXPECT_TRUE(records[0].hasPalette) << "the first record carries the captured palette";
    EXPECT_EQ(records[0].rows, 3);
    // The carrier plays no clip, so root stands at its origin and the translation is 0.
    EXPECT_FLOAT_EQ(records[0].firstRowW, 0);

    node->setColor({0, 255, 0});
    node->setOpacity(128);
    // The displayed colour passed in is white again. The tint in the record therefore comes from
    // the node's own colour and opacity.
    records = frame({1, 1, 1, 1});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].useColour) << "a tinted node";
    EXPECT_FALSE(records[0].hasPalette) << "unchanged since the last record";
    EXPECT_EQ(records[0].rows, 3);
    EXPECT_EQ(records[0].colour, Vec4(0, 1, 0, 128 / 255.0f)) << "the item's white times the node's colour";
    node->setColor({255, 255, 255});
    node->setOpacity(255);
}

TEST_F(ModelRemnant, UnitColoursTakeTheirBytesAndScaleTheItemsAlphaBeforeTheNodeTint) {
    Sprite3D* sprite = carrier(false);
    ASSERT_NE(sprite, nullptr);
    Eff3D::Effect3D* node = remnantEffect(sprite,
                                          {entry(kRemnantA), entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000"),
                                           entry(kStartColor, "255 255 255 255 255 255 255 255")},
                                          "coloured.gfx");
    ASSERT_NE(node, nullptr);
    node->updateEffect(1 / 60.0f);
    Eff3D::CModelEmitter& emitter = emitterOf(node);
    Eff3D::CEffectUnitStore& s = emitter.Store();
    ASSERT_TRUE(s.m_Color) << "a colour key gives the units colours";
    ASSERT_EQ(s.Live().size(), 1u);
    const std::uint16_t unit = s.Live()[0];
    // The bytes are written into the store after the update, and only draws follow, so nothing
    // sets them anew. As fractions, 51, 102 and 255 are 0.2, 0.4 and 1.
    s.m_Color[unit] = {51, 102, 255, 128};
    liveRemnant(emitter)->colour = {1, 1, 1, 0.5f};
    struct Case {
        Color3B node;
        Vec4 expected;
    };
    // The alpha is the item's 0.5 times 128/255, about 0.251, in both rows. The second node colour
    // has no green, so 0.4 times 0 gives 0 while red and blue stay.
    const Case cases[] = {
        {{255, 255, 255}, {0.2f, 0.4f, 1, 0.5f * 128 / 255}},
        {{255, 0, 255}, {0.2f, 0, 1, 0.5f * 128 / 255}},
    };
    for (const Case& c : cases) {
        node->setColor(c.node);
        const std::vector<RemnantRecord> records = remnantRecords(*node, {1, 1, 1, 1});
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(records[0].useColour) << "units with colours";
        // Walks x, y, z and w of both vectors as four consecutive floats. A tolerance is needed
        // because the values are products of fractions that a float cannot hold exactly.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR((&records[0].colour.x)[k], (&c.expected.x)[k], 1e-6) << k;
    }
    node->setColor({255, 255, 255});
}

TEST_F(ModelRemnant, APaletteByteOfZeroLeavesTheTwinsPaletteAndSizesFollowIt) {
    // A buffer of the test's own, so the first record starts at offset 0 and the sizes can be
    // checked exactly.
    ZQCommandBuffer buffer("test", 4096);
    auto* item = new RemnantMeshCommandItem();
    // The proxy has to exist before drawing: running a record puts the palette into the proxy's
    // command, which is read back below.
    item->createProxy();
    const Vec4 rows[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    item->setPalette(rows, 3);
    // The first draw writes the rows and clears paletteDirty; the second, with nothing changed,
    // writes a record that ends where the palette would begin.
    item->draw(buffer, Mat4(), false, {});
    item->draw(buffer, Mat4(), false, {});
    ASSERT_FALSE(item->paletteDirty);
    // Three rows of four floats take 16 bytes each, so 48 bytes follow the fixed part.
    const std::uint32_t withPalette = RemnantDrawRecord::kPalette + 3 * 16;
    ASSERT_EQ(buffer.getUsedSize(), withPalette + RemnantDrawRecord::kPalette);
    // Running a record returns its length in bytes, which is how the reader finds the next one; a
    // wrong length would make it decode from the middle of a record.
    EXPECT_EQ(Eff3D::RCMD_RemnantMeshCommandItemDraw_impl(buffer.writtenAt(0)), withPalette);
    const dmath::Vec4* kept = item->proxy->command.getMatrixPalette();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[2].w, 12);
    EXPECT_EQ(Eff3D::RCMD_RemnantMeshCommandItemDraw_impl(buffer.writtenAt(withPalette)), RemnantDrawRecord::kPalette);
    // Both the pointer and the values must survive the second record, so the address is compared
    // here and a row's content after it.
    ASSERT_EQ(item->proxy->command.getMatrixPalette(), kept) << "a record without palette keeps the twin's";
    EXPECT_EQ(kept[1].x, 5);
    item->release();
}

TEST_F(ModelRemnant, APremultipliedDiffuseTextureTurnsSourceAlphaIntoOne) {
    Sprite3D* sprite = carrier(false);
    ASSERT_NE(sprite, nullptr);
    Eff3D::Effect3D* node = remnantEffect(nullptr, {}, "pma.gfx");
    ASSERT_NE(node, nullptr);
    for (bool premultiplied : {false, true}) {
        SCOPED_TRACE(premultiplied);
        const std::uint8_t pixel[4] = {255, 255, 255, 255};
        auto* image = new Image();
        // The two passes use the same white pixel and differ only in the premultiplied flag, so
        // the flag alone must account for the change of blend factor.
        ASSERT_TRUE(image->initWithRawData(pixel, 4, 1, 1, 8, premultiplied));
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image, false));
        image->release();
        // The texture is set before init, because the item picks its blend factors from the mesh's
        // diffuse texture there; a new remnant is made for each pass for the same reason.
        sprite->getMeshes()[0]->setDiffuseTexture(texture);
        auto* remnant = new ModelRemnantItem();
        remnant->init(*sprite, emitterOf(node).ModelRes());
        // Premultiplied colours already contain their alpha, so the source factor is 1;
        // multiplying by alpha again would darken them. The destination factor is the same in both
        // passes.
        EXPECT_EQ(remnant->items()[0]->blendSrc, premultiplied ? 1u : 0x0302u);
        EXPECT_EQ(remnant->items()[0]->blendDst, 0x0303u);
        remnant->release();
        texture->release();
    }
}

TEST_F(ModelRemnant, ARemnantLeftBehindDrawsTheCarriersMeshInTheNodesColour) {
    const std::string png = writeSolidPng("white.png", 4, 4, 255, 255, 255);
    const std::string part = R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": )"
                             R"([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
    const std::string nodes = nodeJsonList({R"({"id": "body", "parts": [)" + part + "]}",
                                            R"({"id": "root", "skeleton": true})"});
    writeModel("white.c3t", {nodes, materialJson(textureJson(png, "DIFFUSE")), {"a"}, true});
    Sprite3D* sprite = show(load(root_ + "white.c3t"));
    ASSERT_NE(sprite, nullptr);
    // The remnant's offset of 1 is measured in the carrier's space, so at scale 0.5 it lies 0.5 to
    // the right, where the later reads look for it.
    sprite->setScale(0.5f);
    EXPECT_TRUE(near(frameAt(), 1, 1, 1)) << "the carrier, drawn once before the remnant copies its command";
    Eff3D::Effect3D* node = remnantEffect(
        sprite, {entry(kRemnantA), entry(kOffset, "1 0 0"), entry(kEmitLimit, "1 1"), entry(kLife, "5000 5000")},
        "left.gfx");
    ASSERT_NE(node, nullptr);
    // The mesh is plain white, so the colour read back is the node's tint itself.
    node->setColor({0, 255, 0});
    node->updateEffect(1 / 60.0f);
    ASSERT_NE(liveRemnant(emitterOf(node)), nullptr);
    EXPECT_TRUE(near(frameAt(0.5f, 0), 0, 1, 0)) << "the remnant one unit to the right in the node's green";
    EXPECT_TRUE(near(frameAt(), 1, 1, 1)) << "the carrier keeps its own colour";
    // A point beyond the remnant is black, which shows that the green is a shape of limited size
    // and not a filled background.
    EXPECT_TRUE(near(frameAt(0.9f, 0), 0, 0, 0));
    node->removeFromParent();
    EXPECT_TRUE(near(frameAt(0.5f, 0), 0, 0, 0)) << "nothing without the effect";
}

}  // namespace
}  // namespace engine::testing
