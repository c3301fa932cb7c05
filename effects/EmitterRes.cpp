/*
 * Creates the resource object for an emitter type, reads its record and tracks when it is ready to
 * use. Readiness has two halves, m_StyleReady and m_AssetReady, and m_ResState becomes 2 once both
 * hold. A synchronous Load can settle both at once. An asynchronous one sends the style lookup
 * through the game thread, a worker and the game thread again, and checkResStateOK is then polled
 * until the assets are in too.
 */
#include "effects/EmitterRes.h"

#include "effects/EffectLog.h"
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterResKinds.h"
#include "effects/RenderStyle.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "files/FileUtils.h"
#include "utils/TextTokenReader.h"

#include <algorithm>
#include <new>

namespace Eff3D {
namespace {

// A named object with static lifetime, so that OwnerName can return a reference to it when there
// is no owner.
const std::string kNoName;


}  // namespace

std::string SlashedName(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string JoinAssetPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // Looks at the folder's end alone: "a" and "a/" with "b" both give "a/b", while a slash that
    // starts the name is kept.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

CEmitterRes* CEmitterRes::CreateEmitterRes(CEffectRes* effectRes, unsigned type) {
    const std::string& owner = effectRes ? effectRes->GetName() : kNoName;
    const char* function = "engine::CEmitterRes::CreateEmitterRes";
    // The type is unsigned, so a negative number from a caller arrives as a huge one and fails the
    // upper bound. Numbers within range that have no case of their own, such as 1 or 13, become
    // quads.
    if (type < 1 || type > kMaxType) {
        EFFECT_RES_ERROR(source::kEmitterRes, function, owner, engine::kResOther,
                         "Warning!\xEF\xBC\x9A" "Emitter type:%d not recognized!", int(type));
        return nullptr;
    }
    const int kind = int(type);
    switch (kind) {
        case kTerrain:
        case kDirCameraTerrain:
            EFFECT_RES_ERROR(source::kEmitterRes, function, owner, engine::kResOther,
                             "effectRes: Not support Q_TERRAIN_EMITTER || Q_DIRCAMERA_TERRAIN_EMITTER yet! now "
                             "restore to normal type!");
            return new (std::nothrow) CQuadEmitterRes(effectRes, kind);
        case kSmear:
            EFFECT_RES_ERROR(source::kEmitterRes, function, owner, engine::kResOther,
                             "effectRes: Not support Q_SMEAR_EMITTER yet!");
            return new (std::nothrow) CSmearEmitterRes(effectRes, kind);
        case kCurve:
            EFFECT_RES_ERROR(source::kEmitterRes, function, owner, engine::kResOther, "effectRes: Not support P_CURVE yet!");
            return new (std::nothrow) CCurveEmitterRes(effectRes, kind);
        case kModel: return new (std::nothrow) CModelEmitterRes(effectRes, kind);
        case kLine: return new (std::nothrow) CLineEmitterRes(effectRes, kind);
        case kRibbon: return new (std::nothrow) CRibbonEmitterRes(effectRes, kind);
        case kOverlay: return new (std::nothrow) COverlayEmitterRes(effectRes, kind);
        case kGfx: return new (std::nothrow) CGfxEmitterRes(effectRes, kind);
        case kRibbonJoin: return new (std::nothrow) CRibbonEmitterJoinRes(effectRes, kind);
        default: return new (std::nothrow) CQuadEmitterRes(effectRes, kind);
    }
}

CEmitterRes::CEmitterRes(CEffectRes* effectRes, int type)
    : m_EffectRes(effectRes), m_Type(type), m_StyleReady(effectRes == nullptr) {}

CEmitterRes::~CEmitterRes() {
    for (CEmitterAction* action : m_EmitterActions) delete action;
    for (CEffectUnitAction* action : m_UnitActions) delete action;
}

bool CEmitterRes::IsReversed() const { return m_EffectRes && m_EffectRes->m_Reversed; }

std::string CEmitterRes::ResFolder() const {
    return m_EffectRes ? m_EffectRes->GetResFolder() : EffectShaderCache::getInstance()->getEffect3DResPath();
}

const std::string& CEmitterRes::OwnerName() const { return m_EffectRes ? m_EffectRes->GetName() : kNoName; }

void CEmitterRes::Load(engine::CTextTokenReader& reader, int version, bool async) {
    std::string folder = ResFolder();
    if (version <= 6) folder += reader.ReadString();
    const std::string name = SlashedName(reader.ReadString());
    m_TexName = name;
    m_MinLevel = reader.ReadInt();
    const std::string style = reader.ReadString();
    if (!async) {
        if (!style.empty())
            if (CRenderStyleRes* found = CRenderStyleMgr::getInstance()->GetRenderStyle(style)) ApplyRenderStyle(*found);
        m_StyleReady = true;
    } else {
        // Keeps the resource alive while queued functions hold a bare this. Every path through
        // lookUpStyleAsync must end in exactly one release.
        retain();
        engine::getGameScheduler()->performFunctionInGameThread([this, style] { lookUpStyleAsync(style); });
    }
    AssignDefaultAsset(name, folder, async);
    LoadAction(reader, version, async);
    FinishLoad();
    // Asynchronous loads leave the state to checkResStateOK, because the style flag is raised
    // later on the game thread.
    if (!async && m_StyleReady && m_AssetReady) m_ResState = 2;
}

void CEmitterRes::ApplyRenderStyle(const CRenderStyleRes& style) {
    m_Transparent = style.m_Transparent != 0;
    m_BlendFunc = style.GetBlendFunc();
    m_BlendEquation = style.m_BlendEquation;
    m_CullFace = style.GetCullFace();
    // A compare value of 8 switches the depth test off; any other value leaves it on.
    m_DepthTest = style.m_DepthCompare != 8;
}

void CEmitterRes::lookUpStyleAsync(const std::string& style) {
    CRenderStyleMgr* styles = CRenderStyleMgr::getInstance();
    const CRenderStyleRes* found = style.empty() ? nullptr : styles->FindRenderStyle(style);
    if (style.empty() || found) {
        if (found) ApplyRenderStyle(*found);
        m_StyleReady = true;
        release();
        return;
    }
    const std::string path = CRenderStyleMgr::ResolvePath(ResFolder(), style);
    // An empty path is reported but the chain goes on, since its last hop is what raises
    // m_StyleReady and drops the reference.
    if (path.empty())
        EFFECT_RES_ERROR(source::kEmitterRes, "engine::CEmitterRes::Load::lookUpStyleAsync", style, engine::kResLoading,
                         "CEmitterRes::Load file not found");
    auto* worker = engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
    worker->enqueue([this, path, style, styles] {
        styles->LoadRenderStyleAsync(path, style);
        // Behind the style's entry on the same game-thread queue.
        engine::getGameScheduler()->performFunctionInGameThread([this, style, styles] {
            // A style that could not be entered leaves the default render values, yet still counts
            // as ready, so the resource does not wait for ever. The release comes last because it
            // may destroy this object.
            if (const CRenderStyleRes* entered = styles->FindRenderStyle(style)) ApplyRenderStyle(*entered);
            m_StyleReady = true;
            release();
        });
    });
}

bool CEmitterRes::checkResStateOK() {
    if (m_ResState == 2) return true;
    // The asset result is latched: after one success checkAssets is not asked again, even if the
    // style is still pending and the function returns false.
    if (!m_AssetReady) {
        if (!checkAssets()) return false;
        m_AssetReady = true;
    }
    if (m_StyleReady && m_AssetReady) m_ResState = 2;
    return m_ResState == 2;
}

}  // namespace Eff3D
