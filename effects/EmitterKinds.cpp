/*
 * Turns the per-unit arrays of an emitter's store into the data that quads, lines, the sprite
 * overlay and nested effects use in a frame. Each constructor allocates arrays from the resource's
 * flags and orientation mode, and Update later picks a builder from the same mode and from whether
 * units are independent. The two must agree: an array that a builder reads has to be allocated for
 * that mode. Overlay emitters compete for one sprite through m_OverlayTarget, while nested-effect
 * emitters keep their child nodes in m_Unit.
 */
#include "effects/EmitterKinds.h"

#include "effects/Effect.h"
#include "effects/Effect3D.h"
#include "effects/EffectLog.h"
#include "effects/EffectRes.h"
#include "effects/EmitterResKinds.h"
#include "effects/UnitBuilders.h"
#include "effects/UnitMath.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;
using namespace unit_math;

std::uint32_t DrawUnitCapacity(const CEmitterRes& res) {
    // The cast to a signed value lets a negative draw be seen and cut to 0 instead of counting as
    // a huge unsigned number. A draw of -5 gives 0 and one of 70,000 gives 65,536, both reported;
    // 200 passes unchanged.
    const std::int64_t drawn = std::int32_t(RandRange(res.m_EuMax[0], res.m_EuMax[1]));
    const std::int64_t capacity = std::clamp<std::int64_t>(drawn, 0, CEffectUnitStore::kMaxCapacity);
    if (capacity != drawn)
        EFFECT_RES_ERROR(source::kEmitter, "engine::CEmitter::CEmitter", res.OwnerName(), engine::kResOther,
                         "emitter unit capacity %lld cut to %lld", static_cast<long long>(drawn),
                         static_cast<long long>(capacity));
    return std::uint32_t(capacity);
}

namespace {

// Every kind's own arrays beside the mandatory ones.
void allocCommon(CEffectUnitStore& s) {
    s.AllocPosition();
    s.AllocScale();
}

// Builds the world data of one orientation mode with the world or the birth builder.
template <class World, class Birth>
void build(bool independent, World world, Birth birth) {
    // Both builders arrive as callables, so the one not chosen never runs and may name arrays that
    // were not allocated, such as the birth matrices of a dependent emitter.
    if (independent)
        birth();
    else
        world();
}

}  // namespace

void AllocNodeUnitArrays(CEffectUnitStore& s, const CEmitterRes& res) {
    allocCommon(s);
    s.AllocWorldMatrix();
    s.AllocUnit();
    s.AllocOriginMatrix();
    if (res.m_OrientMode == 2) s.AllocHistory();
    if (res.m_Independent) s.AllocBirthMatrix();
    if (res.m_UseRotation) s.AllocEuler();
    if (res.m_UseColor) s.AllocColor();
    if (res.m_UseVelocity) s.AllocVelocity();
    if (res.m_UseDirection) s.AllocDirection();
}

CEmitter* CQuadEmitterRes::CreateEmitter(CEffect* effect) { return MakeEmitter<CQuadEmitter>(effect, this); }
CEmitter* CLineEmitterRes::CreateEmitter(CEffect* effect) { return MakeEmitter<CLineEmitter>(effect, this); }
CEmitter* COverlayEmitterRes::CreateEmitter(CEffect* effect) { return MakeEmitter<COverlayEmitter>(effect, this); }
CEmitter* CGfxEmitterRes::CreateEmitter(CEffect* effect) { return MakeEmitter<CGfxEmitter>(effect, this); }

// --- quads ---

CQuadEmitter::CQuadEmitter(CEffect* effect, CQuadEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kQuad) {
    CEffectUnitStore& s = Store();
    allocCommon(s);
    // World output has two forms: modes 0, 2 and 3 get a full matrix per unit, modes 1 and 4 a
    // position and a scale. Update tells them apart by whether m_WorldMatrix is null, so no mode
    // may get both.
    const int mode = res->m_OrientMode;
    if (res->m_UseShape || mode == 2) s.AllocOriginMatrix();
    if (mode == 2) {
        s.AllocHistory();
        s.AllocWorldMatrix();
    } else if (mode == 0 || mode == 3) {
        s.AllocWorldMatrix();
    } else if (mode == 1 || mode == 4) {
        s.AllocWorldPos();
        s.AllocWorldScale();
    }
    if (res->m_Independent && mode >= 0 && mode <= 4) s.AllocBirthMatrix();
    if (res->m_UseRotation) s.AllocAngle();
    if (res->m_UseTexGrid) s.AllocTexGrid();
    if (res->m_UseColor) s.AllocColor();
    if (res->m_UseUVOffset) s.AllocUVOffset();
    if (res->m_UseVelocity) s.AllocVelocity();
    if (res->m_UseDirection) s.AllocDirection();
    if (res->m_UseAlphaCull) s.AllocAlphaCull();
}

