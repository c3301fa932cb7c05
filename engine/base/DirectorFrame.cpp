// The frame on both threads: Director::mainLoop and drawScene on the game thread, the render
// thread's body, and the hand-off between them.
#include <chrono>
#include <cstdlib>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorApplication.h"
#include "engine/base/DirectorLockScope.h"
#include "engine/base/DirectorRenderer.h"
#include "engine/base/DirectorView.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/CrashHandler.h"

namespace engine {

namespace {

// Render thread, as it exits: what the game thread posted after the last frame (the releases
// of twins whose owners went while the scripts stopped among them) runs while the context is
// still current, so no twin is left behind and the owners' fences pass.
void runTasksLeftAtExit(Director& director) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->swapRenderTasks();
    manager->runRenderTasks();
    director.releasePendingProxies();
    PoolManager::getInstance()->getRenderPool()->clearRenderPool();
}

}  // namespace

void Director::setOpenGLView(DirectorView* view) {
    log("init:1-2");
    if (view == view_) return;
    // A render thread holds the context of the view it started with: it ends before another
    // view's context is taken, and startRenderThread gives that one a thread of its own.
    stopRenderThread();
    if (view) view->makeContextCurrent(true);
    log("init:1-3");
    if (view) Configuration::getInstance()->gatherGPUInfo();
    log("init:1-4");
    statsLabelsNeedRebuild_ = true;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
    if (view_) winSize_ = view_->getDesignResolutionSize();
    setGLDefaultValues();
    log("init:1-5");
    if (events_) events_->setEnabled(true);
    log("init:1-6");
    startRenderThread();
    log("init:1-7");
}

void Director::startRenderThread() {
    if (!view_ || renderThread_) return;
    view_->makeContextCurrent(false);
    renderThreadExit_ = false;
    renderThread_ = std::make_unique<std::thread>([this] { renderThreadMain(); });
}

void Director::stopRenderThread() {
    if (!renderThread_) return;
    // As at a frame's hand-off: the render thread wakes, runs what was left, gives the context
    // up and answers frame-taken as it ends, so no signal of it waits for the next thread.
    renderThreadExit_ = true;
    frameReady_.signal();
    frameTaken_.wait();
    if (renderThread_->joinable()) renderThread_->join();
    if (renderThread_->joinable()) std::abort();
    renderThread_.reset();
}

void Director::calculateDeltaTime() {
    const std::int64_t now = clock_();
    if (nextDeltaTimeZero_) {
        deltaTime_ = 0;
        nextDeltaTimeZero_ = false;
    } else {
        deltaTime_ = static_cast<float>((now - lastUpdate_) / 10) / 1000000.0f;
        if (deltaTime_ > 60.0f) deltaTime_ = 1.0f;
        if (!(deltaTime_ > 0)) deltaTime_ = 0;
    }
    lastUpdate_ = now;
}

void Director::calculateFrameWork() {
    const float work = static_cast<float>((clock_() - lastUpdate_) / 10000) / 1000.0f;
    if (frameOverTimeCheck_) {
        if (work > frameOverTimeThreshold_) callHook(DirectorHookKind::FrameOverTime, {static_cast<double>(work)});
        ioTaskMsg_.clear();
        recordingIOTask_ = false;
    }
    lastFrameWork_ = work;
    static float previousSmoothed = 0;
    previousSmoothed = 0.6f * previousSmoothed + 0.4f * work;
    smoothedFrameWork_ = previousSmoothed;
}

void Director::endFrameOnGameThread() {
    // Between frame-ready and frame-taken the render thread swaps the buffers; without one the
    // frame runs here, so nothing waits for a thread that does not exist.
    if (renderThread_) {
        frameReady_.signal();
        frameTaken_.wait();
        return;
    }
    if (graphicsErrorLevel_ != 0) {
        // No GL to draw with: the frame's records are dropped.
        gameBuffer_->reset();
        return;
    }
    swapCommandBuffers();
    executeRenderCommands();
    releasePendingProxies();
    PoolManager::getInstance()->getRenderPool()->clearRenderPool();
}

