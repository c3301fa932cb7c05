// Emitter resources: the factory by type, the record before the keyed lists, render styles at
// once and in three asynchronous hops, readiness per kind, textures, and the finishing actions.
#include "effects/EmitterResKinds.h"
#include "effects/ModManager.h"
#include "effects/RenderStyle.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "tests/effects/EffectsTestSupport.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/FreshProcess.h"

#include <typeinfo>

namespace Eff3D {
namespace {

// The style manager keeps every style entered for the rest of the process.
using engine::testing::inFreshProcess;

using namespace gfx_fixtures;
using namespace gfx_keys;
using engine::Vec3;
using engine::testing::CapturedErrors;
using testing::EffectPtr;

constexpr unsigned kSrcAlpha = 0x302, kOneMinusSrcAlpha = 0x303, kOne = 1, kBack = 0x405;

class EmitterRes : public testing::EffectResTest {};

// The kinds fall into three groups: types 0 and 17 report and give null, types 5, 8, 9 and 11
// report but still give a resource, and the others are made silently. A null kind or report in the
// table means that none is expected.
TEST_F(EmitterRes, TheFactoryMakesTheKindOfTheType) {
    struct Case {
        unsigned type;
        const std::type_info* kind;
        int orientMode;
        const char* report;
    } cases[] = {
        {0, nullptr, 0, "Warning!\xEF\xBC\x9A" "Emitter type:0 not recognized!"},
        {17, nullptr, 0, "Warning!\xEF\xBC\x9A" "Emitter type:17 not recognized!"},
        {1, &typeid(CQuadEmitterRes), 0, nullptr},
        {2, &typeid(CQuadEmitterRes), 1, nullptr},
        {3, &typeid(CQuadEmitterRes), 1, nullptr},
        {4, &typeid(CModelEmitterRes), 0, nullptr},
        {5, &typeid(CQuadEmitterRes), 0, "Not support Q_TERRAIN_EMITTER || Q_DIRCAMERA_TERRAIN_EMITTER yet!"},
        {6, &typeid(CQuadEmitterRes), 3, nullptr},
        {7, &typeid(CLineEmitterRes), 0, nullptr},
        {8, &typeid(CSmearEmitterRes), 0, "effectRes: Not support Q_SMEAR_EMITTER yet!"},
        {9, &typeid(CQuadEmitterRes), 3, "Not support Q_TERRAIN_EMITTER || Q_DIRCAMERA_TERRAIN_EMITTER yet!"},
        {10, &typeid(CRibbonEmitterRes), 0, nullptr},
        {11, &typeid(CCurveEmitterRes), 0, "effectRes: Not support P_CURVE yet!"},
        {12, &typeid(COverlayEmitterRes), 0, nullptr},
        {13, &typeid(CQuadEmitterRes), 0, nullptr},
        {14, &typeid(CGfxEmitterRes), 0, nullptr},
        {15, &typeid(CRibbonEmitterJoinRes), 0, nullptr},
        {16, &typeid(CQuadEmitterRes), 4, nullptr},
    };
    // The owner's name has to appear in the reports, so that a bad type can be traced to its
    // effect.
    EffectPtr owner(new CEffectRes("owner.gfx", false, root));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CapturedErrors errors;
        CEmitterRes* res = CEmitterRes::CreateEmitterRes(owner.get(), c.type);
        if (c.report) {
            EXPECT_EQ(errors.count(c.report), 1) << errors.joined();
            EXPECT_TRUE(errors.contains("owner.gfx"));
        } else {
            EXPECT_TRUE(errors.lines().empty()) << errors.joined();
        }
        if (!c.kind) {
            EXPECT_EQ(res, nullptr);
            continue;
        }
        ASSERT_NE(res, nullptr);
        // typeid compares the exact class; a dynamic_cast would also accept a class derived from
        // the expected one.
        EXPECT_EQ(typeid(*res), *c.kind);
        EXPECT_EQ(res->m_Type, int(c.type));
        EXPECT_EQ(res->m_OrientMode, c.orientMode);
        EXPECT_FALSE(res->m_StyleReady) << "an owned resource waits for its style";
        // Several types share the quad class and differ only in the flags the factory sets. Types
        // 1, 5 and 13 use the shape, and of these only 13 also takes its angle from the effect.
        if (auto* quad = dynamic_cast<CQuadEmitterRes*>(res)) {
            EXPECT_EQ(quad->m_UseShape, c.type == 1 || c.type == 5 || c.type == 13);
            EXPECT_EQ(quad->m_AngleFromEffect, c.type == 13);
        }
        // The factory hands its reference to the caller, and the owner does not list the resource
        // by itself, so the test has to release it.
        res->release();
    }
    CEmitterRes* free = CEmitterRes::CreateEmitterRes(nullptr, 1);
    EXPECT_TRUE(free->m_StyleReady) << "no owner: nothing to wait for";
    free->release();
}

// A version 6 record names a folder before the texture, a version 7 record does not. In the first
// text the values after the emitter count are type 12, folder, texture, level 2, style, and then
// the sizes of two empty key lists.
TEST_F(EmitterRes, RecordFieldsOfVersionsSixAndSeven) {
    // The style file has to exist before parse, because a synchronous load reads the style at
    // once.
    write("rs/glow", "2 1 3 9 1 8 1 4");
    CapturedErrors errors;
    EffectPtr six = parse("6 0 1 12 s\\u t\\x.png 2 glow 0 0");
    auto& overlay = dynamic_cast<COverlayEmitterRes&>(*six->m_Emitters.at(0));
    EXPECT_EQ(overlay.m_Folder, root + "s\\u") << "the folder keeps its backslash";
    // Backslashes become slashes in the texture name but not in the folder, so the joined path can
    // hold both.
    EXPECT_EQ(overlay.m_TexName, "t/x.png");
    EXPECT_EQ(overlay.m_TexturePath, root + "s\\u/t/x.png");
    EXPECT_EQ(overlay.m_MinLevel, 2);
    EXPECT_TRUE(overlay.m_Transparent);
    EXPECT_EQ(overlay.m_BlendFunc, std::make_pair(0x300u, 0x306u));
    EXPECT_EQ(overlay.m_BlendEquation, 4);
    EXPECT_EQ(overlay.m_CullFace, 0u);
    EXPECT_FALSE(overlay.m_DepthTest) << "depth compare 8 is always";
    EXPECT_EQ(overlay.m_ResState, 2);

    // Without a folder field the effect's own folder is used, and a name without an extension gets
    // .png: t becomes t.png under root.
    EffectPtr seven = parse("7 0 1 12 t 3 glow 0 0");
    auto& plain = dynamic_cast<COverlayEmitterRes&>(*seven->m_Emitters.at(0));
    EXPECT_EQ(plain.m_Folder, root);
    EXPECT_EQ(plain.m_OverlayName, "t.png");
    EXPECT_EQ(plain.m_TexturePath, root + "t.png");
    EXPECT_EQ(plain.m_MinLevel, 3);
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

// A missing style is not an error for a synchronous load: it is reported once and the emitter
// still reaches state 2. The blend pair here differs from the one an asynchronous load ends with,
// which enters a default style using kSrcAlpha and kOne.
TEST_F(EmitterRes, AMissingStyleKeepsTheConstructionValuesAndIsReady) {
    CapturedErrors errors;
    EffectPtr res = parse("7 0 1 12 t 0 nostyle 0 0");
    const CEmitterRes& e = *res->m_Emitters.at(0);
    EXPECT_EQ(errors.count("CRenderStyleMgr::GetRenderStyle file not found"), 1);
    EXPECT_EQ(e.m_BlendFunc, std::make_pair(kSrcAlpha, kOneMinusSrcAlpha));
    EXPECT_EQ(e.m_CullFace, kBack);
    EXPECT_TRUE(e.m_DepthTest);
    EXPECT_FALSE(e.m_Transparent);
    EXPECT_EQ(e.m_ResState, 2);
}

TEST_F(EmitterRes, SynchronousTexturesAreRetainedTaggedAndNotPremultiplied) {
    writePng("t.png");
    // Switched on so that the test can tell two things apart: the texture must come out without
    // premultiplied alpha, and the global switch must be on again after the load.
    engine::Configuration::getInstance()->setImageNeedPremultipliedAlpha(true);
    CapturedErrors errors;
    EffectPtr res = parse("7 0 1 1 t 0 plain 0 0");
    auto& quad = dynamic_cast<CQuadEmitterRes&>(*res->m_Emitters.at(0));
    ASSERT_NE(quad.m_Texture, nullptr) << errors.joined();
    EXPECT_EQ(quad.m_TexturePath, root + "t.png");
    EXPECT_EQ(quad.m_Texture->getUsageType(), 11);
    EXPECT_FALSE(quad.m_Texture->hasPremultipliedAlpha());
    EXPECT_TRUE(engine::Configuration::getInstance()->isImageNeedPremultipliedAlpha()) << "the switch is restored";
    EXPECT_EQ(quad.m_ResState, 2);
    EXPECT_EQ(res->GetLoadState(), CZQRes::kLoaded);
    // This count already includes the reference of the resource. If it is n, the retain below
    // makes it n + 1, and destroying the effect has to bring it back to n.
    const int references = quad.m_Texture->getReferenceCount();
    engine::Texture2D* texture = quad.m_Texture;
    // Keeps the texture alive past res.reset(), so that its count can still be read there.
    texture->retain();
    res.reset();
    EXPECT_EQ(texture->getReferenceCount(), references) << "the resource gave its reference back";
    texture->release();
}

// The files are written after parse, so the load fails for both textures and leaves the state at
// 0. The readiness test has to ask for them again; remembering the failure would keep the effect
// waiting for good.
TEST_F(EmitterRes, ATextureMissingAtLoadIsLoadedByALaterReadinessTest) {
    CapturedErrors errors;
    EffectPtr res = parse("7 0 1 10 later 0 plain 1 " + entry(kMaskTex, "mask") + " 0");
    EXPECT_EQ(errors.count("RibbonEmitter create tex failed"), 1) << errors.joined();
    EXPECT_EQ(errors.count("RibbonEmitter create mask tex failed"), 1) << errors.joined();
    auto& ribbon = dynamic_cast<CRibbonEmitterRes&>(*res->m_Emitters.at(0));
    EXPECT_EQ(ribbon.m_ResState, 0);
    writePng("later.png");
    writePng("mask.png");
    // The predicate is called repeatedly because one call may only start the loading. It turns
    // true when both the main and the mask texture are there.
    ASSERT_TRUE(pumpUntil([&] { return res->checkResStateOK(); }));
    ASSERT_NE(ribbon.m_Texture, nullptr);
    ASSERT_NE(ribbon.m_MaskTexture, nullptr);
    EXPECT_EQ(ribbon.m_Texture->getResState(), 2);
    EXPECT_EQ(ribbon.m_MaskTexture->getResState(), 2);
}

// Needs a fresh process because the missing style is entered under its own name. A style called
// absent that was entered earlier would be found at the first hop, and the reports counted here
// would not appear.
TEST_F(EmitterRes, AsynchronousStylesTakeThreeHopsAndAMissingOneEntersTheDefault) {
    inFreshProcess([&] {
        writePng("t.png");
        // Two emitters name the same missing style, so both are on their way before either has
        // entered the default.
        write("a.gfx", "7 0 2 1 t 0 absent 0 0 1 t 0 absent 0 0");
        write("b.gfx", "7 0 1 7 t 0 absent 0 0");
        CapturedErrors errors;
        CEffectRes* a = CEffectRes::GetOrLoad(root + "a.gfx", true, false);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return a->IsLoadDone(); }));
        // The file is parsed at this point, but the emitters still wait for their style, so a
        // finished load does not mean a ready effect.
        EXPECT_EQ(a->m_Emitters.at(0)->m_ResState, 0) << "nothing is ready at an asynchronous load";
        ASSERT_TRUE(pumpUntil([&] { return a->checkResStateOK(); }));
        for (CEmitterRes* e : a->m_Emitters) {
            EXPECT_TRUE(e->m_StyleReady);
            EXPECT_EQ(e->m_BlendFunc, std::make_pair(kSrcAlpha, kOne)) << "the default style";
            EXPECT_EQ(e->m_CullFace, kBack);
            EXPECT_TRUE(e->m_DepthTest);
            // A pending hop has to hold a reference so that the emitter cannot go away under it. A
            // count of 1 shows that the hops have given theirs back and the effect's own is left.
            EXPECT_EQ(e->getReferenceCount(), 1);
        }
        // The count is 2 because each of the two emitters makes its own trip through the file
        // lookup; the requests are not merged by style name.
        EXPECT_EQ(errors.count("Can not find rs"), 2) << errors.joined();
        EXPECT_EQ(errors.count("CEmitterRes::Load file not found"), 2);
        EXPECT_EQ(errors.count("LoadRenderStyleAsync file load failed:absent"), 2);
        // The default is stored under the missing name, which is what lets the second effect below
        // find it.
        EXPECT_NE(CRenderStyleMgr::getInstance()->FindRenderStyle("absent"), nullptr);

        // A second capture, so that the reports of the first effect do not count against the
        // second.
        CapturedErrors later;
        CEffectRes* b = CEffectRes::GetOrLoad(root + "b.gfx", true, false);
        ASSERT_TRUE(pumpUntil([&] { return b->IsLoadDone() && b->checkResStateOK(); }));
        EXPECT_EQ(b->m_Emitters.at(0)->m_BlendFunc, std::make_pair(kSrcAlpha, kOne));
        EXPECT_FALSE(later.contains("absent")) << "found at the first hop, no file touched: " << later.joined();
        auto& line = dynamic_cast<CLineEmitterRes&>(*b->m_Emitters.at(0));
        ASSERT_NE(line.m_Texture, nullptr);
        EXPECT_EQ(line.m_Texture->getResState(), 2);
    });
}

