/*
 * Runs one playing effect from loading to release. Load takes a reference to a shared resource,
 * CreateEmitters makes running emitters from it, and Update then places and ticks them.
 * RefreshEmitters follows with the camera and clears the flags that creation and Update raised.
 * m_State 2 marks a loaded resource, and IsFinished reports nothing as finished before that. The
 * remaining methods keep the world box, the colour, the relative transform and the overlay that
 * effects under one sprite pass on.
 */
#include "effects/Effect.h"

#include "effects/Effect3D.h"
#include "effects/EffectLog.h"
#include "effects/EffectRes.h"
#include "effects/Emitter.h"
#include "effects/EmitterRes.h"
#include "effects/Sprite3DOverlay.h"
#include "effects/UnitMath.h"
#include "script/sys/GlobalFunc.h"
#include "sprite3d/Sprite3D.h"

#include <algorithm>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;

namespace {
// Compared with m_MinLevel when emitters are created or enabled; a change does not touch running
// emitters until then.
int g_GlobalEffectLevel = 4;

// The node an overlay target stands for.
engine::Node* overlayNode(OverlaySprite* target) {
    // A Sprite3DOverlay is a wrapper and no node itself, so its sprite is returned. Other targets
    // are cast across to Node, which gives null when they are not one.
    if (auto* adapter = dynamic_cast<Sprite3DOverlay*>(target)) return &adapter->sprite();
    return dynamic_cast<engine::Node*>(target);
}

// The cast is unchecked, so the reference must have been made for a Node. Null means no relative
// node, and callers fall back to a default.
engine::Node* relativeTarget(engine::WeakRef* ref) {
    return ref ? static_cast<engine::Node*>(ref->getTarget()) : nullptr;
}
}  // namespace

int GetGlobalEffectLevel() { return g_GlobalEffectLevel; }
void SetGlobalEffectLevel(int level) { g_GlobalEffectLevel = level; }

CEffect::~CEffect() {
    ReleaseAll();
    if (m_RelativeNode) m_RelativeNode->release();
}

// True means loaded or still loading; m_State becomes 2 just for the former. A failed resource
// gives false but stays held in m_Res until ReleaseAll.
bool CEffect::Load(const std::string& name, bool async, bool reversed, bool disableIndependent) {
    m_DisableIndependent = disableIndependent;
    if (m_Res) {
        EFFECT_RES_ERROR(source::kEffect3D, "engine::CEffect::Load", name, engine::kResLoading, "python stack is:%s",
                         engine::GlobalFunc::GetPyStack().c_str());
        // A second load starts afresh: the earlier resource and its emitters go first.
        ReleaseAll();
    }
    m_State = 0;
    CEffectRes* res = CEffectRes::GetOrLoad(name, async, reversed);
    if (!res) return false;
    res->retain();
    m_Res = res;
    switch (res->GetLoadState()) {
    case CZQRes::kLoaded:
        m_State = 2;
        return true;
    case CZQRes::kFailed: return false;
    default: return true;
    }
}

// Appends to m_Emitters without clearing it, so a repeated call needs ReleaseAll and a new Load
// first.
void CEffect::CreateEmitters() {
    if (!m_Res) return;
    int index = 0;
    const int level = g_GlobalEffectLevel;
    for (CEmitterRes* r : m_Res->m_Emitters) {
        if (m_DisableIndependent && r->m_Independent) continue;
        CEmitter* e = r->CreateEmitter(this);
        if (!e) continue;
        // Indices count created emitters, not resources: if the second of three is skipped, the
        // others get 0 and 1.
        e->SetIndex(index++);
        e->m_Loop = r->m_Loop;
        e->m_LifeMode = r->m_LifeMode;
        if (r->m_Refraction) e->EnableRenderFlag(0x10);
        m_Emitters.push_back(e);
        // An emitter above the level is reset but stays in the list, so SetEnabled can reach it
        // later.
        if (r->m_MinLevel > level) e->Reset();
        if (r->m_Prewarm) {
            e->Prewarm();
            // Stays set until the next RefreshEmitters.
            if (r->m_Independent) m_ReanchorUnits = 1;
        }
    }
}

