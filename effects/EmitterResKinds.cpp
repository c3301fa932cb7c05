/*
 * Records the textures, models and nested effects that each kind of emitter needs, gets them
 * loaded, and turns shape and rotation settings into emitter actions. The assign methods build and
 * keep a path. For quads and ribbons a synchronous call also loads the texture at once, while an
 * async call leaves that to checkAssets, which starts whatever is absent and returns false until
 * it is in. Rotation and shape setters must run before FinishLoad, because it picks the action to
 * append from what they stored. Quad and ribbon emitters hold texture references until
 * destruction, while overlays keep only paths and fetch the texture on request.
 */
#include "effects/EmitterResKinds.h"

#include "effects/EffectLog.h"
#include "effects/EffectRes.h"
#include "effects/ModManager.h"
#include "effects/ResMgr.h"
#include "engine/base/Director.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/TextureExtension.h"

#include <cmath>

namespace Eff3D {
namespace {

std::string withDefaultExt(std::string name) {
    engine::GlobalFunc::AddDefaultTxtExt(name);
    return name;
}

// Clears the slot as well, so a second call on it does nothing.
void releaseTexture(engine::Texture2D*& texture) {
    if (texture) texture->release();
    texture = nullptr;
}

// A synchronous texture load into its slot, reporting the kind's failure line.
void loadInto(engine::Texture2D*& slot, const std::string& path, const char* failure) {
    slot = LoadEffectTexture(path);
    if (!slot)
        EFFECT_RES_ERROR(source::kEmitterRes, "engine::CEmitterRes::AssignTexture", path, engine::kResLoading, "%s",
                         failure);
}

// The self-rotation action of the owner's variant.
template <class Plain, class Mirrored>
CEmitterAction* newSelfRotate(bool reversed) {
    // The cast gives both arms one pointer type. Callers cast the result down to Plain, so
    // Mirrored has to derive from Plain.
    return reversed ? static_cast<CEmitterAction*>(new Mirrored()) : new Plain();
}

// Returns a borrowed pointer: the reference from the load is given up here, so the caller must not
// release it. Null means the load failed and was logged.
engine::Texture2D* overlayTexture(const std::string& path, const char* failure) {
    engine::Texture2D* texture = LoadEffectTexture(path);
    if (!texture) {
        EFFECT_RES_ERROR(source::kEmitterRes, "engine::COverlayEmitterRes::GetDefaultAsset", path, engine::kResLoading,
                         "%s", failure);
        return nullptr;
    }
    texture->release();  // the texture cache keeps it
    return texture;
}

// Each argument is one axis as a (min, max) pair, regrouped here into a min vector and a max
// vector. For example x = (0, 90), y = (10, 20), z = (0, 0) gives min (0, 10, 0) and max (90, 20,
// 0).
void appendSelfRotateXYZ(CEmitterRes& res, engine::Vec2 x, engine::Vec2 y, engine::Vec2 z) {
    auto* action = static_cast<CEmitterSelfRotateActionXYZ*>(
        newSelfRotate<CEmitterSelfRotateActionXYZ, CEmitterSelfRotateActionXYZZReversed>(res.IsReversed()));
    action->m_AngleMin = {x.x, y.x, z.x};
    action->m_AngleMax = {x.y, y.y, z.y};
    res.m_EmitterActions.push_back(action);
}

// Depends on the flag as it stands at FinishLoad, so a rotation set later would end up in the list
// beside the origin action.
void appendOriginIfUnrotated(CEmitterRes& res, bool hasSelfRotate) {
    if (!hasSelfRotate) res.m_EmitterActions.push_back(new CEmitterInitOrgTransformAction());
}

}  // namespace

// --- textured kinds -------------------------------------------------------------------------

CTexturedEmitterRes::~CTexturedEmitterRes() { releaseTexture(m_Texture); }

// The path is stored before the async return because checkAssets starts the load from it; an empty
// path there means no texture is needed.
void CTexturedEmitterRes::AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) {
    m_TexturePath = withDefaultExt(JoinAssetPath(folder, name));
    if (async) return;
    loadInto(m_Texture, m_TexturePath, defaultTextureFailure());
    // A texture that exists but has not reached state 2 does not mark the asset ready;
    // textureInOrStarted tests for the same state.
    if (m_Texture && m_Texture->getResState() == 2) m_AssetReady = true;
}

void CTexturedEmitterRes::SetTexGrid(int columns, int rows) {
    m_GridColumns = columns;
    m_GridRows = rows;
}