// The load only records the overlay's paths, and the getters create the textures. A missing file
// is therefore reported by the getter that asks for it, not by the parse.
TEST_F(EmitterRes, OverlaysLoadTheirTexturesOnDemand) {
    writePng("sub/o.png");
    CapturedErrors errors;
    // The alpha cull entry carries its own name and folder, gone and sub, which give sub/gone.png
    // under root. That file is never written, so its getter returns null.
    EffectPtr res = parse("6 0 1 12 sub o 0 plain 1 " + entry(kAlphaCullTex, "gone sub 0 255") + " 0");
    auto& overlay = dynamic_cast<COverlayEmitterRes&>(*res->m_Emitters.at(0));
    EXPECT_TRUE(overlay.m_UseAlphaCull);
    EXPECT_EQ(overlay.m_AlphaCullPath, root + "sub/gone.png");
    engine::Texture2D* texture = overlay.GetDefaultAsset();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getUsageType(), 11);
    EXPECT_EQ(overlay.GetAlphaCullingTex(), nullptr);
    EXPECT_EQ(errors.count("OverlayEmitter create AlphaCullingTex failed"), 1) << errors.joined();
    EXPECT_TRUE(res->checkResStateOK()) << "loaded at once: ready";
}

// A mod cache standing in for the model files' layer.
struct FakeMods : ModManager {
    // The flags are set directly by the test, so it decides when a model counts as loaded or
    // ready.
    struct Reader : CModReader {
        bool loaded = false, ready = false, completionDone = false;
        bool IsLoaded() const override { return loaded; }
        // Keeps the argument, so the test can check that the owner's variant reaches the reader.
        bool CheckReady(bool reversed) override {
            askedReversed = reversed;
            return ready;
        }
        void MarkCompletionDone() override { completionDone = true; }
        // Readiness only: nothing is built from this reader.
        const std::string& ModelPath() const override { return none; }
        const std::string& AnimPath() const override { return none; }
        const std::vector<ModEffectData>& ModelEffects() const override { return noEffects; }
        const std::vector<ModAttachData>& BoneEffects() const override { return noBoneEffects; }
        void DressModel(engine::Sprite3D&) override {}
        void ApplyMaterials(engine::Sprite3D&, const std::string&, bool) override {}
        bool askedReversed = false;
        std::string none;
        std::vector<ModEffectData> noEffects;
        std::vector<ModAttachData> noBoneEffects;
    };
    // Gives the same reader for any path. The path is recorded as received, which shows how the
    // folder was joined to the name.
    CModReader* LoadModWithPkgPath(const std::string& path) override {
        loads.push_back(path);
        return &reader;
    }
    // Records the request and loads nothing. The model shows up when the test sets found, so the
    // time between request and arrival is under its control.
    void LoadModWithPkgPathAsync(const std::string& path, bool reversed, bool hasOwner) override {
        asyncLoads.push_back(path + (reversed ? " reversed" : "") + (hasOwner ? " owned" : ""));
    }
    CModReader* FindMod(const std::string& path) override { return path == found ? &reader : nullptr; }
    void RemoveCacheData(bool) override {}
    Reader reader;
    std::string found;
    std::vector<std::string> loads, asyncLoads;
};

