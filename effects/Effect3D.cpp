/*
 * Connects one effect to the scene graph through the node callbacks: the scheduled update advances
 * it, the visit refreshes its transform, sort key and visibility, and the draw passes colour and
 * camera matrices to the renderer. The value 2 in the effect's state is the gate for playing. A
 * load that reaches it at once builds emitters and renderer inside the init call; otherwise the
 * update polls the resource and queues that same work for the main thread. Emitters must exist
 * before the renderer is initialised from them, and batches must be dropped before the emitters
 * they hold go away.
 */
#include "effects/Effect3D.h"

#include "effects/EffectLog.h"
#include "effects/EffectRes.h"
#include "effects/Emitter.h"
#include "effects/EmitterRes.h"
#include "engine/2d/Camera.h"
#include "engine/2d/ProfileScope.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "script/PyRef.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "files/FileUtils.h"
#include "script/Call.h"
#include "script/StackTrace.h"

namespace Eff3D {

using engine::Mat4;

namespace {

// The frame's IO record around a piece of loading work, when the over-time check wants one.
template <class F>
void withFrameRecord(const std::string& message, F work) {
    engine::Director* director = engine::Director::getInstance();
    // When a record is already running, the work joins it: it runs as usual, but this call adds no
    // message and leaves the flag for whoever set it.
    const bool started = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (started) director->setRecordingIOTask(true);
    work();
    if (started) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg(message);
    }
}

}  // namespace

Effect3D* Effect3D::create() { return engine::createNode<Effect3D>(); }

Effect3D* Effect3D::createWithFile(const std::string& file, bool reversed, bool disableIndependent) {
    return engine::makeNode<Effect3D>(
        [&](Effect3D* node) { return node->initWithFile(file, reversed, disableIndependent); });
}

Effect3D::Effect3D() : m_Effect(this) {}

// The renderer is cleared first because its batches hold emitters that the release then destroys.
Effect3D::~Effect3D() {
    dropFinishTarget();
    m_Renderer.clear();
    m_Effect.ReleaseAll();
}

bool Effect3D::initWithFile(const std::string& file, bool reversed, bool disableIndependent) {
    // A new load destroys the emitters the batches hold.
    if (m_Effect.m_Res) m_Renderer.dropBatches();
    // A successful load doesn't mean a playable effect. With an asynchronous resource the state is
    // not yet 2, the block below is skipped, and updateEffect finishes the job later.
    if (!m_Effect.Load(file, isAsyncEnabled(), reversed, disableIndependent)) {
        EFFECT_RES_ERROR(source::kEffect3D, "engine::Effect3D::initWithFile", file, engine::kResLoading,
                         "Can not load gfx");
        return false;
    }
    if (m_Effect.m_State == 2) {
        withFrameRecord("Eff3D::initWithFile initRnder:" + file + "\n", [&] {
            m_Effect.CreateEmitters();
            m_Renderer.init(&m_Effect);
        });
        // A script waiting for the load hears of it on a later frame, as from a real load.
        if (isAsyncEnabled()) {
            // The queued call uses this node after the function has returned, so the node keeps a
            // reference to itself until then. The matching release comes last because it may
            // delete the node.
            retain();
            engine::Director::getInstance()->getScheduler()->performFunctionInGameThread([this] {
                notifyAsyncDone();
                release();
            });
        }
    }
    return true;
}

void Effect3D::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(kUpdatePriority);
}

// This and the two functions below are the ways out of the scene. Each hands the overlay over and
// stops the update before the base class does its own part.
void Effect3D::onExit() {
    m_Effect.HandOverOverlay();
    unscheduleUpdate();
    Node::onExit();
}

void Effect3D::onExitAndCleanup() {
    m_Effect.HandOverOverlay();
    unscheduleUpdate();
    Node::onExitAndCleanup();
}

void Effect3D::destroy() {
    m_Effect.HandOverOverlay();
    unscheduleUpdate();
    Node::destroy();
}

// The pause flag is tested here and not in updateEffect, so a direct call to updateEffect advances
// a paused effect too.
void Effect3D::update(float dt) {
    if (!m_Paused) updateEffect(dt);
}