// A negative step changes nothing, not even the transform; a step of 0 still moves the effect and
// ticks its emitters. The transform is set first because the box is computed from it.
void CEffect::Update(float dt, const Mat4& world, bool emit) {
    if (dt < 0) return;
    SetWorldTransform(world);
    UpdateAABB();
    m_UpdatedThisFrame = 1;
    for (CEmitter* e : m_Emitters) e->Tick(dt, emit);
}

// Both matrices change together, since EffectMatrix returns one or the other depending on the
// resource.
void CEffect::SetWorldTransform(const Mat4& world) {
    m_World = world;
    m_MirrorWorld = unit_math::MirrorZ(world);
}

void CEffect::UpdateAABB() {
    // A line effect keeps the box that SetLine gave it; recomputing here would overwrite it.
    if (!m_Res || m_Res->m_HasLine) return;
    const engine::AABB local = GetLocalAABB();
    // The eight corners under the world transform.
    m_AABB.reset();
    // The bits of c pick max or min per axis: c = 5 takes max x, min y and max z. All eight are
    // needed because a rotation can make any corner the outermost.
    for (int c = 0; c < 8; ++c) {
        const Vec3 p{c & 1 ? local.max.x : local.min.x, c & 2 ? local.max.y : local.min.y,
                     c & 4 ? local.max.z : local.min.z};
        m_AABB.updateMinMax(m_World.transformPoint(p));
    }
    if (m_Owner) m_Owner->markContentChanged();
}

// Uses the centre and extents alone, not the box's axes: centre 1 with extent 2 spans -1 to 3.
engine::AABB CEffect::GetLocalAABB() const {
    if (!m_Res) return {};
    const engine::OBB& b = m_Res->m_Bounds;
    return {b.center - b.extents, b.center + b.extents};
}

void CEffect::RefreshEmitters(engine::Camera* camera) {
    for (CEmitter* e : m_Emitters) e->Refresh(camera);
    // Cleared after the loop, so that the flags are still set while every emitter refreshes.
    m_ReanchorUnits = 0;
    m_TransformChanged = 0;
    m_UpdatedThisFrame = 0;
}

bool CEffect::IsFinished() const {
    if (m_State != 2) return false;
    // With no emitters this is true, so a loaded but empty effect counts as finished at once.
    return std::all_of(m_Emitters.begin(), m_Emitters.end(), [](const CEmitter* e) { return !e || e->IsFinished(); });
}

// Enabling restores loop and life mode from the resource and checks the level anew;
// allButIndependent matters just for disabling.
void CEffect::SetEnabled(bool enable, bool allButIndependent) {
    if (enable) {
        for (CEmitter* e : m_Emitters) {
            const CEmitterRes* r = e->Res();
            e->m_Stopped = false;
            e->m_Loop = r->m_Loop;
            e->m_LifeMode = r->m_LifeMode;
            if (r->m_MinLevel > g_GlobalEffectLevel) e->Reset();
            if (r->m_Prewarm) e->Prewarm();
        }
    } else if (allButIndependent) {
        ResetAllButIndependent();
    } else {
        for (CEmitter* e : m_Emitters) e->Reset();
    }
}

void CEffect::ResetAllButIndependent() {
    // To be spared, an emitter must be independent and also have life mode 0.
    for (CEmitter* e : m_Emitters)
        if (!(e->IsIndependent() && e->m_LifeMode == 0)) e->Reset();
}

void CEffect::SetLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    if (!m_Res) return;
    if (!m_Line) m_Line = std::make_unique<std::array<Vec3, 2>>();
    const Vec3 a{x1, y1, z1}, b{x2, y2, z2};
    (*m_Line)[0] = a;
    (*m_Line)[1] = b;
    const Vec3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const Vec3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    // Sides are at least 1 so that a line along an axis still has a box with volume: (0,0,0) to
    // (5,0,0) gives (0,0,0) to (5,1,1).
    const Vec3 size{std::max(hi.x - lo.x, 1.0f), std::max(hi.y - lo.y, 1.0f), std::max(hi.z - lo.z, 1.0f)};
    m_AABB.set(lo, lo + size);
}

