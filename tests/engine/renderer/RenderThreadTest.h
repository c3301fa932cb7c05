#pragma once
// GL tests on the real render thread: the shared fixture's hidden window, with work handed to
// the render thread and waited for. The queues are connected to the frame's render record.
#include <functional>

#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/RenderQueues.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {

class RenderThreadTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        onRenderThread([] { installRenderQueues(); });
    }

    // Runs the work on the render thread and returns once it has run.
    static void onRenderThread(std::function<void()> work) {
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        manager->postRenderFlushTask(std::move(work));
        manager->flushRenderThread();
    }
};

}  // namespace engine::testing