void Effect3D::updateEffect(float dt) {
    engine::ProfileScope profile(*this);
    if (m_Effect.m_State != 2) {
        CEffectRes* res = m_Effect.m_Res;
        // Without a resource there is nothing to wait for, and with emitters present the build has
        // already been done.
        if (!res || !m_Effect.m_Emitters.empty()) return;
        if (res->checkResStateOK()) {
            retain();
            engine::FileUtils::getInstance()->performFunctionInMainThread([this] {
                // Updates may queue this call more than once before the first one runs. The second
                // test lets the first build the emitters and turns the others into no-ops.
                if (m_Effect.m_Emitters.empty() && m_Effect.m_State != 2) afterAsyncInit();
                release();
            });
        } else if (res->GetLoadState() == CZQRes::kFailed) {
            // A failed asynchronous load is reported once and completes as a failure.
            EFFECT_RES_ERROR(source::kEffect3D, "engine::Effect3D::initWithFile", res->GetName(), engine::kResLoading,
                             "Can not load gfx");
            m_Effect.ReleaseAll();
            if (isAsyncEnabled()) notifyAsyncDone();
        }
        return;
    }
    // An independent effect follows the director's frame time instead of the dt passed in. The
    // play speed scales either one: 0.016 s at speed 2 advances the effect by 0.032 s.
    float step = m_IndependenceUpdate ? engine::Director::getInstance()->getFrameDeltaTime() : dt;
    step *= m_PlaySpeed;
    m_Effect.Update(step, getNodeToWorldTransform(), true);
    // An effect without a parent doesn't finish from here, so its callback isn't called and
    // nothing is removed.
    if (getParent() && m_Effect.IsFinished()) finish();
}

void Effect3D::finish() {
    // The callback may remove or release this node: it stays alive until the removal is done.
    engine::ScopedRetain keep(this);
    // Unscheduling comes before the callback, so a script that schedules the node again from the
    // callback isn't undone by this line.
    unscheduleUpdate();
    callOnFinish();
    if (m_AutoRemove) {
        m_Effect.HandOverOverlay();
        // The parent is read after the callback, which may already have detached the node.
        if (getParent()) getParent()->removeChild(this, true);
    }
}

void Effect3D::afterAsyncInit() {
    m_Effect.m_State = 2;
    const std::string name = m_Effect.m_Res ? m_Effect.m_Res->GetName() : "unknownfile";
    withFrameRecord("async: Eff3D:afterAsyncInit initRnder:" + name + "\n", [&] {
        m_Effect.CreateEmitters();
        m_Renderer.init(&m_Effect);
        markContentChanged();
    });
    // The script is told last, when emitters and renderer are in place for it to use.
    if (isAsyncEnabled()) notifyAsyncDone();
}

void Effect3D::stepEffect(float dt) {
    update(dt);
    if (m_Effect.IsFinished()) return;
    engine::ProfileScope profile(*this);
    // This direct step uses neither the pause flag nor the play speed, so the effect gets the
    // plain dt even while update does nothing.
    m_Effect.Update(dt, getNodeToWorldTransform(), true);
}

std::uint32_t Effect3D::processEffectFlags(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!m_OnlyKeepWorldTranslate) return processParentFlags(parentTransform, parentFlags);
    // Only the parent's translation reaches the node.
    const Mat4 translation = Mat4::translation(parentTransform.m[12], parentTransform.m[13], parentTransform.m[14]);
    return processParentFlags(translation, parentFlags);
}