Vec3 CQuadEmitter::QuadSize() const {
    const auto& res = static_cast<const CQuadEmitterRes&>(*m_Res);
    // The shape wins, then an explicit size if both sides are non-zero, then the texture's pixels.
    // A width of 64 with a height of 0 is ignored, and a 128 by 32 texture then yields (128, 1,
    // 32).
    if (res.m_UseShape) return res.m_ShapeSize;
    if (res.m_Width != 0 && res.m_Height != 0) return {float(res.m_Width), 1, float(res.m_Height)};
    if (res.m_Texture) return {float(res.m_Texture->getPixelsWide()), 1, float(res.m_Texture->getPixelsHigh())};
    return {};
}

void CQuadEmitter::Update(CEffect* effect, engine::Camera* camera) {
    CEffectUnitStore& s = Store();
    const auto& res = static_cast<const CQuadEmitterRes&>(*m_Res);
    const Vec3* pivot = res.m_HasRotationAxis ? &res.m_RotationAxis : nullptr;
    const Vec3 size = QuadSize();
    const Mat4& e = effect->EffectMatrix();
    const bool independent = res.m_Independent;
    switch (res.m_OrientMode) {
    case 0:
        if (!s.m_WorldMatrix) break;
        if (s.m_Angle)
            build(independent, [&] { CalcUnitsWorldAxisAngle(s, pivot, e); },
                  [&] { CalcUnitsBirthAxisAngle(s, pivot, *effect); });
        else
            build(independent, [&] { CalcUnitsWorldScaleOrigin(s, e); }, [&] { CalcUnitsBirthScaleOrigin(s, *effect); });
        break;
    case 1:
    case 4:
        build(independent, [&] { CalcUnitsWorldBillboards(s, size * 0.3f, e); },
              [&] { CalcUnitsBirthBillboards(s, size * 0.3f, *effect); });
        break;
    case 2:
        build(independent, [&] { CalcUnitsWorldAligned(s, camera, kQuad, e, *effect); },
              [&] { CalcUnitsBirthAligned(s, camera, kQuad, *effect); });
        break;
    case 3:
        build(independent, [&] { CalcUnitsWorldUpright(s, camera, size * 0.5f, e, *effect); },
              [&] { CalcUnitsBirthUpright(s, camera, size * 0.5f, *effect); });
        break;
    default: break;
    }
    // Independent units are placed from their birth data, not from the current effect matrix, so
    // their positions are added to the effect's box one by one, read from whichever form the
    // constructor allocated.
    if (!independent) return;
    for (std::uint16_t i : s.Live())
        effect->m_AABB.updateMinMax(s.m_WorldMatrix ? Translation(s.m_WorldMatrix[i]) : s.m_WorldPos[i]);
}

// --- lines ---

CLineEmitter::CLineEmitter(CEffect* effect, CLineEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kLine) {
    CEffectUnitStore& s = Store();
    allocCommon(s);
    s.AllocWorldPos();
    s.AllocWorldScale();
    if (res->m_UseColor) s.AllocColor();
    if (res->m_UseTexGrid) s.AllocTexGrid();
    if (res->m_UseUVOffset) s.AllocUVOffset();
}

Vec3 CLineEmitter::LineSize() const {
    const auto& res = static_cast<const CLineEmitterRes&>(*m_Res);
    float x = 0;
    // An explicit width wins over the texture's. A width of 256 shared among a capacity of 8 gives
    // 32 per unit, and the floor of 1 below keeps a capacity of 0 from dividing by zero.
    if (res.m_Width != 0)
        x = float(res.m_Width);
    else if (res.m_Texture)
        x = float(res.m_Texture->getPixelsWide());
    else
        return {1, 1, 1};
    // The line's points are its units: the capacity counts its segments.
    return {x / float(std::max<std::uint32_t>(m_UnitCapacity, 1)), 1, 1};
}

void CLineEmitter::Update(CEffect* effect, engine::Camera*) {
    // Lines have no birth variant, so the points follow the effect's world matrix whatever
    // m_Independent says. Without m_Line the end points keep their last values.
    CalcUnitsWorldPoints(Store(), LineSize(), effect->m_World);
    if (effect->m_Line) {
        m_LineStart = (*effect->m_Line)[0];
        m_LineEnd = (*effect->m_Line)[1];
    }
}

// --- overlays ---

COverlayEmitter::COverlayEmitter(CEffect* effect, COverlayEmitterRes* res, std::uint32_t capacity,
                                 std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kOverlay) {
    CEffectUnitStore& s = Store();
    allocCommon(s);
    // Allocated whatever m_UseColor says, because Update reads m_Color without a check.
    s.AllocColor();
    if (res->m_UseTexGrid) s.AllocTexGrid();
    if (res->m_UseUVOffset) s.AllocUVOffset();
    if (res->m_UseAlphaCull) s.AllocAlphaCull();
    if (effect && effect->m_Owner) effect->m_Owner->setLocalZOrder(-1);
}