// A slot still null after the load request counts as in, so a texture that yields no object does
// not hold the emitter back. The next call requests it again.
bool CTexturedEmitterRes::textureInOrStarted(engine::Texture2D*& slot, const std::string& path) {
    if (!slot) slot = LoadEffectTextureAsync(path);
    return !slot || slot->getResState() == 2;
}

bool CTexturedEmitterRes::checkAssets() { return m_TexturePath.empty() || textureInOrStarted(m_Texture, m_TexturePath); }

CQuadEmitterRes::CQuadEmitterRes(CEffectRes* effectRes, int type) : CTexturedEmitterRes(effectRes, type) {
    // Sets how the quad is oriented and whether the shape matrix is used. Cases that do not touch
    // m_UseShape keep its initial value, and an unknown type is only logged, leaving all these
    // fields at their initial values.
    switch (type) {
        case 1: case kTerrain: case kLine: m_OrientMode = 0; break;
        case 2: case 3: m_OrientMode = 1, m_UseShape = false; break;
        case 6: case kDirCameraTerrain: m_OrientMode = 3, m_UseShape = false; break;
        case 13: m_OrientMode = 0, m_AngleFromEffect = true; break;
        case 16: m_OrientMode = 4, m_UseShape = false; break;
        default:
            EFFECT_RES_ERROR(source::kEmitterRes, "engine::CQuadEmitterRes::CQuadEmitterRes", OwnerName(),
                             engine::kResParsing, "CQuadEmitterRes:Can not identify gfx type!\n");
            break;
    }
}

CQuadEmitterRes::~CQuadEmitterRes() {
    releaseTexture(m_MaskTexture);
    releaseTexture(m_AlphaCullTexture);
}

void CQuadEmitterRes::AssignMaskTex(const std::string& name, const std::string& folder, bool async) {
    m_MaskPath = withDefaultExt(JoinAssetPath(folder, name));
    if (!async) loadInto(m_MaskTexture, m_MaskPath, "QuadEmitter create mask tex failed");
}

// The name is used as given, without the default extension that the mask path gets.
void CQuadEmitterRes::AssignAlphaCullingTex(const std::string& name, const std::string& folder, bool async) {
    m_AlphaCullPath = JoinAssetPath(folder, name);
    if (async) {
        // Set before any texture exists, since checkAssets looks at the culling texture only when
        // this flag is on. The synchronous path below turns the flag on only if the load
        // succeeded.
        m_UseAlphaCull = true;
        return;
    }
    loadInto(m_AlphaCullTexture, m_AlphaCullPath, "QuadEmitter AlphaCullingTex not exist");
    m_UseAlphaCull = m_AlphaCullTexture != nullptr;
}

// Derives rotation and half-size from the two edges that meet at points[2]; points[1] is not read,
// and the position of the corner drops out. With points[2] = (0,0,0), points[0] = (0,0,4) and
// points[3] = (2,0,0), a is +Z with length 4, b is +X with length 2 and n is +Y, so the rotation
// axes are X, Y, Z and the size is (1, 1, 2). Both edges need a non-zero length and must not be
// parallel, or there is no usable normal.
void CQuadEmitterRes::SetShapePoints(const engine::Vec3 (&points)[4]) {
    engine::Vec3 a = points[0] - points[2];
    engine::Vec3 b = points[3] - points[2];
    const float la = a.length(), lb = b.length();
    a = a.normalized();
    b = b.normalized();
    const engine::Vec3 n = a.cross(b);
    engine::Mat4 rotation;
    const engine::Vec3 columns[3] = {b, n, a};
    for (int c = 0; c < 3; ++c) {
        rotation.m[c * 4 + 0] = columns[c].x;
        rotation.m[c * 4 + 1] = columns[c].y;
        rotation.m[c * 4 + 2] = columns[c].z;
        rotation.m[c * 4 + 3] = 0;
    }
    m_ShapeMatrix = rotation * engine::Mat4::scale(lb / 2, 1, la / 2);
    m_ShapeSize = {lb / 2, 1, la / 2};
}

// Angles are stored negated, so 10 to 30 becomes -10 to -30 and the stored min is the larger
// number. A negative threeAxes means no self-rotation to FinishLoad.
void CQuadEmitterRes::SetSelfRotate(float angleMin, float angleMax, int threeAxes) {
    m_SelfRotateMin = -angleMin;
    m_SelfRotateMax = -angleMax;
    m_SelfRotateAxes = threeAxes;
}