// Goes through three situations: a synchronous load with an owner, an asynchronous load whose
// model arrives late, and a resource without an owner. The asynchronous emitter may answer ready
// only when its model and its overlay effect both are.
TEST_F(EmitterRes, ModelsWaitForTheirModAndOverlayEffect) {
    FakeMods mods;
    // The manager gets a pointer to a local object, so the instance has to be set back to null
    // before the test returns.
    ModManager::setInstance(&mods);
    mods.reader.loaded = true;
    EffectPtr sync = parse("7 0 1 4 a.mod 0 plain 0 0");
    auto& model = dynamic_cast<CModelEmitterRes&>(*sync->m_Emitters.at(0));
    EXPECT_EQ(mods.loads, (std::vector<std::string>{root + "a.mod"}));
    EXPECT_FALSE(mods.reader.completionDone) << "owned: the reader completes itself";
    EXPECT_EQ(model.m_ModName, "a.mod");
    EXPECT_EQ(model.m_ModFolder, root);
    EXPECT_EQ(model.m_ResState, 2);

    // An effect with no header entries and no emitters, which has nothing to wait for once it is
    // parsed.
    write("over.gfx", "7 0 0");
    EffectPtr async = parse("7 0 1 4 b.mod 0 plain 1 " + entry(kOverlayGfx, "over.gfx") + " 0", true, nullptr, true);
    EXPECT_EQ(mods.asyncLoads, (std::vector<std::string>{root + "b.mod reversed owned"}));
    CEmitterRes& pending = *async->m_Emitters.at(0);
    // Polls over several frames: asking again must neither count as progress nor fail while the
    // cache has no reader.
    for (int i = 0; i < 3; ++i) {
        runGameFrame();
        EXPECT_FALSE(pending.checkResStateOK()) << "no reader in the cache yet";
    }
    // From here the cache finds the model, but its reader still says that it is not ready, so
    // being found is not enough.
    mods.found = root + "b.mod";
    mods.reader.ready = false;
    runGameFrame();
    EXPECT_FALSE(pending.checkResStateOK());
    EXPECT_TRUE(mods.reader.askedReversed);
    mods.reader.ready = true;
    // Pumped rather than asked once, because the overlay effect has its own asynchronous load to
    // finish.
    ASSERT_TRUE(pumpUntil([&] { return pending.checkResStateOK(); }));
    // The mirrored variant is cached under the path with _R added. The plain path would find a
    // different entry or none.
    CZQRes* overlay = CResMgr::GetInstance()->Find(root + "over.gfx_R");
    ASSERT_NE(overlay, nullptr) << "the overlay effect is asked with the owner's variant";
    EXPECT_EQ(overlay->GetLoadState(), CZQRes::kLoaded);
    ModManager::setInstance(nullptr);

    CEmitterRes* free = CEmitterRes::CreateEmitterRes(nullptr, 4);
    ModManager::setInstance(&mods);
    static_cast<CModelEmitterRes*>(free)->LoadMod("c.mod", false);
    EXPECT_TRUE(mods.reader.completionDone) << "no owner: its completion is marked done";
    ModManager::setInstance(nullptr);
    free->release();
}