COverlayEmitter::~COverlayEmitter() {
    // Balances the lruRetain in RefreshOverlay; the pointer stays null if no texture was obtained.
    if (m_OverlayTex) m_OverlayTex->release();
}

namespace {
// An effect without a resource counts as 0, the strongest value in the comparison below.
std::uint8_t overlayPriority(const CEffect& effect) { return effect.m_Res ? effect.m_Res->m_DrawLayer : 0; }
}  // namespace

void COverlayEmitter::RefreshOverlay(CEffect* effect) {
    // Holding a target makes the call a no-op, so it can run for each batch of new units. An
    // effect that found no sprite or texture tries again on the next call.
    if (effect->m_OverlayTarget) return;
    OverlaySprite* sprite = effect->GetParentSprite3D();
    if (!sprite) return;
    auto& res = static_cast<COverlayEmitterRes&>(*m_Res);
    if (!m_OverlayTex) {
        m_OverlayTex = res.GetDefaultAsset();
        if (!m_OverlayTex) {
            EFFECT_RES_ERROR(source::kEmitter, "engine::COverlayEmitter::RefreshOverlay", res.m_OverlayName,
                             engine::kResLoading, "overlay tex not exist");
            return;
        }
        m_OverlayTex->lruRetain();
    }
    // The smallest priority keeps the overlay; on equal values the newcomer takes it.
    std::vector<CEffect*> holders;
    // Holders are gathered first and cleared after the whole scan, so a refusal changes nothing.
    // For a newcomer of priority 2 with siblings holding at 3 and 1, the one at 1 causes the
    // return and the one at 3 keeps its target.
    for (engine::Node* child : effect->m_Owner->getParent()->getChildren()) {
        auto* other = dynamic_cast<Effect3D*>(child);
        if (!other || other == effect->m_Owner) continue;
        CEffect& o = other->effect();
        if (!o.m_Res || !o.m_Res->m_HasOverlay || !o.m_OverlayTarget) continue;
        if (overlayPriority(o) < overlayPriority(*effect)) return;
        holders.push_back(&o);
    }
    for (CEffect* holder : holders) holder->m_OverlayTarget = nullptr;
    effect->m_OverlayTarget = sprite;
    sprite->enableOverlayTechnique(&res);
}

void COverlayEmitter::Update(CEffect* effect, engine::Camera*) {
    CEffectUnitStore& s = Store();
    if (!effect->m_OverlayTarget || s.LiveCount() == 0) return;
    const auto& res = static_cast<const COverlayEmitterRes&>(*m_Res);
    // The sprite takes one set of parameters, so the first live unit alone supplies it.
    const std::uint16_t i = s.Live().front();
    const int columns = std::max(res.m_GridColumns, 1), rows = std::max(res.m_GridRows, 1);
    // Without a grid the unit's x and z scale are used, otherwise the cell size. Frame 5 of a 4 by
    // 2 grid has scale (0.25, 0.5) and, as column 1 of row 1, offset (0.25, 0.5). A UV offset
    // array takes precedence over the frame.
    engine::Vec2 scale = columns == 1 && rows == 1 ? engine::Vec2{s.m_Scale[i].x, s.m_Scale[i].z}
                                                   : engine::Vec2{1.0f / float(columns), 1.0f / float(rows)};
    engine::Vec2 offset;
    if (s.m_UVOffset)
        offset = s.m_UVOffset[i];
    else if (s.m_TexGrid) {
        const int f = s.m_TexGrid[i].m_Frame;
        offset = {float(f % columns) * scale.x, float(f / columns) * scale.y};
    }
    const engine::Color4B c = s.m_Color[i];
    const float b = res.m_Brightness;
    // Brightness leaves alpha alone and can lift the other channels above 1: a full channel at
    // brightness 1.5 is sent as 1.5.
    const engine::Vec4 colour{c.r / 255.0f * b, c.g / 255.0f * b, c.b / 255.0f * b, c.a / 255.0f};
    const float threshold = res.m_UseAlphaCull && s.m_AlphaCull ? s.m_AlphaCull[i] : 0.0f;
    effect->m_OverlayTarget->setOverlayParams(colour, {scale.x, scale.y, offset.x, offset.y}, threshold);
}

// --- nested effects ---

CGfxEmitter::CGfxEmitter(CEffect* effect, CGfxEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kGfx) {
    AllocNodeUnitArrays(Store(), *res);
}

