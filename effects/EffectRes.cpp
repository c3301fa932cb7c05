/*
 * Parses a versioned text effect into a header and a list of emitter resources, and tracks when
 * the whole set is usable. GetOrLoad goes through the cache manager, whose callbacks construct the
 * object and run Load. If every emitter is ready by the end of parsing, load finishes the state
 * itself, directly or through a game-thread callback when asynchronous. Otherwise the state stays
 * open and checkResStateOK settles it on a later poll. m_Loop is set only at that finishing step,
 * so it means nothing before the resource is loaded.
 */
#include "effects/EffectRes.h"

#include "effects/EffectLog.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterRes.h"
#include "effects/GfxFileReport.h"
#include "effects/ResMgr.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/HashResName.h"
#include "engine/base/Scheduler.h"
#include "utils/TextTokenReader.h"

namespace Eff3D {
namespace {

// These are compared with engine::HashResName of each header token, so they hold only as long as
// that function's results do not change.
constexpr uint32_t kKeyNoEffect = 0x22974B98;
constexpr uint32_t kKeyDrawLayer = 0xA5F070F6;
constexpr uint32_t kKeyBox = 0xB68F6B32;
constexpr uint8_t kTopDrawLayer = 3;

}  // namespace

// A nonzero life mode counts as looping whatever m_Loop holds; with life mode 0, m_Loop must be
// exactly 1.
bool EmitterLoops(const CEmitterRes& emitter) { return emitter.m_LifeMode != 0 || emitter.m_Loop == 1; }

CEffectRes* CEffectRes::GetOrLoad(const std::string& name, bool async, bool reversed) {
    auto create = [](const std::string& fullName, void* user) -> CZQRes* {
        const bool mirrored = user && *static_cast<const bool*>(user);
        return new CEffectRes(fullName, mirrored, EffectShaderCache::getInstance()->getEffect3DResPath());
    };
    auto load = [](CZQRes* res, engine::CTextTokenReader* reader, const std::string&, const std::string&, bool isAsync,
                   CResMgr*) { return static_cast<CEffectRes*>(res)->Load(*reader, isAsync) >= 0; };
    // The address of the reversed parameter is handed over as user data, so create must run before
    // this function returns. The load callback maps 0 to true, which includes an effect still
    // waiting for emitters.
    return static_cast<CEffectRes*>(
        CResMgr::GetRes(nullptr, name, "", reversed ? "_R" : "", async, create, load, &reversed, false));
}

CEffectRes::CEffectRes(std::string name, bool reversed, std::string resFolder)
    : CZQRes(std::move(name)), m_Reversed(reversed), m_ResFolder(std::move(resFolder)) {}

CEffectRes::~CEffectRes() {
    for (CEmitterRes* emitter : m_Emitters) emitter->release();
}

// Reads three sizes, then three offsets; separate declarators fix the reading order, which
// function arguments would not. Sizes 100, 200, 40 with offsets 50, 0, 20 give centre (0, 100, 0)
// and extents (50, 100, 20).
void CEffectRes::readBox(engine::CTextTokenReader& reader) {
    const float sx = float(reader.ReadInt()), sy = float(reader.ReadInt()), sz = float(reader.ReadInt());
    const float ox = float(reader.ReadInt()), oy = float(reader.ReadInt()), oz = float(reader.ReadInt());
    m_Bounds.center = {sx / 2 - ox, sy / 2 - oy, sz / 2 - oz};
    m_Bounds.extents = {sx / 2, sy / 2, sz / 2};
    m_Bounds.xAxis = {1, 0, 0};
    m_Bounds.yAxis = {0, 1, 0};
    m_Bounds.zAxis = {0, 0, 1};
}

int CEffectRes::Load(engine::CTextTokenReader& reader, bool async) {
    GfxFileReport report(GetFilePath().empty() ? GetName() : GetFilePath(), reader);
    // The report lives on this stack frame, so the pointer is valid only during the call. Wrapping
    // load here clears it on each of load's return paths.
    m_Report = &report;
    const int result = load(reader, async);
    m_Report = nullptr;
    return result;
}

int CEffectRes::load(engine::CTextTokenReader& reader, bool async) {
    const int version = reader.ReadInt();
    // The discarded ReadInt calls keep the reader aligned: each layout has extra integers that
    // must be consumed before the emitter count.
    if (version <= 4) {
        readBox(reader);
        if (version == 3 || version == 4) reader.ReadInt();
    } else if (version == 5) {
        reader.ReadInt();
        readBox(reader);
        reader.ReadInt();
        reader.ReadInt();
    } else if (version == 6 || version == kMaxVersion) {
        const int entries = reader.ReadInt();
        char token[engine::CTextTokenReader::kTextTokenMax + 1];
        for (int i = 0; i < entries; ++i) {
            // Emptied first so that a read that yields nothing leaves an empty token, which ends
            // the loop even if entries promises more.
            token[0] = 0;
            reader.NextToken(token, sizeof token);
            if (!token[0]) break;
            const uint32_t key = engine::HashResName(token);
            // This key has no value after it, so only the token is consumed.
            if (key == kKeyNoEffect) continue;
            if (key == kKeyDrawLayer) {
                const uint8_t layer = uint8_t(reader.ReadInt());
                // Narrowed to 8 bits before the cap: 5 becomes 3, and -1 becomes 255 and then 3.
                m_DrawLayer = layer <= kTopDrawLayer ? layer : kTopDrawLayer;
            } else if (key == kKeyBox) {
                readBox(reader);
            } else {
                // An unknown key is fatal because the number of values following it is unknown, so
                // the next entry could not be located.
                EFFECT_RES_ERROR(source::kEffectRes, "engine::CEffectRes::Load", GetName(), engine::kResParsing,
                                 "Effect data error");
                return -1;
            }
        }
    } else {
        EFFECT_RES_ERROR(source::kEffectRes, "engine::CEffectRes::Load", GetName(), engine::kResParsing,
                         "Effect data error, type error:%d", version);
        return -1;
    }

    const int count = reader.ReadInt();
    if (count > kMaxEmitters) {
        EFFECT_RES_ERROR(source::kEffectRes, "engine::CEffectRes::Load", GetName(), engine::kResParsing,
                         "Effect data error, count:%d", count);
        return -1;
    }
    bool allReady = true;
    bool loopAny = false;
    for (int i = 0; i < count; ++i) {
        m_Report->startRecord();
        if (reader.AtEnd()) m_Report->endedEarly("emitters", i, count);
        const int type = reader.ReadInt();
        CEmitterRes* emitter = CEmitterRes::CreateEmitterRes(this, unsigned(type));
        // Without an emitter object the rest of its record cannot be parsed, so reading stops; the
        // emitters already stored still decide readiness.
        if (!emitter) break;
        emitter->Load(reader, version, async);
        m_Emitters.push_back(emitter);
        if (type == CEmitterRes::kOverlay) m_HasOverlay = true;
        if (type == CEmitterRes::kLine) m_HasLine = true;
        if (emitter->m_ResState == kLoaded) loopAny |= EmitterLoops(*emitter);
        else allReady = false;
    }
    // The partial loopAny is dropped here; emittersReady computes it again over the full list.
    if (!allReady) return 0;
    if (!async) {
        m_Loop = loopAny;
        SetLoadDone(true);
        SetLoadState(kLoaded);
        return 0;
    }
    // Worker 0: the fields the game thread reads change on the game thread.
    retain();
    // The retain above keeps this object alive until the callback's release. loopAny is captured
    // by value because this stack frame will be gone by then.
    engine::getGameScheduler()->performFunctionInGameThread([this, loopAny] {
        m_Loop = loopAny;
        SetLoadDone(true);
        SetLoadState(kLoaded);
        release();
    });
    return 0;
}

bool CEffectRes::emittersReady(bool& loopAny) const {
    bool ready = true;
    loopAny = false;
    // There is no early exit, so each emitter is polled on every pass even when an earlier one is
    // not ready.
    for (CEmitterRes* emitter : m_Emitters) {
        if (emitter->checkResStateOK()) loopAny |= EmitterLoops(*emitter);
        else ready = false;
    }
    return ready;
}

bool CEffectRes::checkResStateOK() {
    if (GetLoadState() == kLoaded) return true;
    if (GetLoadState() == kFailed || !IsLoadDone() || m_Emitters.empty()) return false;
    // If A nests B and B nests A, A's check asks B, which asks A again while m_Checking is set;
    // that inner call marks A failed.
    if (m_Checking) {
        // A nested effect of this one (itself, or through others) asks back: it can never be ready.
        EFFECT_RES_ERROR(source::kEffectRes, "engine::CEffectRes::checkResStateOK", GetName(), engine::kResOther,
                         "Effect nests itself through its nested effects");
        SetLoadState(kFailed);
        return false;
    }
    m_Checking = true;
    bool loopAny = false;
    const bool ready = emittersReady(loopAny);
    m_Checking = false;
    // The state is tested again because a nested call may have failed this resource during the
    // poll. Merely unready emitters leave the state unchanged, so a later poll can still succeed.
    if (!ready || GetLoadState() == kFailed) return false;
    m_Loop = loopAny;
    SetLoadState(kLoaded);
    return true;
}

}  // namespace Eff3D