// No ModManager is installed here, so this test depends on others clearing the one they set. The
// emitter stays at state 0 instead of failing or passing as ready.
TEST_F(EmitterRes, WithoutAModLayerAModelNeverBecomesReady) {
    EffectPtr res = parse("7 0 1 4 a.mod 0 plain 0 0");
    EXPECT_EQ(res->m_Emitters.at(0)->m_ResState, 0);
    EXPECT_FALSE(res->checkResStateOK());
}

// The action is chosen after the keys are read, from type, keys and variant. A quad with a shape
// gets the origin transform; a self-rotate key takes its place rather than adding to it. For the
// rotation, the mirrored variant picks the Z reversed class with a shape and the particle class
// for type 3, which has none.
TEST_F(EmitterRes, FinishingActionsOfTheQuadKinds) {
    struct Case {
        int type;
        std::vector<std::string> keys;
        bool reversed;
        const std::type_info* action;  // null: none
        bool useShape;
    } cases[] = {
        {2, {}, false, nullptr, false},
        {1, {}, false, &typeid(CEmitterInitOrgTransformAction), true},
        {6, {entry(kOrientShape)}, false, &typeid(CEmitterInitOrgTransformAction), true},
        {1, {entry(kSelfRotate, "0 30 60")}, false, &typeid(CEmitterSelfRotateAction), true},
        {1, {entry(kSelfRotate, "0 30 60")}, true, &typeid(CEmitterSelfRotateActionZReversed), true},
        {3, {entry(kSelfRotate, "0 30 60")}, true, &typeid(CEmitterParticleSelfRotateAction), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.keys.size() << " " << c.reversed);
        EmitterRecord record;
        record.type = c.type;
        record.emitterKeys = c.keys;
        CapturedErrors errors;
        // The last argument asks for the mirrored variant; the false before it keeps the load
        // synchronous, so the actions exist on return.
        EffectPtr res = parse(gfxText(7, "0", {record}), false, nullptr, c.reversed);
        auto& quad = dynamic_cast<CQuadEmitterRes&>(*res->m_Emitters.at(0));
        EXPECT_EQ(quad.m_UseShape, c.useShape);
        if (!c.action) {
            EXPECT_TRUE(quad.m_EmitterActions.empty());
            continue;
        }
        // Exactly one: with a self-rotate key the origin transform must not stay in the list
        // beside the rotation.
        ASSERT_EQ(quad.m_EmitterActions.size(), 1u);
        EXPECT_EQ(typeid(*quad.m_EmitterActions[0]), *c.action);
        if (auto* origin = dynamic_cast<CEmitterInitOrgTransformAction*>(quad.m_EmitterActions[0])) {
            EXPECT_TRUE(origin->m_Matrix.isIdentity()) << "no shape key: identity";
        }
        if (auto* rotate = dynamic_cast<CEmitterSelfRotateAction*>(quad.m_EmitterActions[0])) {
            // The action keeps radians: -30 degrees is about -0.5236.
            EXPECT_FLOAT_EQ(rotate->m_AngleMin, -30 * 3.14159265f / 180);
            EXPECT_EQ(rotate->m_Matrix, quad.m_ShapeMatrix);
        }
    }
}

