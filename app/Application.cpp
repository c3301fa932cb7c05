/*
 * Paces the game: run opens the window and loops until it should close, and tryMainLoop decides in
 * each pass whether a frame is due. The interpreter lock is taken for the pass's callback and
 * frame unless it is already held, and the 1 ms sleep comes before it is taken. The order after
 * the loop matters: shutdown, the director's end, the scripts under the lock, the director's
 * destruction, and last the view and the delete queue.
 */
#include "app/Application.h"

#include <chrono>
#include <thread>

#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorView.h"
#include "engine/base/EngineRuntime.h"
#include "engine/window/GLViewImpl.h"
#include "app/SystemLanguage.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "platform/CrashHandler.h"
#include "platform/OpenUrl.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

std::int64_t performanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::setAnimationIntervalSeconds(float seconds) {
    // A tick is one nanosecond of performanceCounter, so 1/60 of a second becomes about 16.7
    // million ticks.
    intervalTicks_ = static_cast<std::int64_t>(1e9f * seconds);
    intervalSeconds_ = seconds;
}

void Application::tryMainLoop() {
    const std::int64_t now = performanceCounter();
    if (firstFrame_) {
        firstFrame_ = false;
        lastFrameTicks_ = now;
    }
    // On the first call the difference is 0, so that call only starts the clock and the first
    // frame waits for a later one.
    if (now - lastFrameTicks_ <= intervalTicks_) return;
    lastFrameTicks_ = now;
    Director::getInstance()->mainLoop();
}

int Application::getSystemLanguage() const { return systemLanguageNumber(systemLanguageCode()); }

std::string Application::getSystemLanguageCode() const { return systemLanguageCode(); }

bool Application::openLink(const std::string& url) {
    // The task runs after this call has returned, so it holds its own copy of url.
    Director::getInstance()->getScheduler()->performFunctionInGameThread([url] {
        if (!platform::openWebUrl(url)) log("openLink: %s was not opened (only http and https links open)", url.c_str());
    });
    return true;
}

int Application::run() {
    setGLContextAttributes();
    if (!applicationDidFinishLaunching()) return 1;
    Director* director = Director::getInstance();
    DirectorView* view = director->getOpenGLView();
    if (!view) {
        view = GLViewImpl::create();
        director->startAnimation();
    }
    // This reference keeps the view usable after the director is destroyed, until the release
    // below.
    view->retain();
    while (!view->windowShouldClose()) {
        if (restartRequested_) {
            director->restart();
            restartRequested_ = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool held = director->isPythonLockHeld();
        if (!held) director->acquirePythonLock();
        onRunLoopPass();
        tryMainLoop();
        if (!held) director->releasePythonLock();
    }
    platform::uninstallCrashHandler();
    shutdown();
    if (view->isOpenGLReady()) {
        director->end();
        // The loop is over, so the pass that follows end is made by hand.
        director->mainLoop();
    }
    if (!director->isPythonLockHeld()) director->acquirePythonLock();
    shutdownScripts();
    // Every thread is joined before the process ends: the render thread with the director,
    // the workers with the task manager.
    Director::destroyInstance();
    view->release();
    getDeleteQueue().purge();
    return exitStatus_;
}

}  // namespace engine
