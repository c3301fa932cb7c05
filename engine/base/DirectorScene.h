#pragma once
// The scene-graph operations the director calls on scenes and on the notification node; the
// scene layer implements them.
#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"

namespace engine {

class DirectorNode : public Ref {
public:
    virtual void onEnter() = 0;
    virtual void onEnterTransitionDidFinish() = 0;
    virtual void onExit() = 0;
    virtual void onExitTransitionDidStart() = 0;
    virtual void cleanup() = 0;
    // Writes the node's records into the game-thread buffer.
    virtual void visit(const dmath::Mat4& parentTransform, std::uint32_t flags) = 0;
};

class DirectorScene : public DirectorNode {
public:
    // Renders through the scene's cameras into the game-thread command buffer.
    virtual void render() = 0;
    // The same, for Director::renderSceneNow.
    virtual void renderNow() = 0;
    // Visits once per visible camera, ending each camera with the discard record.
    virtual void visitWithoutRender() = 0;
    virtual bool isTransition() const { return false; }
};

// Components whose per-frame hook runs at the start of every drawScene.
class DirectorComponent {
public:
    virtual ~DirectorComponent() = default;
    virtual void onFrameStart() = 0;
};

// Work wrapped around every render of the running scene (render-target nodes are begun before
// it and checked for a missing end after it); not called when the frame only visits.
class SceneRenderHooks {
public:
    virtual ~SceneRenderHooks() = default;
    virtual void beforeSceneRender() = 0;
    virtual void afterSceneRender() = 0;
};

// The director's event dispatcher as the scene layer provides it.
class DirectorEvents {
public:
    virtual ~DirectorEvents() = default;
    virtual void setEnabled(bool enabled) = 0;
    // "director_after_draw", "director_projection_changed" ...; user data is the director.
    virtual void dispatchCustomEvent(const char* name) = 0;
    // A synthesised key press (201 iconified, 202 restored, 206 terminating).
    virtual void dispatchKeyPressed(int keyCode) = 0;
    // Every listener but the dispatcher's internal ones.
    virtual void removeAllEventListeners() = 0;
};

}  // namespace engine