void CGfxEmitter::InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) {
    const auto& res = static_cast<const CGfxEmitterRes&>(*m_Res);
    Effect3D* owner = effect->m_Owner;
    const std::string path = JoinAssetPath(res.m_Folder, res.m_GfxName);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint16_t i = indices[k];
        Effect3D* node = Effect3D::createWithFile(path, effect->IsReversed(), effect->m_DisableIndependent);
        // Written even when creation failed: null is what Update, Pause and ReleaseUnits test for.
        Store().m_Unit[i] = node;
        if (!node || !owner) continue;
        // This reference belongs to the unit slot and ReleaseUnits gives it back. It keeps m_Unit
        // valid if the parent drops the node earlier.
        node->retain();
        node->setForce2DRender(owner->isForce2DRender(), false);
        node->setColor(owner->getColor());
        node->setOpacity(owner->getOpacity());
        node->setMaterial(owner->getMaterial());
        node->setPlaySpeed(owner->getPlaySpeed());
        node->setCameraMask(owner->getCameraMask(), true);
        node->setGlobalZOrder(owner->getGlobalZOrder());
        node->setAutoRemoveOnFinish(true);
        owner->addChild(node);
        if (!owner->isEnabled() || owner->isPaused()) node->setPause(true, true);
        node->effect().m_ReanchorUnits = 1;
    }
}

void CGfxEmitter::ReleaseUnits(CEffect*, const std::uint16_t* indices, std::size_t count) {
    CEffectUnitStore& s = Store();
    for (std::size_t k = 0; k < count; ++k) {
        auto* node = static_cast<Effect3D*>(s.m_Unit[indices[k]]);
        if (!node) continue;
        // The slot is emptied before the node leaves the tree, so releasing the same index twice
        // does nothing. The slot's reference must outlast removeFromParent, or the node could be
        // gone before release is called.
        s.m_Unit[indices[k]] = nullptr;
        node->removeFromParent();
        node->release();
    }
}

void CGfxEmitter::Update(CEffect* effect, engine::Camera* camera) {
    CEffectUnitStore& s = Store();
    const bool independent = m_Res->m_Independent;
    const bool reversed = effect->IsReversed();
    const int mode = m_Res->m_OrientMode;
    const Mat4 identity;
    // Mode 0 passes an identity instead of the effect matrix because the nodes are children of the
    // owner and inherit its transform.
    if (mode == 0) {
        if (!s.m_Euler)
            build(independent, [&] { CalcUnitsWorldOriginScale(s, identity); },
                  [&] { CalcUnitsBirthOriginScale(s, *effect); });
        else if (reversed)
            build(independent, [&] { CalcUnitsWorldEulerYXZ(s, identity); }, [&] { CalcUnitsBirthEulerYXZ(s, *effect); });
        else
            build(independent, [&] { CalcUnitsWorldEulerXYZ(s, identity); }, [&] { CalcUnitsBirthEulerXYZ(s, *effect); });
    } else if (mode == 2) {
        build(independent, [&] { CalcUnitsWorldAligned(s, camera, kGfx, effect->EffectMatrix(), *effect); },
              [&] { CalcUnitsBirthAligned(s, camera, kGfx, *effect); });
    }
    const Mat4 inverseWorld = effect->m_World.inverse();
    for (std::uint16_t i : s.Live()) {
        auto* node = static_cast<Effect3D*>(s.m_Unit[i]);
        if (!node) continue;
        Mat4 w = reversed ? MirrorZ(s.m_WorldMatrix[i]) : s.m_WorldMatrix[i];
        // World placements are brought into the owner's space, so that the transform inherited
        // from the owner cancels out. With an unrotated, unscaled owner at x = 10 and a unit at
        // world x = 12, the node gets x = 2.
        if (independent || mode == 2) w = inverseWorld * w;
        node->setPosition3D({});
        node->setRotation3D({});
        node->setScale(1.0f);
        node->setAdditionalTransform(&w);
    }
    Effect3D* owner = effect->m_Owner;
    // Child nodes are paused along with the owner, so here they are stepped by hand with the
    // emitter's own delta. A delta above 6 seconds is logged but still applied in full.
    if (owner && (!owner->isEnabled() || owner->isPaused()) && s.LiveCount() > 0) {
        if (m_TimeDelta > 6.0f) engine::log("WARNING: exist m_TimeDelta more than 6.0s, you should check it out!");
        for (std::uint16_t i : s.Live())
            if (auto* node = static_cast<Effect3D*>(s.m_Unit[i])) node->stepEffect(m_TimeDelta);
    }
}

void CGfxEmitter::Pause(bool pause) {
    CEffectUnitStore& s = Store();
    for (std::uint16_t i : s.Live())
        if (auto* node = static_cast<Effect3D*>(s.m_Unit[i])) node->setPause(pause, true);
}

}  // namespace Eff3D