// The first accepted axis wins and later calls are ignored. An axis with neither x nor z is
// refused, which also keeps the zero vector away from normalized(). For example (0, 5, 0) is
// dropped, while (3, 0, 4) is stored as (0.6, 0, 0.8).
void CQuadEmitterRes::SetRotationAxis(int x, int y, int z) {
    if ((x == 0 && z == 0) || m_HasRotationAxis) return;
    m_HasRotationAxis = true;
    m_RotationAxis = engine::Vec3{float(x), float(y), float(z)}.normalized();
}

// Appends at most one action. Without a shape it is a particle rotation, or nothing if no rotation
// was set; with a shape there is always one, because the action carries the shape matrix. The
// matrix is copied, so SetShapePoints has to come first, and a second call would append a second
// action.
void CQuadEmitterRes::FinishLoad() {
    if (m_OrientMode == 2) m_UseShape = true;
    if (!m_UseShape) {
        if (m_SelfRotateAxes < 0) return;
        auto* action = new CEmitterParticleSelfRotateAction();
        action->m_AngleMin = m_SelfRotateMin;
        action->m_AngleMax = m_SelfRotateMax;
        m_EmitterActions.push_back(action);
        m_UseRotation = true;
        return;
    }
    if (m_SelfRotateAxes < 0) {
        auto* action = new CEmitterInitOrgTransformAction();
        action->m_Matrix = m_ShapeMatrix;
        m_EmitterActions.push_back(action);
        return;
    }
    auto* action = static_cast<CEmitterSelfRotateAction*>(
        newSelfRotate<CEmitterSelfRotateAction, CEmitterSelfRotateActionZReversed>(IsReversed()));
    action->m_Matrix = m_ShapeMatrix;
    action->m_ThreeAxes = m_SelfRotateAxes;
    action->m_AngleMin = m_SelfRotateMin;
    action->m_AngleMax = m_SelfRotateMax;
    m_EmitterActions.push_back(action);
}

// Checks stop at the first texture that is not in, so the mask is requested only once the main
// texture is done, and the culling texture after that.
bool CQuadEmitterRes::checkAssets() {
    if (!CTexturedEmitterRes::checkAssets()) return false;
    if (!m_MaskPath.empty() && !textureInOrStarted(m_MaskTexture, m_MaskPath)) return false;
    return !m_UseAlphaCull || textureInOrStarted(m_AlphaCullTexture, m_AlphaCullPath);
}

CRibbonEmitterRes::~CRibbonEmitterRes() { releaseTexture(m_MaskTexture); }

void CRibbonEmitterRes::AssignMaskTex(const std::string& name, const std::string& folder, bool async) {
    m_MaskPath = JoinAssetPath(folder, name);
    if (!async) loadInto(m_MaskTexture, m_MaskPath, "RibbonEmitter create mask tex failed");
}

bool CRibbonEmitterRes::checkAssets() {
    return CTexturedEmitterRes::checkAssets() &&
           (m_MaskPath.empty() || textureInOrStarted(m_MaskTexture, m_MaskPath));
}

// --- overlay -------------------------------------------------------------------------------

void COverlayEmitterRes::AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) {
    m_OverlayName = withDefaultExt(name);
    m_Folder = folder;
    m_TexturePath = JoinAssetPath(folder, m_OverlayName);
    // Ready without any load, because GetDefaultAsset loads the texture when it is asked for.
    if (!async) m_AssetReady = true;
}

void COverlayEmitterRes::AssignAlphaCullingTex(const std::string& name, const std::string& folder, bool) {
    m_AlphaCullPath = JoinAssetPath(folder, name);
    m_AlphaCullFolder = folder;
    m_UseAlphaCull = true;
}

engine::Texture2D* COverlayEmitterRes::GetDefaultAsset() const {
    return overlayTexture(m_TexturePath, "OverlayEmitter create tex failed");
}

engine::Texture2D* COverlayEmitterRes::GetAlphaCullingTex() const {
    return overlayTexture(m_AlphaCullPath, "OverlayEmitter create AlphaCullingTex failed");
}

// Looks in the texture cache on each call instead of holding a slot. The culling texture comes
// first and holds back the request for the main one; a null load result does not block.
bool COverlayEmitterRes::checkAssets() {
    for (const std::string* path : {m_UseAlphaCull ? &m_AlphaCullPath : nullptr, &m_TexturePath}) {
        if (!path || path->empty()) continue;
        engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey(*path);
        if (!texture) texture = LoadOverlayTextureAsync(*path);
        if (texture && texture->getResState() != 2) return false;
    }
    return true;
}

