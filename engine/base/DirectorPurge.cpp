// The director's purge (its own steps of the ordered purge table), its statistics and its
// destruction with the end of the render thread.
#include <climits>
#include <cstdio>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorApplication.h"
#include "engine/base/DirectorRenderer.h"
#include "engine/base/DirectorView.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"

namespace engine {

namespace {
constexpr int kWorkersToDrain[] = {ThreadTaskManager::kLoadWorker, ThreadTaskManager::kImageWorker,
                                   ThreadTaskManager::kNetworkWorker};
}

// The running scene has a reference of its own, taken in setNextScene, and gives it up here.
// nextScene_ holds none, since the stack keeps that scene alive, so it is only set to null; the
// stack's references go in step 8.
void Director::releaseScenes() {
    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_->release();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
}

// Registers the director's steps at fixed numbers, and the numbers decide the order in which they
// run. Scenes exit first, while the scheduler, listeners and script hooks still exist; the two
// settling steps come late, after the steps that release objects.
void Director::installOwnPurgeSteps() {
    DirectorPurgeSteps& steps = ownPurgeSteps_;
    steps.add(2, "running scene", [this](bool) { releaseScenes(); });
    // Must come before step 4, so that functions the finished worker tasks queued for the game
    // thread are run there.
    steps.add(3, "wait for workers", [](bool) {
        for (int index : kWorkersToDrain) ThreadTaskManager::getInstance()->waitForEmpty(index);
    });
    steps.add(4, "scheduler", [this](bool) {
        scheduler_->unscheduleAllWithMinPriority(INT_MIN);
        // Runs the queued game-thread functions (nothing else is scheduled any more).
        scheduler_->update(0);
    });
    // Clears what was queued for these workers after the wait in step 3, for example by the
    // functions that step 4 ran.
    steps.add(5, "drop worker tasks", [](bool) {
        for (int index : kWorkersToDrain) ThreadTaskManager::getInstance()->clearTasks(index);
    });
    steps.add(6, "event listeners", [this](bool) {
        if (events_) events_->removeAllEventListeners();
    });
    steps.add(7, "notification node", [this](bool) {
        if (notificationNode_) {
            notificationNode_->onExit();
            notificationNode_->cleanup();
            notificationNode_->release();
            notificationNode_ = nullptr;
        }
        runningTime_ = 0;
    });
    steps.add(8, "scene stack", [this](bool) {
        // Each entry holds one reference, taken by pushScene or replaceScene.
        for (DirectorScene* scene : sceneStack_) scene->release();
        sceneStack_.clear();
        // While this is set, setAnimationInterval only stores its value and does not restart the
        // frame clock.
        invalid_ = true;
    });
    steps.add(9, "statistics labels", [this](bool) { statsLabels_.reset(); });
    steps.add(10, "script hooks", [this](bool) {
        for (auto& hook : hooks_) hook.reset();
        beforeVisitObject_ = nullptr;
    });
    steps.add(11, "touch filters", [this](bool) {
        if (view_) view_->clearTouchFilters();
    });
    steps.add(13, "application modules", [this](bool) {
        if (application_) application_->releaseModules();
    });
    // Leaves each stack with a single identity matrix rather than empty.
    steps.add(17, "matrix stacks", [this](bool) { initMatrixStacks(); });
    steps.add(18, "render-thread state", [this](bool full) {
        if (DirectorRenderer* renderer = renderer_)
            ThreadTaskManager::getInstance()->postRenderTask([renderer, full] { renderer->invalidateStateCache(full); });
    });
    steps.add(21, "autorelease and delete queue", [this](bool) { settleWithRenderThread(); });
    // Settles a second time because steps numbered after 21, such as the text tables at 22, may
    // have released more objects.
    steps.add(23, "log worker and render thread", [this](bool) {
        ThreadTaskManager::getInstance()->waitForEmpty(ThreadTaskManager::kLogWorker);
        settleWithRenderThread();
    });
    steps.add(24, "remove-unused flags", [this](bool) { removeUnusedFlags_ = 0; });
}

void Director::settleWithRenderThread() {
    // A destroyed object releases others, whose twins and fences go through the render thread,
    // and the render thread's tasks hand back what they held (their completions release it
    // here): both sides run in turn until a pass destroys nothing and nothing is queued, so no
    // object is left to be released into the next director's context.
    constexpr int kMostPasses = 16;
    // The pass limit ends the loop even if destroyed objects keep producing new work.
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    for (int pass = 0; pass < kMostPasses; ++pass) {
        manager->postRenderFlushTask([this] {
            releasePendingProxies();
            PoolManager::getInstance()->getRenderPool()->clearRenderPool();
        });
        // Waits for the render thread first, so the functions its tasks hand back are in the queue
        // that the next line runs.
        manager->flushRenderThread();
        scheduler_->runFunctionQueue();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The purge runs on every pass, and the task queue is checked after it, because destroying
        // objects can post new render tasks.
        if (getDeleteQueue().purge() == 0 && !manager->hasPendingRenderTasks()) return;
    }
}

// Own steps are merged with the process-wide table by number; at equal numbers the director's run
// first.
void Director::purgeDirector(bool full) { ownPurgeSteps_.runWith(directorPurgeSteps(), full); }

void Director::setDisplayStats(bool on, float x, float y) {
    displayStats_ = on;
    // renderTiming_ is written on the render thread, through a task, instead of directly from
    // here.
    ThreadTaskManager::getInstance()->postRenderTask([this, on] { renderTiming_ = on; });
    statsX_ = x;
    statsY_ = y;
    placeStatsLabels();
}

void Director::placeStatsLabels() {
    if (!statsLabels_) return;
    // The line height is cut to a whole number: a scale of 1.5 gives 22 / 1.5 = 14.67, so 14.
    // Vertices sit two steps up, calls one step up, and the frame rate at the bottom.
    const float step = static_cast<float>(static_cast<int>(22 / contentScaleFactor_));
    const dmath::Vec2 origin = getVisibleOrigin();
    statsLabels_->setPosition(DirectorStatsLabels::kVertices, statsX_ + origin.x, statsY_ + 2 * step + origin.y);
    statsLabels_->setPosition(DirectorStatsLabels::kCalls, statsX_ + origin.x, statsY_ + step + origin.y);
    statsLabels_->setPosition(DirectorStatsLabels::kFrameRate, statsX_ + origin.x, statsY_ + origin.y);
}

// Rebuilds the labels, carrying over the texts of the old ones; the three defaults serve only when
// there were none. Without a maker, or when it fails, statsLabels_ stays null and the other
// statistics methods skip the labels.
void Director::createStatsLabel() {
    std::array<std::string, 3> texts{"00.0", "000", "00000"};
    if (statsLabels_) {
        for (int line = 0; line < 3; ++line)
            texts[static_cast<std::size_t>(line)] = statsLabels_->getText(static_cast<DirectorStatsLabels::Line>(line));
        statsLabels_.reset();
    }
    if (!statsLabelMaker_) return;
    statsLabels_ = statsLabelMaker_(texts);
    if (!statsLabels_) {
        logErrorDebug("%s", "Fails: init fps_images");
        return;
    }
    placeStatsLabels();
}

void Director::showStats() {
    // Done even while the statistics are hidden, so a changed scale factor is already applied when
    // they are shown.
    if (statsLabelsNeedRebuild_) createStatsLabel();
    statsLabelsNeedRebuild_ = false;
    fpsAccumulator_ += deltaTime_;
    if (!displayStats_ || !statsLabels_) return;
    // Smooths the frame time before inverting it. With 0.016 s so far and a new frame of 0.026 s,
    // the result is 0.0104 + 0.0096 = 0.020 s, shown as 50 frames per second.
    smoothedDelta_ = 0.4f * deltaTime_ + 0.6f * smoothedDelta_;
    if (smoothedDelta_ > 0) frameRate_ = 1.0f / smoothedDelta_;
    // The text changes only after more than 0.1 s has built up, which keeps it readable and avoids
    // setting label text every frame.
    if (fpsAccumulator_ > 0.1f) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f / %.3f / %.3f", frameRate_, smoothedFrameWork_, smoothedRenderTime_);
        statsLabels_->setText(DirectorStatsLabels::kFrameRate, text);
        fpsAccumulator_ = 0;
    }
    writeHeaderRecord(16, 0, 0);
    statsLabels_->visit();
}

