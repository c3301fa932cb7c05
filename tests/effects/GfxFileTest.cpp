// gfx effect files: every version's header, the keyed header entries, emitter counts, cut
// files, the cache keys of the two variants, readiness and nested-effect cycles.
#include "effects/EmitterResKinds.h"
#include "engine/base/HashResName.h"
#include "tests/effects/EffectsTestSupport.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/WorkerHold.h"

namespace Eff3D {
namespace {

using namespace gfx_fixtures;
using engine::testing::CapturedErrors;
using testing::EffectPtr;
using testing::EffectResTest;

// The hashes are written down as constants, so a mistyped token or hash would otherwise show up
// only as a key that is not recognized.
TEST(GfxKeys, TokensHashToTheirKeys) {
    for (const gfx_keys::Key& key : gfx_keys::kAll) EXPECT_EQ(engine::HashResName(key.token), key.hash) << key.token;
}

class GfxFile : public EffectResTest {};

// One overlay emitter (ready at a synchronous load: it only records its paths) whose level
// tells that the record was found where it should be.
std::vector<EmitterRecord> oneMarkedEmitter() {
    EmitterRecord e;
    e.type = CEmitterRes::kOverlay;
    e.level = 42;
    return {e};
}

// Versions 0, 1 and 2 hold just the box. Versions 3 and 4 add one number after it, and version 5
// has one before and two after. Versions 6 and 7 hold a count and that many keyed entries. Reading
// one number too many or too few would shift the emitter record, which the level of 42 would
// reveal.
TEST_F(GfxFile, EveryVersionReadsItsHeaderForm) {
    // The first three numbers are full sizes and the last three an offset. Half of 10, 20, 30
    // gives the extents 5, 10, 15, and subtracting the offset 5, 0, 15 gives the center 0, 10, 0.
    const std::string box = "10 20 30 5 0 15";
    struct Case {
        int version;
        std::string header;
        engine::Vec3 center, extents;
        uint8_t layer;
    } cases[] = {
        {1, box, {0, 10, 0}, {5, 10, 15}, 1},
        {2, box, {0, 10, 0}, {5, 10, 15}, 1},
        {3, box + " 99", {0, 10, 0}, {5, 10, 15}, 1},
        {4, box + " 99", {0, 10, 0}, {5, 10, 15}, 1},
        {0, box, {0, 10, 0}, {5, 10, 15}, 1},
        {5, "7 " + box + " 8 1", {0, 10, 0}, {5, 10, 15}, 1},
        {6, "0", {}, {}, 1},
        {7, header7(), {0, 10, 0}, {5, 10, 15}, 2},
        {6, "2 " + entry(gfx_keys::kBox, "2 4 6 0 0 0") + " " + entry(gfx_keys::kNoEffect), {1, 2, 3}, {1, 2, 3}, 1},
    };
    CapturedErrors errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        int result = 0;
        // A separate effect is parsed for each case, so no field can carry over from the version
        // before.
        EffectPtr res = parse(gfxText(c.version, c.header, oneMarkedEmitter()), false, &result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(res->m_Bounds.center, c.center);
        EXPECT_EQ(res->m_Bounds.extents, c.extents);
        if (c.extents == engine::Vec3{}) {
            EXPECT_EQ(res->m_Bounds, engine::OBB{}) << "no box: the zero box";
        } else {
            EXPECT_EQ(res->m_Bounds.xAxis, (engine::Vec3{1, 0, 0}));
            EXPECT_EQ(res->m_Bounds.zAxis, (engine::Vec3{0, 0, 1}));
        }
        EXPECT_EQ(res->m_DrawLayer, c.layer);
        ASSERT_EQ(res->m_Emitters.size(), 1u);
        EXPECT_EQ(res->m_Emitters[0]->m_MinLevel, 42) << "the record follows the header";
        EXPECT_EQ(res->GetLoadState(), CZQRes::kLoaded);
    }
}

// The value is cut to its low byte first and then limited to 3. So 256 gives 0, 259 gives 3, and
// -1 becomes 255 and then 3. Limiting first would turn 256 into 3.
TEST_F(GfxFile, DrawLayerTakesTheLowByteUpToThree) {
    for (auto [value, layer] : {std::pair{7, 3}, {256, 0}, {-1, 3}, {2, 2}, {3, 3}, {0, 0}, {259, 3}}) {
        EffectPtr res = parse(gfxText(7, "1 " + entry(gfx_keys::kDrawLayer, std::to_string(value)), {}));
        EXPECT_EQ(res->m_DrawLayer, layer) << value;
    }
}

// 305419896 is what a number read past the end of the text comes back as: the empty text reports
// it as its version. The second text announces two header entries but holds one, so nothing is
// left for its emitter count, and that count is refused as too large.
TEST_F(GfxFile, FormatErrorsReportAndFail) {
    struct Case {
        std::string text;
        std::string report;
    } cases[] = {
        {gfxText(8, "", {}), "Effect data error, type error:8"},
        {"6 2 " + std::string(gfx_keys::kNoEffect.token), "Effect data error, count:305419896"},
        {gfxText(7, "1 unknownKey", {}), "Effect data error"},
        {"7 0 256", "Effect data error, count:256"},
        {"", "Effect data error, type error:305419896"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CapturedErrors errors;
        int result = 0;
        EffectPtr res = parse(c.text, false, &result);
        EXPECT_EQ(result, -1);
        // A format error leaves no emitters behind, so a caller sees either a failed load or a
        // usable effect.
        EXPECT_TRUE(res->m_Emitters.empty());
        EXPECT_EQ(errors.count(c.report), 1) << errors.joined();
        EXPECT_TRUE(errors.contains("ERROR_RES")) << errors.joined();
    }
}

// 255 is the highest count accepted; 256 is refused as a format error. An unknown emitter type is
// milder: it ends the reading, but the load still succeeds.
TEST_F(GfxFile, EmitterCountUpTo255AndTheEmittersBeforeABadType) {
    std::vector<EmitterRecord> many(255, oneMarkedEmitter()[0]);
    int result = 0;
    EffectPtr full = parse(gfxText(7, "0", many), false, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(full->m_Emitters.size(), 255u);
    EXPECT_EQ(full->GetLoadState(), CZQRes::kLoaded);

    many.resize(3);
    // The bad record sits in the middle. The one before it is kept, and the one after it is not
    // read, though it is valid.
    many[1].type = 17;
    CapturedErrors errors;
    EffectPtr cut = parse(gfxText(7, "0", many), false, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(cut->m_Emitters.size(), 1u) << "reading stops at the unknown type";
    EXPECT_EQ(errors.count("Warning!\xEF\xBC\x9A" "Emitter type:17 not recognized!"), 1) << errors.joined();
}

TEST_F(GfxFile, KindFlagsAndLoopFromReadyEmitters) {
    EmitterRecord line;
    line.type = CEmitterRes::kLine;
    EmitterRecord overlay;
    overlay.type = CEmitterRes::kOverlay;
    // Just one of the two overlays in the effect below has this key, so a single emitter is enough
    // to make the effect loop.
    overlay.emitterKeys = {entry(gfx_keys::kLifeMode, "2")};
    CapturedErrors errors;  // the line's texture is missing
    EmitterRecord smear;
    smear.type = CEmitterRes::kSmear;
    EffectPtr res = parse(gfxText(7, "0", {overlay, oneMarkedEmitter()[0]}));
    EXPECT_TRUE(res->m_HasOverlay);
    EXPECT_FALSE(res->m_HasLine);
    EffectPtr smears = parse(gfxText(7, "0", {smear}));
    EXPECT_FALSE(smears->m_HasOverlay);
    // Two states are compared here: the load leaves a smear at kCreated, and the first readiness
    // test afterwards succeeds without any pumping.
    EXPECT_EQ(smears->GetLoadState(), CZQRes::kCreated) << "a smear has no asset to be ready with at load";
    EXPECT_TRUE(smears->checkResStateOK()) << "and always answers ready";
    EXPECT_TRUE(res->m_Loop);
    EXPECT_EQ(res->GetLoadState(), CZQRes::kLoaded);
    EffectPtr lines = parse(gfxText(7, "0", {line}));
    EXPECT_TRUE(lines->m_HasLine);
    EXPECT_FALSE(lines->m_Loop);
    EXPECT_EQ(lines->GetLoadState(), CZQRes::kCreated) << "waits for its texture";
}

// A valid file cut anywhere fails with its report or keeps the emitters read before the cut.
TEST_F(GfxFile, CutFilesNeverCrashOrHang) {
    const std::string text = gfxText(7, header7(), mixedEmitters());
    int result = 0;
    CapturedErrors errors;
    // The uncut file gives the upper bound for the cuts below: a shorter text must not yield more
    // emitters than the whole one.
    const size_t fullCount = parse(text, false, &result)->m_Emitters.size();
    ASSERT_EQ(result, 0);
    ASSERT_EQ(fullCount, mixedEmitters().size());
    // Cuts at each byte, so many cuts fall inside a token and leave a shorter number or name that
    // may still be read as valid. That is why either result is accepted.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        EffectPtr res = parse(text.substr(0, cut), false, &result);
        ASSERT_TRUE(result == -1 || result == 0) << cut;
        ASSERT_LE(res->m_Emitters.size(), fullCount) << cut;
        // A failed parse has to drop the emitters it had already read.
        if (result == -1) { ASSERT_TRUE(res->m_Emitters.empty()) << cut; }
    }
    // The same at token bounds, where a cut leaves a whole but shorter file.
    size_t tokens = 0;
    // Stops at the first space after a token: the character at this place is a space and the one
    // before it is not. The text up to there ends with a whole token.
    for (size_t at = 1; at < text.size(); ++at) {
        if (!std::isspace(static_cast<unsigned char>(text[at])) || std::isspace(static_cast<unsigned char>(text[at - 1])))
            continue;
        ++tokens;
        EffectPtr res = parse(text.substr(0, at), false, &result);
        ASSERT_TRUE(result == -1 || res->m_Emitters.size() <= fullCount) << at;
    }
    // Makes sure the loop really found token ends; with none, it would pass without testing
    // anything.
    EXPECT_GT(tokens, 100u);
}

// The variants share a file but not an object. The suffix _R belongs to the cache key alone, so
// GetName still gives the real path for both.
TEST_F(GfxFile, TheMirroredVariantIsItsOwnCacheEntry) {
    write("a.gfx", gfxText(7, "0", oneMarkedEmitter()));
    CEffectRes* plain = CEffectRes::GetOrLoad(root + "a.gfx", false, false);
    CEffectRes* mirrored = CEffectRes::GetOrLoad(root + "a.gfx", false, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_NE(plain, mirrored);
    EXPECT_FALSE(plain->m_Reversed);
    EXPECT_TRUE(mirrored->m_Reversed);
    EXPECT_EQ(CResMgr::GetInstance()->Find(root + "a.gfx"), plain);
    EXPECT_EQ(CResMgr::GetInstance()->Find(root + "a.gfx_R"), mirrored);
    EXPECT_EQ(mirrored->GetName(), root + "a.gfx");
    // Asks asynchronously for an entry that was loaded synchronously: the cached object comes
    // back, and the way of loading is not part of the key.
    EXPECT_EQ(CEffectRes::GetOrLoad(root + "a.gfx", true, true), mirrored);
    EXPECT_EQ(plain->GetLoadState(), CZQRes::kLoaded);
}

TEST_F(GfxFile, AsynchronousLoadsBecomeReadyOnTheGameThread) {
    write("empty.gfx", gfxText(7, "0", {}));
    write("one.gfx", gfxText(7, "0", oneMarkedEmitter()));
    CEffectRes* empty = CEffectRes::GetOrLoad(root + "empty.gfx", true, false);
    CEffectRes* one = CEffectRes::GetOrLoad(root + "one.gfx", true, false);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(one, nullptr);
    // Checked before any pumping. The state may not change behind the game thread's back, so it is
    // still kLoading, however fast the worker parses.
    EXPECT_EQ(empty->GetLoadState(), CZQRes::kLoading);
    ASSERT_TRUE(pumpUntil([&] { return empty->IsLoadDone() && one->IsLoadDone(); }));
    EXPECT_EQ(empty->GetLoadState(), CZQRes::kLoaded) << "no emitters: ready at load";
    EXPECT_EQ(one->GetLoadState(), CZQRes::kLoading) << "waits for its emitters' style hops";
    // Asking is part of the work: the effect becomes kLoaded through these readiness tests, not by
    // the end of the parse.
    ASSERT_TRUE(pumpUntil([&] { return one->checkResStateOK(); }));
    EXPECT_EQ(one->GetLoadState(), CZQRes::kLoaded);
    EXPECT_EQ(one->m_Emitters.at(0)->getReferenceCount(), 1) << "the hops gave their references back";
}

// Scripts may change the folder while worker 0 parses: the load keeps the folder of its request.
TEST_F(GfxFile, AnAsynchronousLoadKeepsTheFolderOfItsRequest) {
    write("a.gfx", gfxText(7, "0", oneMarkedEmitter()));
    CEffectRes* res = nullptr;
    {
        // Blocks the load worker so that the request stays queued while the folder changes. The
        // inner scope ends the hold, and the parse starts after that.
        engine::testing::WorkerHold hold(
            *engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker));
        // Without this wait the worker might still be free when the load is queued, and could
        // parse it before the folder changes.
        hold.waitUntilHeld();
        res = CEffectRes::GetOrLoad(root + "a.gfx", true, false);
        ASSERT_NE(res, nullptr);
        // A load that looked the folder up while parsing would now get elsewhere, and the checks
        // below would see it.
        EffectShaderCache::getInstance()->setEffect3DResPath("elsewhere");
    }
    ASSERT_TRUE(pumpUntil([&] { return res->IsLoadDone(); }));
    auto& overlay = dynamic_cast<COverlayEmitterRes&>(*res->m_Emitters.at(0));
    EXPECT_EQ(overlay.m_Folder, root);
    EXPECT_EQ(res->GetResFolder(), root);
}

// Covers a cycle of one file and a cycle of two, where a.gfx names b.gfx and b.gfx names a.gfx.
// Following such references blindly would never end, so the effect has to reach kFailed.
TEST_F(GfxFile, ANestedEffectThatReachesBackFailsOnceInsteadOfRecursing) {
    EmitterRecord self;
    self.type = CEmitterRes::kGfx;
    self.texture = "self.gfx";
    write("self.gfx", gfxText(7, "0", {self}));
    EmitterRecord toB = self, toA = self;
    toB.texture = "b.gfx";
    toA.texture = "a.gfx";
    write("a.gfx", gfxText(7, "0", {toB}));
    write("b.gfx", gfxText(7, "0", {toA}));
    CapturedErrors errors;
    for (const char* name : {"self.gfx", "a.gfx"}) {
        SCOPED_TRACE(name);
        CEffectRes* res = CEffectRes::GetOrLoad(root + name, true, false);
        ASSERT_NE(res, nullptr);
        // The readiness test is called for its effect, since it drives the nested loads; its
        // answer is ignored and the state decides.
        ASSERT_TRUE(pumpUntil([&] {
            res->checkResStateOK();
            return res->GetLoadState() == CZQRes::kFailed;
        }));
        // Failure is final: further frames and readiness tests neither revive the effect nor
        // report the cycle again.
        for (int i = 0; i < 5; ++i) {
            runFrame();
            EXPECT_FALSE(res->checkResStateOK());
        }
    }
    // One report for each of the two cycles, counted after the extra frames so that a repeated one
    // would show.
    EXPECT_EQ(errors.count("Effect nests itself"), 2) << errors.joined();
}

TEST_F(GfxFile, NestedEffectsKeyedByTheirFolderBecomeReady) {
    write("sub/inner.gfx", gfxText(7, "0", oneMarkedEmitter()));
    EmitterRecord outer;
    outer.type = CEmitterRes::kGfx;
    outer.texture = "inner.gfx";
    // Version 6 is needed because its records carry a folder. The record's folder is sub, as the
    // last checks show, while version 7 would look beside the outer file.
    write("outer.gfx", gfxText(6, "0", {outer}));
    // Asked for asynchronously and mirrored. The nested effect must inherit the mirroring, so it
    // is looked up under the key ending in _R.
    CEffectRes* res = CEffectRes::GetOrLoad(root + "outer.gfx", true, true);
    ASSERT_NE(res, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return res->checkResStateOK(); }));
    CZQRes* inner = CResMgr::GetInstance()->Find(root + "sub/inner.gfx_R");
    ASSERT_NE(inner, nullptr) << "asked with the outer effect's variant";
    EXPECT_EQ(inner->GetLoadState(), CZQRes::kLoaded);
    auto* gfx = dynamic_cast<CGfxEmitterRes*>(res->m_Emitters.at(0));
    ASSERT_NE(gfx, nullptr);
    EXPECT_EQ(gfx->m_Folder, root + "sub");
    EXPECT_EQ(gfx->m_GfxName, "inner.gfx");
}

}  // namespace
}  // namespace Eff3D