void Effect3D::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    std::uint32_t flags = processEffectFlags(parentTransform, parentFlags);
    invalidateRetainedRecords();
    const bool ready = m_Effect.m_State == 2;
    const bool play = m_Enabled && ready;
    const bool visitable = isVisitableByVisitingCamera();
    engine::Camera* camera = engine::Camera::getVisitingCamera();
    // A transform change seen during a visit by a camera that skips this node was only noted. It
    // is replayed here, or the sort key and the box would stay at the old place.
    if (visitable && missedTransformChange_) {
        flags |= engine::visit_flag::kDirtyMask;
        missedTransformChange_ = false;
    }
    // The key and the frustum test depend on the camera, so with several cameras a result kept
    // from the previous visit can't be reused even if nothing moved.
    const bool recompute = camera && ((flags & 7) || isMultiCamera());
    if (visitable) {
        if (recompute) {
            if (flags & engine::visit_flag::kSharedKey) {
                for (Node* child : getChildren()) child->setDrawOrderKey(drawOrderKey_, false);
            } else {
                const std::uint32_t layer = ready && m_Effect.m_Res ? m_Effect.m_Res->m_DrawLayer : 3;
                // The low 24 bits hold the view depth, bits 24 and 25 the layer, and bit 26 the
                // prior-draw flag, so the flag outweighs the layer and the layer outweighs depth.
                // Layer 1 with prior draw gives 5 in the top byte, 0x05000000 plus depth; without
                // it, 0x01000000 plus depth. The layer must stay within 0 to 3 to keep out of the
                // flag's bit.
                drawOrderKey_ = ((std::uint32_t(m_PriorDraw) << 2 | layer) << 24) |
                                (camera->getDepthInView(modelViewTransform_) & 0xFFFFFFu);
                if (isNoDepthTest())
                    for (Node* child : getChildren()) child->setDrawOrderKey(drawOrderKey_, false);
            }
        }
        if (play) {
            engine::ProfileScope profile(*this);
            if (flags & engine::visit_flag::kDirtyMask) {
                m_Effect.SetWorldTransform(modelViewTransform_);
                // The box is rebuilt here unless the effect is marked as updated in this frame. It
                // has to be current before the frustum test further down.
                if (!m_Effect.m_UpdatedThisFrame) m_Effect.UpdateAABB();
                m_Effect.m_TransformChanged = 1;
            }
            m_Effect.RefreshEmitters(camera);
        }
    } else {
        if (flags & engine::visit_flag::kDirtyMask) missedTransformChange_ = true;
        // Returning here also leaves the children unvisited. A shadow pass goes on, as does a node
        // that isn't set to stop on a different camera.
        if (stopVisitTreeOnDiffCam_ && !engine::isShadowPassActive()) return;
    }
    // Both bits are cleared first so that children get at most one of them: the shared key wins,
    // then depth sorting, and a forced 2D node passes on neither.
    std::uint32_t childFlags = flags & ~(engine::visit_flag::kDepthSorted | engine::visit_flag::kSharedKey);
    if ((flags & engine::visit_flag::kSharedKey) || isNoDepthTest())
        childFlags |= engine::visit_flag::kSharedKey;
    else if (!isForce2DRender())
        childFlags |= engine::visit_flag::kDepthSorted;
    engine::Director* director = engine::Director::getInstance();
    director->pushMatrix(engine::MatrixStack::ModelView, engine::toDirectorMatrix(modelViewTransform_));
    // When nothing is recomputed, m_InFrustum keeps its value from an earlier visit. A visit
    // without a camera can't cull, so it counts as visible.
    if (visitable && recompute)
        m_InFrustum = camera->isVisibleInFrustum(m_Effect.m_AABB.min, m_Effect.m_AABB.max);
    else if (visitable && !camera)
        m_InFrustum = true;
    visitChildrenAndDraw(visitable && m_InFrustum && play, childFlags);
    director->popMatrix(engine::MatrixStack::ModelView);
}

void Effect3D::draw(const Mat4& transform, std::uint32_t flags) {
    if (!m_Renderer.hasBatches()) return;
    engine::Camera* camera = engine::Camera::getVisitingCamera();
    // Drawing needs camera matrices. Without a visiting camera the running scene's default camera
    // stands in, and if there is no such scene or camera, nothing is drawn.
    if (!camera) {
        auto* scene = dynamic_cast<engine::Scene*>(engine::Director::getInstance()->getRunningScene());
        if (!scene) return;
        engine::logError("ERROR: Effect3D should not drawn in a FB without visitingCamera!,py stack:\n: %s",
                         engine::Python::GetCurStackTrace().c_str());
        camera = scene->getDefaultCamera();
        if (!camera) return;
    }
    const engine::Color3B& c = getDisplayedColor();
    m_Renderer.setDisplayColor({c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f});
    m_Renderer.draw(getGlobalZOrder(), transform, camera->getViewMatrix(), camera->getViewProjectionMatrix(),
                    drawOrderKey_, m_RenderFlags, flags);
}

engine::AABB Effect3D::getAABB() const {
    const engine::AABB local = m_Effect.GetLocalAABB();
    const Mat4 world = getNodeToWorldTransform();
    engine::AABB box;
    // The three bits of c pick minimum or maximum per axis: c = 5 takes max x, min y, max z. All
    // eight corners are needed because, after a rotation, the two extreme corners alone no longer
    // bound the box.
    for (int c = 0; c < 8; ++c)
        box.updateMinMax(world.transformPoint({c & 1 ? local.max.x : local.min.x, c & 2 ? local.max.y : local.min.y,
                                               c & 4 ? local.max.z : local.min.z}));
    return box;
}

// The mask is kept for the draw call and also passed to the emitters that exist at this moment.
void Effect3D::enableRenderFlag(std::uint16_t mask) {
    m_RenderFlags |= mask;
    for (CEmitter* e : m_Effect.m_Emitters) e->EnableRenderFlag(mask);
}

void Effect3D::disableRenderFlag(std::uint16_t mask) {
    m_RenderFlags &= std::uint16_t(~mask);
    for (CEmitter* e : m_Effect.m_Emitters) e->DisableRenderFlag(mask);
}

// Looping is turned off and the emit count raised to its limit, which leaves no emissions to do.
// The emitters themselves stay in place.
void Effect3D::stopSystem() {
    for (CEmitter* e : m_Effect.m_Emitters) {
        e->m_Loop = 0;
        e->m_LifeMode = 0;
        e->m_EmitCount = e->m_EmitLimit;
    }
}

