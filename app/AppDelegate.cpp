/*
 * Drives the program from process entry to exit: runProgram fixes the current folder and the
 * paths, then run() leads to the launch, which opens the window and hands over to AppScripts.
 * After that each frame adds its time to one running total and passes the total to the scripts. A
 * script restart zeroes that total and repeats the module set-up and main's start on a fresh
 * interpreter. A failed launch or restart ends through the director with its own exit status.
 */
#include "app/AppDelegate.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>

#include "app/AppScripts.h"
#include "audio/AudioServices.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/wwise/WwiseEngine.h"
#include "engine/2d/Scene.h"
#include "engine/2d/StatsLabels.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/GLViewImpl.h"
#include "files/FilesPurge.h"
#include "files/FileUtils.h"
#include "modfiles/ModCache.h"
#include "platform/CrashHandler.h"
#include "platform/EngineVersion.h"
#include "script/sys/SysSettings.h"
#include "script/sys/SysSupport.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcessManager.h"
#include "windows/ChatWnd.h"

namespace engine {

namespace {
// True while another process traces this one; runProgram then leaves the current folder as the
// debugger set it. An unreadable status file counts as not traced.
bool underDebugger() {
    // A tracer shows in /proc/self/status as a non-zero TracerPid.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "TracerPid:", 10) == 0) traced = std::atoi(line + 10) != 0;
    std::fclose(status);
    return traced;
}

void enterProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept back for the one added below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = 0;
    std::string folder(path);
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return;
    // "/opt/game/bin/app" becomes "/opt/game/bin". For "/app" the slash is at index 0 and is
    // itself the folder, so one character stays instead of an empty path.
    folder.resize(slash == 0 ? 1 : slash);
    if (chdir(folder.c_str()) != 0) std::perror("chdir");
}

// A launch that failed has nothing to run: the program says why and ends with status 1.
void endIfLaunchFailed() {
    if (!AppScripts::isLaunchFailed()) return;
    logError("ERROR: the launch failed: %s; the program ends", AppScripts::launchFailure().c_str());
    // Set before the director is told to end, so the status is in place when the run loop winds
    // down.
    Application::getInstance()->setExitStatus(kLaunchFailureExitCode);
    Director::getInstance()->end();
}

}  // namespace