engine::Vec4 CEffect::GetColor() const {
    if (!m_Owner) return {1, 1, 1, 1};
    const engine::Color3B c = m_Owner->getDisplayedColor();
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, m_Owner->getDisplayedOpacity() / 255.0f};
}

// Expresses the effect in the relative node's space: with plain translations, a node at x 10 and
// an effect at x 12 give 2. The returned reference is to a member that a later call may overwrite.
const Mat4& CEffect::GetRelativeTransform() {
    engine::Node* node = relativeTarget(m_RelativeNode);
    if (!node) return m_World;
    if (!m_RelativeMatrix) m_RelativeMatrix = std::make_unique<Mat4>();
    *m_RelativeMatrix = node->getNodeToWorldTransform().inverse() * m_World;
    return *m_RelativeMatrix;
}

Mat4 CEffect::GetRelativeNodeTransform() const {
    engine::Node* node = relativeTarget(m_RelativeNode);
    return node ? node->getModelViewTransform() : Mat4{};
}

// A found target is cached, while null is looked up again on the next call, so asking before the
// owner has a parent does no harm.
OverlaySprite* CEffect::GetParentSprite3D() {
    if (m_ParentSprite3D || !m_Owner) return m_ParentSprite3D;
    engine::Node* parent = m_Owner->getParent();
    if (auto* sprite = dynamic_cast<engine::Sprite3D*>(parent)) {
        m_ParentAdapter = std::make_unique<Sprite3DOverlay>(*sprite);
        m_ParentSprite3D = m_ParentAdapter.get();
    } else {
        m_ParentSprite3D = dynamic_cast<OverlaySprite*>(parent);
    }
    return m_ParentSprite3D;
}

void CEffect::HandOverOverlay() {
    if (!m_OverlayTarget) return;
    OverlaySprite* target = m_OverlayTarget;
    // Switched off before the successor refreshes; done afterwards, it could undo what the
    // successor had just set.
    target->enableOverlayTechnique(nullptr);
    Effect3D* next = nullptr;
    if (engine::Node* sprite = overlayNode(target)) {
        for (engine::Node* child : sprite->getChildren()) {
            auto* other = dynamic_cast<Effect3D*>(child);
            if (!other || other == m_Owner || !other->effect().m_Res || !other->effect().m_Res->m_HasOverlay) continue;
            // The lowest draw layer wins, and the earlier child on a tie: layers 3, 1, 1 choose
            // the second.
            if (!next || other->effect().m_Res->m_DrawLayer < next->effect().m_Res->m_DrawLayer) next = other;
        }
    }
    m_OverlayTarget = nullptr;
    if (next)
        for (CEmitter* e : next->effect().m_Emitters) e->RefreshOverlay(&next->effect());
}

void CEffect::ReleaseAll() {
    // The emitters first: they point into the resource's emitter list.
    for (CEmitter* e : m_Emitters)
        if (e) e->Destroy();
    // The emptied list and the null m_Res make a repeated call harmless, as when the destructor
    // follows an explicit release.
    m_Emitters.clear();
    if (m_Res) m_Res->release();
    m_Res = nullptr;
}

void CEffect::SetRelativeNode(engine::WeakRef* node) {
    // Retained before the old one is released, so passing the node already held cannot destroy it
    // in between.
    if (node) node->retain();
    if (m_RelativeNode) m_RelativeNode->release();
    m_RelativeNode = node;
}

const Mat4& CEffect::EffectMatrix() const { return IsReversed() ? m_MirrorWorld : m_World; }
bool CEffect::IsReversed() const { return m_Res && m_Res->m_Reversed; }
Mat4 CEffect::OwnerModelView() const { return m_Owner ? m_Owner->getModelViewTransform() : Mat4{}; }

}  // namespace Eff3D
