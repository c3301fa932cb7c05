#pragma once
// Shared by the buffer, stencil, shader-state and canvas tests: work run on the render thread
// of the GL fixture, waited for.
#include <functional>

#include "engine/base/ThreadTaskManager.h"

namespace engine::testing {

inline void onRenderThread(const std::function<void()>& work) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask(work);
    manager->flushRenderThread();
}

}  // namespace engine::testing