AppDelegate::AppDelegate() {
    Director* director = Director::getInstance();
    director->setApplication(this);
    Renderer::install();
    FboTexture::installEnvironmentMapGenerator();
    installPostProcessing();
    addSceneGraphCommandHandlers();
    installStatsLabels();
    Configuration::getInstance()->setEditorModeAction([](bool on) { AppScripts::setEditorMode(on); });
    // Functions queued for the main thread run at the end of the scheduler's update, not in the
    // middle of it.
    director->getScheduler()->setEndOfUpdateHook([] {
        if (FileUtils* files = FileUtils::getInstance()) files->runMainThreadFunctions();
    });
    registerFilesPurgeSteps();
    sound::registerAudioPurgeSteps();
    ModManager::install();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setResourceRoots() {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return;
    // Read before the root is overwritten, so both paths start from the same prefix: "x/" gives
    // "x/../Resources" and "x/../Data".
    const std::string prefix = files->getResourceRootPath();
    files->setResourceRootPath(prefix + "../Resources");
    files->setPyHome(prefix + "../Data");
}

void AppDelegate::setGLContextAttributes() { GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // Must precede startPython, which marks the interpreter lock as held only when threads are
    // enabled.
    director->setThreadsEnabled(true);
    platform::installCrashHandler(".", platform::kEngineVersion);
    log("init:0-0");
    if (!director->getOpenGLView()) {
        // A process started with "proc_render" anywhere in its command line gets a view, but no
        // design resolution and no chat window.
        const bool renderProcess = getCommandLine().find("proc_render") != std::string::npos;
        GLViewImpl* view =
            GLViewImpl::createWithRect("zqGame", {0, 0, kWindowWidth, kWindowHeight}, 1.0f, !renderProcess);
        if (view) {
            if (!renderProcess) view->setDesignResolutionSize(kWindowWidth, kWindowHeight, kFixedHeight);
            director->setOpenGLView(view);
            // The window's own frame buffer, its twin made by the render thread before any frame.
            FrameBuffer::getOrCreateDefaultFBO();
            // The chat window waits hidden until the scripts open it.
            if (!renderProcess) ChatWnd::createForView(view);
        }
    }
    AppScripts::startPython();
    AppScripts::initEngineModules();
    AppScripts::initLaunchModules();
    director->setDisplayStats(false, 20, 20);
    director->setAnimationInterval(1.0f / kFramesPerSecond);
    // Gives the interpreter lock back before returning, so what follows must not touch Python
    // objects.
    AppScripts::startScript();
    endIfLaunchFailed();
    // True even after a failed launch: the failure ends the program through the director, not
    // through this result.
    return true;
}

void AppDelegate::onRunLoopPass() { AppScripts::callEditorLoop(); }

void AppDelegate::onFrame(float deltaTime) {
    // The scripts get total time, not the step: after 120 frames of 1/60 second, main.Loop
    // receives about 2.0.
    scriptTime_ += deltaTime;
    if (ChatWnd::isShowing()) ChatWnd::getInstance()->pollEvents();
    AppScripts::runScriptFrame(scriptTime_);
    if (ChatWnd::isShowing()) ChatWnd::getInstance()->render();
    // While the sound engine exists each frame renders it, retrying a failed start first.
    if (wwise::WwiseEngine::peekInstance()) wwise::WwiseEngine::getInstance()->renderAudio();
}

// Runs main's start again on a new interpreter. The lock is taken only if the caller lacks it, and
// only then released, so the caller finds it as it was.
void AppDelegate::reinitialize() {
    scriptTime_ = 0;
    AppScripts::restartScript();
    Director* director = Director::getInstance();
    const bool held = director->isPythonLockHeld();
    if (!held) director->acquirePythonLock();
    AppScripts::initEngineModules();
    AppScripts::initLaunchModules();
    // Not startScript, which releases the lock unconditionally and would take it from a caller
    // that holds it.
    AppScripts::runMain();
    if (!held) director->releasePythonLock();
    // The purge left the director invalid: the restarted scripts get frames again.
    director->startAnimation();
    endIfLaunchFailed();
}

void AppDelegate::releaseModules() { wwise::WwiseEngine::shutdown(); }

void AppDelegate::onEnterBackground() {
    Director::getInstance()->onEnterBackground();
    Director::getInstance()->stopAnimation();
}

void AppDelegate::onEnterForeground() {
    Director::getInstance()->onEnterForeground();
    Director::getInstance()->startAnimation();
}

void AppDelegate::onWindowIconified(bool iconified) {
    // Applies to both directions: with pausing off, restoring the window does not restart an
    // animation that was never stopped.
    if (Python::sys::isBackgroundPauseDisabled()) return;
    iconified ? onEnterBackground() : onEnterForeground();
}

void AppDelegate::shutdown() {
    Director::getInstance()->willTerminate();
    wwise::WwiseEngine::shutdown();
}

void AppDelegate::shutdownScripts() {
    // The web view goes first, while the interpreter is still running.
    Python::sys::shutdownWebView();
    AppScripts::shutdownScript();
}

int runProgram(int argc, char** argv) {
    AppDelegate application;
    // Comes before setResourceRoots, as the relative paths set there are resolved against the
    // current folder.
    if (!underDebugger()) enterProgramFolder();
    std::string commandLine;
    for (int index = 0; index < argc; ++index) {
        if (index) commandLine += ' ';
        commandLine += argv[index];
    }
    // Both copies are set before run(), because the launch searches the command line for
    // "proc_render".
    application.setCommandLine(commandLine);
    Python::sys::setCommandLine(commandLine);
    AppDelegate::setResourceRoots();
    const int status = application.run();
    // Last, once the scripts and the director have let go of every source and buffer.
    sound::SimpleAudioEngine::closeOpenAL();
    return status;
}

}  // namespace engine