void Director::mainLoop() {
    inMainLoop_ = true;
    if (purgeInNextLoop_) {
        purgeInNextLoop_ = false;
        DirectorLockScope lock(*this);
        if (graphicsErrorLevel_ != 0) {
            frameTaken_.signal();
            terminateProcess(kGraphicsFailureExitCode);
        }
        // What was recorded since the last frame (a draw outside the frames, state changes,
        // handler registrations) runs before the purge: the purge's first flush would run it after
        // the render thread's caches were emptied, filling them again with this context's objects
        // for the next director to find. The clean record (14) drops the draws nothing drew.
        writeHeaderRecord(14, 0, 0);
        ThreadTaskManager::getInstance()->flushRenderThread();
        purgeDirector(true);
        if (view_) {
            DirectorView* view = view_;
            if (renderThread_) {
                // The render thread gives the context up before the window goes and stays, idle,
                // to free what the scripts release as the program winds down; a director kept past
                // its end (a script holding it) ends it when it is given the next view.
                ThreadTaskManager::getInstance()->postRenderFlushTask([view] { view->makeContextCurrent(false); });
                ThreadTaskManager::getInstance()->flushRenderThread();
            }
            view_ = nullptr;
            view->end();
        }
    } else if (restartInNextLoop_) {
        restartInNextLoop_ = false;
        {
            DirectorLockScope lock(*this);
            if (application_) application_->reinitialize();
        }
        if (view_) {
            DirectorLockScope lock(*this);
            view_->pollEvents();
        }
    } else if (!invalid_) {
        calculateDeltaTime();
        const int noted = graphicsErrorLevel_;
        drawScene();
        if (noted != 0) frameTaken_.signal();
        {
            DirectorLockScope lock(*this);
            PoolManager::getInstance()->getCurrentPool()->clear();
            if (memoryWarningPending_) {
                memoryWarningPending_ = false;
                handleMemoryWarning();
            }
            std::vector<DirtyRef*> kept;
            kept.swap(endOfFrame_);
            for (DirtyRef* object : kept) {
                object->setDirty(false);
                object->release();
            }
            purgeDeleteQueue();
        }
        if (removeUnusedFlags_) removeUnusedNow();
        inMainLoop_ = false;
        if (displayStats_ || frameOverTimeCheck_) calculateFrameWork();
    } else if (view_) {
        DirectorLockScope lock(*this);
        view_->pollEvents();
    }
    inMainLoop_ = false;
    endFrameOnGameThread();
}

void Director::drawScene() {
    DirectorLockScope lock(*this);
    if (view_) view_->pollEvents();
    if (invalid_) return;
    for (DirectorComponent* component : std::vector<DirectorComponent*>(components_)) component->onFrameStart();
    runningTime_ += deltaTime_;
    if (application_) application_->onFrame(deltaTime_);
    if (!paused_) {
        if (extraDeltaTime_ > 0) {
            deltaTime_ += extraDeltaTime_;
            extraDeltaTime_ = 0;
        }
        scheduler_->update(deltaTime_);
    }
    if (hooks_[static_cast<int>(DirectorHookKind::BeforeVisit)])
        callHook(DirectorHookKind::BeforeVisit, {beforeVisitObject_});
    lock.restore();

    if (notRender_) {
        drawSceneWithoutRender();
        return;
    }
    writeClearRecord();
    if (nextScene_) setNextScene();
    pushMatrix(MatrixStack::ModelView);
    if (runningScene_) {
        if (sceneRenderHooks_) sceneRenderHooks_->beforeSceneRender();
        runningScene_->render();
        if (sceneRenderHooks_) sceneRenderHooks_->afterSceneRender();
    }
    if (notificationNode_) notificationNode_->visit(dmath::Mat4::identity(), 0);
    if (displayStats_) showStats();
    writeRenderRecord(0, 0);
    dispatchEvent("director_after_draw");
    writeHeaderRecord(15, 0, 0);
    popMatrix(MatrixStack::ModelView);
    ++totalFrames_;
}

void Director::drawSceneWithoutRender() {
    if (nextScene_) setNextScene();
    pushMatrix(MatrixStack::ModelView);
    if (runningScene_) runningScene_->visitWithoutRender();
    popMatrix(MatrixStack::ModelView);
    ++totalFrames_;
}