TEST_F(EmitterRes, RotationAxisShapeAndLineIndependence) {
    CQuadEmitterRes quad(nullptr, 1);
    // An axis along y is refused and leaves the flag false, so a later call can still set one.
    quad.SetRotationAxis(0, 5, 0);
    EXPECT_FALSE(quad.m_HasRotationAxis);
    // The axis is stored at unit length: 5 / sqrt(50) is about 0.7071 for both y and z.
    quad.SetRotationAxis(0, 5, 5);
    EXPECT_TRUE(quad.m_HasRotationAxis);
    EXPECT_FLOAT_EQ(quad.m_RotationAxis.y, 0.70710677f);
    EXPECT_FLOAT_EQ(quad.m_RotationAxis.z, 0.70710677f);
    quad.SetRotationAxis(1, 0, 0);
    EXPECT_FLOAT_EQ(quad.m_RotationAxis.x, 0) << "only the first accepted call counts";
    // Measured from the third point, the edge to the fourth is 4 long and the edge to the first is
    // 2 long. Half of each gives the x scale 2 and the z scale 1. The second point is deliberately
    // far off, and its 7s leave no trace in the results.
    quad.SetShapePoints({Vec3{0, 0, 2}, Vec3{7, 7, 7}, Vec3{0, 0, 0}, Vec3{4, 0, 0}});
    EXPECT_EQ(quad.m_ShapeSize, (Vec3{2, 1, 1}));
    EXPECT_EQ(quad.m_ShapeMatrix.transformVector({1, 0, 0}), (Vec3{2, 0, 0}));
    EXPECT_EQ(quad.m_ShapeMatrix.transformVector({0, 0, 1}), (Vec3{0, 0, 1}));
    EXPECT_EQ(quad.m_ShapeMatrix.transformVector({0, 1, 0}), (Vec3{0, 1, 0})) << "y is a x b";

    // The line kind does not take the independent key: the file loads with the key in it and the
    // flag stays false.
    CapturedErrors errors;
    EffectPtr res = parse("7 0 1 7 t 0 plain 1 " + entry(kIndependent) + " 0");
    EXPECT_FALSE(res->m_Emitters.at(0)->m_Independent);
}

}  // namespace
}  // namespace Eff3D
