// The director's script hooks, window-state events, memory warnings, removal of unused
// resources and the probes it posts to the render thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/base/Director.h"
#include "engine/base/DirectorLockScope.h"
#include "engine/base/DirectorRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"

namespace engine {

namespace {
long millisecondsSinceStart() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// A null hook empties the slot, which callHook then treats as nothing to do.
void Director::setHook(DirectorHookKind kind, std::shared_ptr<DirectorHook> hook) {
    hooks_[static_cast<int>(kind)] = std::move(hook);
}

// The pointer is borrowed: it stays valid only while the slot, or a copy of its shared pointer,
// still holds the hook.
DirectorHook* Director::getHook(DirectorHookKind kind) const { return hooks_[static_cast<int>(kind)].get(); }

void Director::callHook(DirectorHookKind kind, std::initializer_list<DirectorHookArg> arguments) {
    // Keep the hook alive while it runs: the call may replace it.
    std::shared_ptr<DirectorHook> hook = hooks_[static_cast<int>(kind)];
    if (!hook) return;
    DirectorLockScope lock(*this);
    hook->call(arguments);
}

void Director::dispatchEvent(const char* name) {
    if (events_) events_->dispatchCustomEvent(name);
}

void Director::onEnterBackground() {
    // The flag and the crash info are set before the hook runs, so a script that asks from inside
    // the call already sees the new state.
    inBackground_ = true;
    setCrashInfo("IsInBackGround", "True");
    callHook(DirectorHookKind::EnterBackground, {});
}

void Director::onEnterForeground() {
    inBackground_ = false;
    setCrashInfo("IsInBackGround", "False");
    callHook(DirectorHookKind::EnterForeground, {});
}

// Turns a window event into a synthesised key press: 0 gives 202, 1 gives 201 and 5 gives 206.
// Another kind leaves keyCode at 0, and nothing is dispatched. The script hooks for background and
// foreground are not called from here.
void Director::onWindowStateEvent(int kind) {
    DirectorLockScope lock(*this);
    int keyCode = 0;
    if (kind == 0) {
        inBackground_ = false;
        setCrashInfo("IsInBackGround", "False");
        DirectorRenderer* renderer = renderer_;
        if (renderer)
            ThreadTaskManager::getInstance()->postRenderTask([renderer] { renderer->readBackViewportState(); });
        keyCode = 202;
    } else if (kind == 1) {
        inBackground_ = true;
        setCrashInfo("IsInBackGround", "True");
        keyCode = 201;
    } else if (kind == 5) {
        keyCode = 206;
    }
    if (keyCode && events_) events_->dispatchKeyPressed(keyCode);
}

void Director::willTerminate() {
    // The flag is set before the event and the hook go out, so a second call, even one made from
    // inside them, returns at once.
    if (willTerminateDone_) return;
    willTerminateDone_ = true;
    onWindowStateEvent(5);
    callHook(DirectorHookKind::WillTerminate, {});
}

// Does not go through callHook because it needs the result. A missing hook, a failed call, None
// and 0 all come out as false; another integer gives true.
bool Director::onBackgroundFetch() {
    std::shared_ptr<DirectorHook> hook = hooks_[static_cast<int>(DirectorHookKind::BackgroundFetch)];
    if (!hook) return false;
    DirectorLockScope lock(*this);
    return hook->call({}).value_or(0) != 0;
}

void Director::onKeyPressed(int keyCode) {
    callHook(DirectorHookKind::KeyPressed, {static_cast<std::int64_t>(keyCode)});
}

void Director::onAltAndKeyPressed(int keyCode) {
    callHook(DirectorHookKind::AltAndKeyPressed, {static_cast<std::int64_t>(keyCode)});
}

void Director::onCtrlAndKeyPressed(int keyCode) {
    callHook(DirectorHookKind::CtrlAndKeyPressed, {static_cast<std::int64_t>(keyCode)});
}

void Director::onMouseScroll(float x, float y) {
    callHook(DirectorHookKind::MouseScroll, {static_cast<double>(x), static_cast<double>(y)});
}

void Director::receiveMemoryWarning() {
    static int warnings = 0;
    memoryWarningPending_ = true;
    // The log has a limit but the warning does not: calls 1 to 19 (old 0 to 18) log the first
    // text, call 20 (old 19) logs the second, and later ones log nothing. The pending flag and the
    // crash info are still updated on each call.
    const int old = warnings++;
    if (old < 19)
        log("Engine: !!!ReceiveMemoryWarning");
    else if (old == 19)
        log("Engine: too much ReceiveMemoryWarning, now ignore the left!");
    char text[64];
    std::snprintf(text, sizeof text, "timeElapsed: %ld s", millisecondsSinceStart() / 1000);
    setCrashInfoLocked("MemoryWarning0x0505", text);
}

// The steps run only when memoryWarningPurgesTextures_ is set; the script hook is called either
// way. A step must not add another step while this loop runs, since growing the vector would
// invalidate the iteration.
void Director::handleMemoryWarning() {
    if (memoryWarningPurgesTextures_)
        for (RemoveUnusedStep step : removeUnusedSteps_) step(2);
    callHook(DirectorHookKind::MemoryWarning, {static_cast<std::int64_t>(0)});
}

// Adding the same step twice keeps one entry, so a subsystem may register again without its step
// running twice.
void Director::addRemoveUnusedStep(RemoveUnusedStep step) {
    if (std::find(removeUnusedSteps_.begin(), removeUnusedSteps_.end(), step) == removeUnusedSteps_.end())
        removeUnusedSteps_.push_back(step);
}

// The steps run between the two setDeleteImmediately calls and receive the flags gathered so far.
// The flags are cleared last, because clearing them earlier would hand 0 to the steps.
void Director::removeUnusedNow() {
    setDeleteImmediately(true);
    for (RemoveUnusedStep step : removeUnusedSteps_) step(removeUnusedFlags_);
    setDeleteImmediately(false);
    removeUnusedFlags_ = 0;
}

void Director::enableFrameOverTimeCheck(bool on, float threshold) {
    frameOverTimeCheck_ = on;
    // Switching the check off keeps the last threshold; the collected messages are dropped in both
    // cases.
    if (on) frameOverTimeThreshold_ = threshold;
    ioTaskMsg_.clear();
}

// The answer makes a round trip: the callback goes into its slot, the render thread probes, and
// the game thread calls the hook. With no renderer the callback is stored but no probe is posted.
void Director::tryAllocDisplayMemory(int megabytes, std::shared_ptr<DirectorHook> callback) {
    hooks_[static_cast<int>(DirectorHookKind::DisplayMemory)] = std::move(callback);
    DirectorRenderer* renderer = renderer_;
    if (!renderer) return;
    ThreadTaskManager::getInstance()->postRenderTask([this, renderer, megabytes] {
        const std::pair<bool, int> answer = renderer->probeDisplayMemory(megabytes);
        // callHook reads the slot when this runs, so if a second request has replaced the callback
        // meanwhile, the newer one receives this answer too.
        scheduler_->performFunctionInGameThread([this, answer] {
            callHook(DirectorHookKind::DisplayMemory,
                     {answer.first, static_cast<std::int64_t>(answer.second)});
        });
    });
}

bool Director::tryAllocMemory(int megabytes) {
    // Refused before the cast, which would turn a negative count into a huge unsigned size.
    if (megabytes < 0) return false;
    void* block = std::malloc(static_cast<std::size_t>(megabytes) * 1024 * 1024);
    if (!block) return false;
    std::free(block);
    return true;
}

void Director::setCullEnabled(bool on, int face) {
    DirectorRenderer* renderer = renderer_;
    if (!renderer) return;
    ThreadTaskManager::getInstance()->postRenderTask([renderer, on, face] { renderer->setCullFace(on, face); });
}

}  // namespace engine