void Director::writeHeaderRecord(std::uint16_t id, std::uint8_t flag, std::uint8_t argument) {
    beginCommandRecord(*gameBuffer_, kHeaderOnlyRecordSize, id, flag, argument);
}

void Director::writeClearRecord() {
    std::uint8_t* record =
        beginCommandRecord(*gameBuffer_, RendererClearRecord::kSize, core_command::kRendererClear, 0);
    if (!record) return;
    writeCommandField(record, RendererClearRecord::kRed, clearColor_[0]);
    writeCommandField(record, RendererClearRecord::kGreen, clearColor_[1]);
    writeCommandField(record, RendererClearRecord::kBlue, clearColor_[2]);
    writeCommandField(record, RendererClearRecord::kAlpha, clearColor_[3]);
    writeCommandField(record, RendererClearRecord::kDepth, 1.0f);
}

void Director::writeRenderRecord(std::uint8_t first, std::uint8_t second) {
    if (!second && beforeQueueRender_) beforeQueueRender_();
    std::uint8_t* record = beginCommandRecord(*gameBuffer_, alignCommandSize(6), 13, 0, first);
    if (record) record[4] = second;
}

void Director::renderSceneNow() {
    writeClearRecord();
    pushMatrix(MatrixStack::ModelView);
    if (runningScene_) {
        runningScene_->renderNow();
        writeRenderRecord(1, 0);
    }
    if (displayStats_) showStats();
    writeRenderRecord(0, 0);
    popMatrix(MatrixStack::ModelView);
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask([this] {
        swapCommandBuffers();
        executeRenderCommands();
        if (view_ && presentEnabled_) view_->swapBuffers();
        releasePendingProxies();
        PoolManager::getInstance()->getRenderPool()->clearRenderPool();
    });
    manager->flushRenderThread();
}

void Director::renderThreadMain() {
    platform::prepareThreadForCrashReports();
    if (view_) view_->makeContextCurrent(true);
    if (renderer_) {
        renderer_->initRenderThread();
        if (isDebugCheckEnabled()) {
            const int error = renderer_->takeGLError();
            if (error) logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/base/DirectorFrame",
                                  "engine::Director::renderThread", __LINE__);
        }
    }
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    for (;;) {
        frameReady_.wait();
        if (manager->runRenderFlushQueue()) continue;
        if (renderThreadExit_) {
            runTasksLeftAtExit(*this);
            if (view_) view_->makeContextCurrent(false);
            break;
        }
        swapCommandBuffers();
        const bool timing = renderTiming_;
        const auto start = std::chrono::steady_clock::now();
        frameTaken_.signal();
        executeRenderCommands();
        if (view_ && presentEnabled_) {
            const int interval = regularFlushInterval_;
            if (regularFlush_ && renderer_ && getTotalFrames() % static_cast<std::uint32_t>(interval) == 0)
                renderer_->flushGL();
            view_->swapBuffers();
        }
        if (timing) {
            const auto elapsed100ns = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                                          std::chrono::steady_clock::now() - start)
                                          .count();
            const float seconds = static_cast<float>(elapsed100ns / 10000) / 1000.0f;
            scheduler_->performFunctionInGameThread([this, seconds] {
                lastRenderTime_ = seconds;
                smoothedRenderTime_ = 0.7f * smoothedRenderTime_ + 0.3f * seconds;
            });
        }
        releasePendingProxies();
        PoolManager::getInstance()->getRenderPool()->clearRenderPool();
    }
    frameTaken_.signal();
}

void Director::swapCommandBuffers() {
    if (renderer_) {
        renderer_->swapCommandBuffers();
        return;
    }
    // No renderer to execute the records: drop them with the frame.
    gameBuffer_->reset();
    ThreadTaskManager::getInstance()->swapRenderTasks();
}

void Director::executeRenderCommands() {
    if (renderer_) {
        renderer_->executeCommandBuffer();
        return;
    }
    ThreadTaskManager::getInstance()->runRenderTasks();
}

std::uint32_t Director::writeCommandFlushMarker() {
    return writeFlushMarker(*gameBuffer_).value_or(gameBuffer_->getUsedSize());
}

void Director::executeRenderCommandsUntil(std::uint32_t offset) {
    if (renderer_) renderer_->executeCommandBufferUntil(offset);
}

}  // namespace engine
