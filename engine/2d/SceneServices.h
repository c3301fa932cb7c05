#pragma once
// What the scene graph takes from the director and the script host, in one place.
//  - the director's scheduler and the scene graph's action manager (created on first use and
//    stepped by the scheduler every frame; released by the director's purge);
//  - the render-target-active flag, set by render textures while they record their drawing,
//    and the shadow-pass flag, set by scenes around their shadow-map passes;
//  - the current script stack for error lines (the script host installs the provider);
//  - conversions between the kit's matrices and the director's.
#include <functional>
#include <string>

#include "engine/base/DirectorMath.h"
#include "engine/kit/Math.h"

namespace engine {

class ActionManager;
class Scheduler;

Scheduler* sceneScheduler();
ActionManager* sceneActionManager();

// Read by every drawn node: inline, a load.
namespace scene_services {
inline constinit bool renderTargetActive = false;
}
inline bool isRenderTargetActive() { return scene_services::renderTargetActive; }
void setRenderTargetActive(bool active);

// The shadow-map passes of a scene render (mirrored into the director's record-1 flag).
bool isShadowPassActive();
void setShadowPassActive(bool active);

dmath::Mat4 toDirectorMatrix(const Mat4& m);
Mat4 fromDirectorMatrix(const dmath::Mat4& m);

}  // namespace engine