// Label text is set only when a count changes. A frame with 0 calls is ignored for both counts, so
// the last real numbers stay on screen.
void Director::setDrawStats(std::uint32_t calls, std::uint32_t vertices) {
    char text[32];
    if (calls != lastCalls_ && calls != 0) {
        if (displayStats_ && statsLabels_) {
            std::snprintf(text, sizeof text, "GL calls:%6lu", static_cast<unsigned long>(calls));
            statsLabels_->setText(DirectorStatsLabels::kCalls, text);
        }
        lastCalls_ = calls;
    }
    if (vertices != lastVertices_ && calls != 0) {
        if (displayStats_ && statsLabels_) {
            std::snprintf(text, sizeof text, "GL verts:%7lu", static_cast<unsigned long>(vertices));
            statsLabels_->setText(DirectorStatsLabels::kVertices, text);
        }
        lastVertices_ = vertices;
    }
}

Director::~Director() {
    // Comes first so that the render thread no longer uses the director's fields while they are
    // taken apart.
    stopRenderThread();
    // What was posted for this director's game thread (the render thread's last completions
    // among it) runs while the director is whole: the scheduler may outlive it and would run
    // the functions that use it after it is gone.
    scheduler_->runFunctionQueue();
    ThreadTaskManager::getInstance()->setRenderFrameDriver(nullptr);
    ThreadTaskManager::destroyInstance();
    // Cleared only if it still points here, so another director already in the slot is left alone.
    if (directorInstanceSlot() == this) directorInstanceSlot() = nullptr;
    for (DirtyRef* object : endOfFrame_) object->release();
    if (view_) view_->release();
    // The global pointer is cleared before the reference is dropped, so it cannot be left pointing
    // at a destroyed scheduler.
    setGameScheduler(nullptr);
    scheduler_->release();
    delete gameBuffer_;
}

}  // namespace engine
