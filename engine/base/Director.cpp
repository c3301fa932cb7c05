/*
 * Creates the director and manages the state around the game loop: defaults, thread identity, the
 * script lock, deferred deletion and crash information. Creation runs init, which sets up the
 * scheduler and the game thread's command buffer, registers the director with the task manager and
 * ends in initValues. The thread that is to count as the game thread must itself call
 * setGameThread. Deletion and proxy release are passed on to their own lists.
 */
#include "engine/base/Director.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/base/AnimationInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Configuration.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/DirectorRenderer.h"
#include "engine/base/DirectorScriptHost.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/CrashInfo.h"

namespace engine {

namespace {

// Counts 100 ns ticks since the system clock's epoch, so 1.5 seconds are 15000000 ticks.
std::int64_t wallClock100ns() {
    using namespace std::chrono;
    return duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(
               system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void terminateProcess(int exitCode) {
    // _Exit runs no static destructors and need not flush stdio buffers, so queued log work and
    // open streams are finished first.
    if (!ThreadTaskManager::isDestroyed())
        ThreadTaskManager::getInstance()->waitForEmpty(ThreadTaskManager::kLogWorker);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

Director* Director::createInstance() {
    Director*& director = directorInstanceSlot();
    // The slot is filled before init runs, so code called from init can already find the director.
    director = new Director();
    director->init();
    return director;
}

bool Director::hasInstance() { return directorInstanceSlot() != nullptr; }

void Director::destroyInstance() {
    if (Director* director = directorInstanceSlot()) director->release();
}

// The director is never queued: it is destroyed by its last release.
void Director::release() {
    if (dropReference() == 0) delete this;
}

Director::Director() : clock_(&wallClock100ns) {}

bool Director::init() {
    lastUpdate_ = clock_();
    lastFrameWork_ = smoothedFrameWork_ = 1.0f;
    restartInNextLoop_ = false;
    scheduler_ = new Scheduler();
    setGameScheduler(scheduler_);
    initMatrixStacks();
    gameBuffer_ = new ZQCommandBuffer("GameThread");
    installOwnPurgeSteps();
    ThreadTaskManager::getInstance()->setRenderFrameDriver(this);
    // The handler captures no pointer and looks the director up on each warning, so a warning does
    // nothing while the slot is empty.
    setMemoryWarningHandler([] {
        if (Director::hasInstance()) Director::getInstance()->receiveMemoryWarning();
    });
    return initValues();
}

void Director::setDefaultValues() {
    Configuration* configuration = Configuration::getInstance();
    const double fps = configuration->getValue("engine.fps", ConfigValue(60)).asDouble();
    // A setting of 50 gives an interval of 0.02 seconds. Zero or a negative rate fails the first
    // test, before the division, and falls back to 1/60, as does an interval the check refuses.
    const bool usable = fps > 0 && isUsableAnimationInterval(1.0 / fps);
    animationInterval_ = oldAnimationInterval_ = usable ? runnableAnimationInterval(1.0 / fps) : 1.0f / 60;
    displayStats_ = configuration->getValue("engine.display_fps", ConfigValue(false)).asBool();
    configuration->setPvrV2AlphaPremultiplied(
        configuration->getValue("engine.texture.pvrv2_has_alpha_premultiplied", ConfigValue(true)).asBool());
}

bool Director::initValues() {
    setDefaultValues();
    projection_ = kProjection2D;
    if (runningScene_) runningScene_->release();
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    if (notificationNode_) notificationNode_->release();
    notificationNode_ = nullptr;
    sceneStack_.reserve(15);
    fpsAccumulator_ = frameRate_ = 0;
    nextDeltaTimeZero_ = true;
    deltaTime_ = 0;
    runningTime_ = 0;
    paused_ = false;
    totalFrames_ = 0;
    purgeInNextLoop_ = false;
    contentScaleFactor_ = 1.0f;
    for (auto& hook : hooks_) hook.reset();
    beforeVisitObject_ = nullptr;
    memoryWarningPurgesTextures_ = true;
    clearColor_[0] = clearColor_[1] = clearColor_[2] = 0;
    clearColor_[3] = 1;
    return true;
}

void Director::setGameThread() {
    gameThread_ = std::this_thread::get_id();
    gameThreadRecorded_ = true;
    platform::setCrashGameThread();
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    if (ThreadTasks* loader = manager->getThreadTasks(ThreadTaskManager::kLoadWorker)) {
        // A thread's id is read from inside that thread, so a task on the load worker stores it.
        // The wait is there so that the id is in place before this method returns. Without a load
        // worker the field keeps its value.
        std::thread::id* slot = &loadWorkerThread_;
        loader->enqueue([slot] { *slot = std::this_thread::get_id(); });
        manager->waitForEmpty(ThreadTaskManager::kLoadWorker);
    }
}

bool Director::isGameThread() const {
    // Until setGameThread has run, every thread passes as the game thread.
    return !gameThreadRecorded_ || gameThread_ == std::this_thread::get_id();
}

void Director::acquirePythonLock() {
    // Only a state saved by an earlier release is restored, and it is cleared afterwards so that a
    // second acquire does not restore it again. The lock counts as held either way.
    if (savedThreadState_ && scriptHost_) {
        scriptHost_->restoreThread(savedThreadState_);
        savedThreadState_ = nullptr;
    }
    lockHeld_ = true;
}

void Director::releasePythonLock() {
    // The held flag makes a second release in a row do nothing; otherwise it would overwrite the
    // saved state that the next acquire needs.
    if (!threadsEnabled_ || !scriptHost_ || !lockHeld_) return;
    savedThreadState_ = scriptHost_->saveThread();
    lockHeld_ = false;
}

void Director::addToDeleteQueue(Ref* object) { getDeleteQueue().add(object); }
void Director::purgeDeleteQueue() { getDeleteQueue().purge(); }
void Director::setDeleteImmediately(bool on) { getDeleteQueue().setDeleteImmediately(on); }
bool Director::isDeleteImmediately() const { return getDeleteQueue().isDeleteImmediately(); }

void Director::keepUntilFrameEnd(DirtyRef* object) {
    // The list holds its own reference, so the object stays alive while listed even if its other
    // owners let go. An object added twice is retained twice.
    object->retain();
    endOfFrame_.push_back(object);
}

void Director::addProxyToReleaseList(RefProxy* proxy) { getProxyReleaseList().add(proxy); }
void Director::releasePendingProxies() { getProxyReleaseList().releasePending(); }

void Director::setNotSwapBuffer(bool on) {
    notSwapBuffer_ = on;
    // The flag for presenting is changed by a render task, while notSwapBuffer_ changes at once,
    // so the two can disagree until that task has run.
    ThreadTaskManager::getInstance()->postRenderTask([this, on] { presentEnabled_ = !on; });
}

void Director::setRegularFlush(bool on, int interval) {
    regularFlush_ = on;
    // Intervals below 1 are raised to 1, so 0 and -3 both become 1.
    regularFlushInterval_ = interval < 1 ? 1 : interval;
}

void Director::setClearColor(float red, float green, float blue, float alpha) {
    clearColor_[0] = red;
    clearColor_[1] = green;
    clearColor_[2] = blue;
    clearColor_[3] = alpha;
}

void Director::addUpdateComponent(DirectorComponent* component) {
    // A component already listed is not added again, so removal can stop at the first match. No
    // reference is taken here: a component must be removed before it is destroyed.
    for (DirectorComponent* existing : components_)
        if (existing == component) return;
    components_.push_back(component);
}

void Director::removeUpdateComponent(DirectorComponent* component) {
    for (auto it = components_.begin(); it != components_.end(); ++it)
        if (*it == component) {
            components_.erase(it);
            // Erasing invalidates the iterator, so the loop must not go on.
            return;
        }
}

namespace {
// The crash report's copy of a crash-information map: "key:value,\n" per entry.
void publishCrashInfo(platform::CrashSlot slot, const std::map<std::string, std::string>& entries) {
    // The text is rebuilt from the whole map on each change, in key order: user=7 and level=3 give
    // "level:3," and then "user:7,", each on its own line.
    std::string text;
    for (const auto& [key, value] : entries) text += key + ":" + value + ",\n";
    platform::setCrashText(slot, text);
}
}  // namespace

void Director::setCrashInfo(const std::string& key, const std::string& value) {
    // No lock is taken for this map, so calls must not overlap. Code on other threads uses
    // setCrashInfoLocked, which has its own map and crash slot.
    crashInfo_[key] = value;
    publishCrashInfo(platform::CrashSlot::BuriedInfo, crashInfo_);
}

void Director::setCrashInfoLocked(const std::string& key, const std::string& value) {
    // The lock covers publishing too; otherwise a thread with an older text could overwrite a
    // newer one.
    std::lock_guard lock(crashInfoMutex_);
    crashInfoLocked_[key] = value;
    publishCrashInfo(platform::CrashSlot::BuriedInfoThreadSafe, crashInfoLocked_);
}

std::map<std::string, std::string> Director::getCrashInfoLocked() const {
    std::lock_guard lock(crashInfoMutex_);
    // The copy is made before the lock is released, so the caller can read it while other threads
    // add entries.
    return crashInfoLocked_;
}

}  // namespace engine
