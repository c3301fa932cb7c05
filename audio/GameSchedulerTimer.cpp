/*
 * Keeps one callback running every frame on whichever game scheduler is current, and removes it by
 * key and target when stopped or destroyed.
 */
#include "audio/GameSchedulerTimer.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

namespace engine {

GameSchedulerTimer::GameSchedulerTimer(void* target, std::string key, std::function<void(float)> callback)
    : target_(target), key_(std::move(key)), callback_(std::move(callback)) {}

GameSchedulerTimer::~GameSchedulerTimer() { stop(); }

void GameSchedulerTimer::start() {
    Scheduler* current = getGameScheduler();
    if (scheduler_ && scheduler_->getTarget() == current) return;
    stop();
    current->schedule(callback_, target_, 0.0f, false, key_);
    // Held through a retained weak reference, so stop() can find the scheduler gone and skip
    // unscheduling, yet still release the reference.
    scheduler_ = current->getWeakRef();
    scheduler_->retain();
}

void GameSchedulerTimer::stop() {
    if (!scheduler_) return;
    if (auto* scheduler = static_cast<Scheduler*>(scheduler_->getTarget())) scheduler->unschedule(key_, target_);
    scheduler_->release();
    scheduler_ = nullptr;
}

}  // namespace engine