// --- nested effects ------------------------------------------------------------------------

bool NestedEffectReady(const std::string& key, bool reversed) {
    // The lookup uses name and direction together, so a reversed effect is a separate entry from
    // the plain one. Unlike a texture, a nested effect that cannot be obtained counts as not
    // ready.
    auto* nested = static_cast<CEffectRes*>(CResMgr::GetInstance()->Find(CEffectRes::CacheKey(key, reversed)));
    if (!nested) nested = CEffectRes::GetOrLoad(key, true, reversed);
    return nested && nested->checkResStateOK();
}

void CGfxEmitterRes::AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) {
    m_GfxName = name;
    m_Folder = folder;
    if (!async) m_AssetReady = true;
}

void CGfxEmitterRes::SetSelfRotateXYZ(engine::Vec2 x, engine::Vec2 y, engine::Vec2 z) {
    appendSelfRotateXYZ(*this, x, y, z);
    m_HasSelfRotate = true;
}

void CGfxEmitterRes::FinishLoad() { appendOriginIfUnrotated(*this, m_HasSelfRotate); }

bool CGfxEmitterRes::checkAssets() {
    return m_GfxName.empty() || NestedEffectReady(JoinAssetPath(m_Folder, m_GfxName), IsReversed());
}

// --- models --------------------------------------------------------------------------------

void CModelEmitterRes::LoadMod(const std::string& path, bool async) {
    ModManager* mods = ModManager::getInstance();
    if (mods) {
        // The async branch never sets m_AssetReady; readiness then comes from checkAssets finding
        // the model.
        if (async) {
            mods->LoadModWithPkgPathAsync(path, m_EffectRes ? m_EffectRes->m_Reversed : true, m_EffectRes != nullptr);
        } else if (CModReader* reader = mods->LoadModWithPkgPath(path)) {
            if (!m_EffectRes) reader->MarkCompletionDone();
            if (reader->IsLoaded()) m_AssetReady = true;
        }
    }
    m_ModName = path;
    m_ModFolder.clear();
}

void CModelEmitterRes::AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) {
    // Must run before the two assignments, since LoadMod puts the whole path in m_ModName and
    // clears m_ModFolder.
    LoadMod(JoinAssetPath(folder, name), async);
    m_ModName = name;
    m_ModFolder = folder;
}

// Unlike the quad version, this appends the action at once and keeps the sign of the angles.
void CModelEmitterRes::SetSelfRotate(float angleMin, float angleMax, int threeAxes) {
    auto* action = static_cast<CEmitterSelfRotateAction*>(
        newSelfRotate<CEmitterSelfRotateAction, CEmitterSelfRotateActionZReversed>(IsReversed()));
    action->m_ThreeAxes = threeAxes;
    action->m_AngleMin = angleMin;
    action->m_AngleMax = angleMax;
    m_EmitterActions.push_back(action);
    m_HasSelfRotate = true;
}

void CModelEmitterRes::SetSelfRotateXYZ(engine::Vec2 x, engine::Vec2 y, engine::Vec2 z) {
    appendSelfRotateXYZ(*this, x, y, z);
    m_HasSelfRotate = true;
}

void CModelEmitterRes::FinishLoad() { appendOriginIfUnrotated(*this, m_HasSelfRotate); }

bool CModelEmitterRes::checkAssets() {
    if (!m_ModName.empty()) {
        ModManager* mods = ModManager::getInstance();
        CModReader* reader = mods ? mods->FindMod(JoinAssetPath(m_ModFolder, m_ModName)) : nullptr;
        // A missing manager or reader counts as not ready, so a model that was never requested
        // keeps this false.
        if (!reader || !reader->CheckReady(IsReversed())) return false;
    }
    if (m_OverlayGfx.empty()) return true;
    const std::string key = JoinAssetPath(m_OverlayFolder, m_OverlayGfx);
    if (!CResMgr::GetInstance()->Find(CEffectRes::CacheKey(key, IsReversed()))) {
        // The named local lives until the return value has been computed, so it spans the reload.
        // Both paths give the same answer; this one only adds the record.
        engine::LoadRecord record("CMdlEmtRes::checkResStateOK() lost overlay effectRes reload:" + key + "\n");
        return NestedEffectReady(key, IsReversed());
    }
    return NestedEffectReady(key, IsReversed());
}

}  // namespace Eff3D