void Effect3D::setEnabled(bool enable, bool allButIndependent) {
    if (enable == m_Enabled) return;
    m_Enabled = enable;
    // Disabling stops the effect through the pause flag and leaves the update scheduled. Enabling
    // clears the flag, so an earlier setPause(true) doesn't survive a disable and enable.
    m_Paused = !enable;
    m_Effect.SetEnabled(enable, allButIndependent);
    if (enable) scheduleUpdateWithPriority(kUpdatePriority);
}

void Effect3D::setPause(bool pause, bool forward) {
    if (forward)
        for (CEmitter* e : m_Effect.m_Emitters) e->Pause(pause);
    // A disabled effect stays paused even when asked to resume; setEnabled is what starts it
    // again.
    m_Paused = m_Enabled ? pause : true;
}

bool Effect3D::setPalProject(bool enable, const float (&t)[9]) {
    // Turning the projection off when no material exists is already done, and returning here
    // avoids creating a material for it.
    if (!m_Renderer.getMaterial() && !enable) return true;
    EffectMaterial* material = m_Renderer.ensureMaterial();
    Mat4 m;
    // The nine numbers arrive row by row while the matrix is stored column by column, so t[1],
    // second in the first row, ends up in m.m[4].
    const float columns[4][4] = {{t[0], t[3], t[6], 0}, {t[1], t[4], t[7], 0}, {t[2], t[5], t[8], 0}, {0, 0, 0, 1}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m.m[c * 4 + r] = columns[c][r];
    material->tColorMatrix = m;
    material->tColorEnabled = enable;
    m_Renderer.markMaterialDirty();
    return true;
}

void Effect3D::setRelativeNode(engine::Node* node) { m_Effect.SetRelativeNode(node ? node->getWeakRef() : nullptr); }

void Effect3D::dropFinishTarget() {
    // The node may outlive the interpreter, and Python reference counts must not be touched after
    // shutdown.
    if (!Py_IsInitialized()) return;
    Py_CLEAR(m_FinishTarget);
    Py_CLEAR(m_FinishArg);
}

void Effect3D::setOnFinishTarget(PyObject* target, const std::string& method, PyObject* argument) {
    m_FinishMethod = method;
    dropFinishTarget();
    if (!target) {
        m_FinishMethod.clear();
        return;
    }
    // With a method name the weak reference keeps this node from prolonging the target's life.
    // Without one the target is itself the callable, perhaps a lambda that nothing else holds, so
    // it needs a strong reference. A type that can't be weakly referenced leaves m_FinishTarget
    // null, the error is cleared, and callOnFinish then does nothing.
    m_FinishTarget = method.empty() ? Py_NewRef(target) : PyWeakref_NewRef(target, nullptr);
    if (!m_FinishTarget) PyErr_Clear();
    m_FinishArg = Py_XNewRef(argument);
}

void Effect3D::callOnFinish() {
    if (!m_FinishTarget) return;
    PyObject* target = engine::Python::resolveWeakRef(m_FinishTarget);
    if (!target || target == Py_None) return;
    // The callable gets exactly one argument in either case, None when no argument was set.
    PyObject* argument = m_FinishArg ? m_FinishArg : Py_None;
    if (m_FinishMethod.empty()) {
        engine::Python::callObject(target, nullptr, nullptr, "(O)", argument);
        return;
    }
    engine::Python::PyRef method = engine::Python::PyRef::steal(PyObject_GetAttrString(target, m_FinishMethod.c_str()));
    if (!method) {
        // A target without such an attribute is ignored. The error must be cleared, or it would
        // surface in some later, unrelated Python call.
        PyErr_Clear();
        return;
    }
    // A bound method passes this test. A plain function or other callable stored under the name is
    // not called.
    if (PyMethod_Check(method.get())) engine::Python::callObject(method.get(), nullptr, nullptr, "(O)", argument);
}

Effect3DProfileComponent* Effect3DProfileComponent::create() {
    auto* component = new Effect3DProfileComponent;
    component->autorelease();
    return component;
}

// Closes a period: each running total becomes the last value and starts again at 0, so a total of
// 30 reads as last = 30 until the next call.
void Effect3DProfileComponent::publishFrame() {
    for (auto& [res, stats] : m_Stats)
        for (Value* v : {&stats.profileTime, &stats.profileTimeInRT, &stats.particleCount}) {
            v->last = v->accumulated;
            v->accumulated = 0;
        }
    ProfileComponent::publishFrame();
}

}  // namespace Eff3D
