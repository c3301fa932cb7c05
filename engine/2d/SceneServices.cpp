/*
 * Creates the scene graph's action manager on first use and ties its life to the director's purge,
 * keeps the render-target and shadow-pass flags, and copies matrices between the two math types.
 */
#include "engine/2d/SceneServices.h"

#include <cstring>

#include "engine/2d/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Scheduler.h"

namespace engine {

namespace {
ActionManager* g_actionManager = nullptr;
bool g_shadowPassActive = false;

// Managers' slot of the director's purge.
constexpr int kPurgeManagers = 19;
}  // namespace

Scheduler* sceneScheduler() { return Director::getInstance()->getScheduler(); }

ActionManager* sceneActionManager() {
    if (g_actionManager) return g_actionManager;
    g_actionManager = new ActionManager();
    ActionManager* manager = g_actionManager;
    sceneScheduler()->scheduleUpdate(manager, Scheduler::kPrioritySystem, false);
    // The step clears the pointer first, so a later sceneActionManager() call builds a new manager
    // and registers a new step. The comparison makes an old step do nothing once another manager
    // has taken the place.
    addDirectorPurgeStep(kPurgeManagers, "action manager", [manager](bool) {
        if (g_actionManager != manager) return;
        g_actionManager = nullptr;
        if (Director::hasInstance()) Director::getInstance()->getScheduler()->unscheduleUpdate(manager);
        manager->removeAllActions();
        manager->release();
    });
    return manager;
}

void setRenderTargetActive(bool active) { scene_services::renderTargetActive = active; }

bool isShadowPassActive() { return g_shadowPassActive; }
void setShadowPassActive(bool active) {
    g_shadowPassActive = active;
    Director::getInstance()->setShadowPass(active);
}

dmath::Mat4 toDirectorMatrix(const Mat4& m) {
    dmath::Mat4 r;
    // A plain byte copy, so both types must hold the same floats in the same element order.
    std::memcpy(r.m.data(), m.m, sizeof m.m);
    return r;
}

Mat4 fromDirectorMatrix(const dmath::Mat4& m) {
    Mat4 r;
    std::memcpy(r.m, m.m.data(), sizeof r.m);
    return r;
}

}  // namespace engine
