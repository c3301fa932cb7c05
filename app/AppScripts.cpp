/*
 * Connects the native program to its Python scripts: it starts the interpreter, imports init and
 * main, and keeps main's loop callable for the per-frame call. runMain chooses between the normal
 * start and the error start, and records the first reason for a failure, which the application
 * reads afterwards. The callables and the init module are held in file-level references, which
 * must be dropped before the interpreter stops. startPython leaves the lock with the game thread,
 * and startScript gives it back once main has run.
 */
#include "app/AppScripts.h"

#include <cstdio>
#include <string>

#include "app/BuiltinModuleTable.h"
#include "app/PythonLockHost.h"
#include "audio/AudioServices.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/VoiceEngineLoader.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/Random.h"
#include "engine/window/ImeInput.h"
#include "files/FileUtils.h"
#include "network/NetworkServices.h"
#include "network/TransferStop.h"
#include "platform/CrashHandler.h"
#include "script/Interpreter.h"
#include "script/PyRef.h"
#include "script/ScriptInputModule.h"
#include "script/PythonError.h"
#include "script/sys/HostHelpers.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {

using Python::PyRef;

namespace {
// The callable run each frame: main.Loop normally, main.ErrLoop after a graphics failure, null
// when neither was found.
PyRef g_loop;
PyRef g_editorLoop;
PyRef g_initModule;
bool g_launchFailed = false;
std::string g_launchFailure;  // the first reason of a failed launch

void printError() { Debug::printPythonError(); }

// "Type: message" of the pending exception, left pending for the printer.
std::string pendingErrorSummary() {
    if (!PyErr_Occurred()) return {};
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    // Fetching clears the pending exception and hands over its three references. They are not
    // released here because PyErr_Restore takes them back.
    PyErr_Fetch(&type, &value, &traceback);
    // Makes the value a real exception instance, so that its str() is the message, as in
    // "ModuleNotFoundError: No module named 'main'".
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string summary = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    if (PyRef text = PyRef::steal(value ? PyObject_Str(value) : nullptr)) {
        if (const char* utf8 = PyUnicode_AsUTF8(text.get()); utf8 && *utf8) summary += std::string(": ") + utf8;
    }
    // Drops an error raised by str() or the UTF-8 conversion; the summary is then the type name
    // alone.
    PyErr_Clear();
    PyErr_Restore(type, value, traceback);
    return summary;
}

// Marks the launch failed; the first reason, with the exception behind it, is kept.
void launchFailed(const char* reason, const std::string& error = {}) {
    // If init and then main fail to import, the text still names init, usually the cause of both.
    if (!g_launchFailed) g_launchFailure = error.empty() ? reason : std::string(reason) + " (" + error + ")";
    g_launchFailed = true;
}

// Null when the attribute is missing. The lookup error is cleared, so it cannot show up as the
// failure of a later Python call.
PyRef attribute(const PyRef& module, const char* name) {
    PyRef value = PyRef::steal(PyObject_GetAttrString(module.get(), name));
    if (!value) PyErr_Clear();
    return value;
}

// The graphics failure without an error loop: the message, then the process ends.
[[noreturn]] void endAfterGraphicsFailure(int level, const std::string& text) {
    const char* caption = level == 1 ? "Error launch application" : "OpenGL version too old";
    std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
    logError("%s: %s", caption, text.c_str());
    // Removed first, so that this deliberate end is not handled as a crash.
    platform::uninstallCrashHandler();
    terminateProcess(kGraphicsFailureExitCode);
}
}  // namespace

void AppScripts::startPython() {
    log("init:2-0");
    net::installNetworkServices();
    if (GlobalFunc::NetLibStartup() != 0) logError("ERROR: the socket library could not start");
    // A failure is only logged here; the module steps then do nothing and runMain records the
    // launch as failed.
    if (!Python::startInterpreter()) logError("ERROR: the interpreter could not start");
    Director* director = Director::getInstance();
    director->setGameThread();
    director->setScriptHost(&PythonLockHost::instance());
    // Starting the interpreter already left its lock with this thread, so the director is only
    // told of it; acquiring it again would be wrong.
    if (director->isThreadsEnabled()) director->setLockHeldState(true);
    printError();
    log("init:2-1");
}

void AppScripts::initEngineModules() {
    if (!Python::isInterpreterRunning()) return;
    runModuleTable(engineModuleTable());
}

void AppScripts::initLaunchModules() {
    if (!Python::isInterpreterRunning()) return;
    runModuleTable(launchModuleTable());
}

bool AppScripts::importInit() {
    FileUtils* files = FileUtils::getInstance();
    // Trailing slashes are trimmed so the pack path has one separator: "../Data/" gives
    // "../Data/data.fls". A lone "/" is kept. If the pack exists it replaces the folder on the
    // search path.
    std::string home = files ? files->getPyHome() : "../Data";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const std::string pack = home + "/data.fls";
    Python::setScriptSearchPath(files && files->isFileExist(pack) ? pack : home);
    // Reports errors of the path change separately; an exception of the import below stays pending
    // for runMain to summarise.
    printError();
    g_initModule = PyRef::steal(PyImport_ImportModule("init"));
    return !g_initModule;
}

void AppScripts::runMain() {
    log("init:2-3");
    // Cleared on each run, so a restart is not judged by the failure of the launch before it.
    g_launchFailed = false;
    g_launchFailure.clear();
    if (!Python::isInterpreterRunning()) {
        launchFailed("the interpreter did not start");
    } else if (importInit()) {
        // The summary is taken before printError, while the exception is still pending.
        launchFailed("Can't load init", pendingErrorSummary());
        printError();
        log("ERROR: Can't load init");
    }
    log("init:2-4");
    PyRef mainModule;
    // Tried even when init failed, so the log shows the errors of both imports.
    if (Python::isInterpreterRunning()) mainModule = PyRef::steal(PyImport_ImportModule("main"));
    if (!mainModule) {
        launchFailed("Can't load main", pendingErrorSummary());
        printError();
        log("ERROR: Can't load main");
    }
    Director* director = Director::getInstance();
    const int level = director->getGraphicsErrorLevel();
    if (level != 0) {
        bool errorLoopSet = false;
        // After a failed import there is no error start to call, and control falls through to
        // ending the process.
        if (!g_launchFailed) {
            PyRef errStart = attribute(mainModule, "ErrStart");
            if (!errStart) {
                log("ERROR: Can't get main.ErrStart");
            } else {
                PyRef result = PyRef::steal(
                    PyObject_CallFunction(errStart.get(), "is", level, director->getGraphicsErrorText().c_str()));
                // main.ErrStart must return something other than None or False to take over; only
                // then is main.ErrLoop looked up.
                if (!result || result.get() == Py_None || result.get() == Py_False) {
                    printError();
                    logError("ERROR: Faied in exec main.ErrStart!");
                } else if (PyRef errLoop = attribute(mainModule, "ErrLoop")) {
                    g_loop = errLoop;
                    errorLoopSet = true;
                } else {
                    log("ERROR: Can't get main.ErrLoop");
                }
            }
        }
        // The error loop now runs as the frame loop; OpenAL is not initialised and main.Start is
        // not called.
        if (errorLoopSet) return;
        endAfterGraphicsFailure(level, director->getGraphicsErrorText());
    }
    if (g_launchFailed) return;
    sound::SimpleAudioEngine::InitOpenAL();
    g_loop = attribute(mainModule, "Loop");
    // A missing Loop is only logged and frames run without a script call, whereas a missing Start
    // fails the launch.
    if (!g_loop) log("ERROR: Can't get main.Loop");
    PyRef start = attribute(mainModule, "Start");
    if (!start) {
        logError("ERROR: Can't get main.Start");
        launchFailed("Can't get main.Start");
        return;
    }
    PyRef result = PyRef::steal(PyObject_CallNoArgs(start.get()));
    // An exception inside Start is printed but does not mark the launch failed, so the loop still
    // runs.
    if (!result) {
        printError();
        logError("ERROR: error in main.Start!");
    }
}

void AppScripts::startScript() {
    runMain();
    Director::getInstance()->releasePythonLock();
}

namespace {
// main.Loop(seconds): an integer other than 0 asks to quit; errors are printed and count as 0.
long callLoop(double seconds) {
    PyRef result = PyRef::steal(PyObject_CallFunction(g_loop.get(), "(d)", seconds));
    if (!result) {
        printError();
        return 0;
    }
    if (result.get() == Py_None) return 0;
    const long answer = PyLong_AsLong(result.get());
    // -1 is also a valid answer, so only a pending exception tells them apart: returning -1 quits,
    // while returning a string prints a TypeError and counts as 0.
    if (answer == -1 && PyErr_Occurred()) {
        printError();
        return 0;
    }
    return answer;
}
}  // namespace

void AppScripts::runScriptFrame(double seconds) {
    long answer = 0;
    // With the native input path on, the queued keys reach the scripts before their frame.
    if (g_loop) {
        answer = WndInputManager::getInstance()->getIsOpenWndInput() ? Python::runScriptLoop(g_loop.get(), seconds)
                                                                     : callLoop(seconds);
    }
    // Runs whether or not there is a loop, so audio keeps going when main has none.
    sound::tickAudioFrame();
    if (answer == 0) return;
    // The scripts asked to quit: transfers in flight stop rather than hold the end up.
    platform::uninstallCrashHandler();
    network::stopTransfers();
    // Work already queued on these workers is finished before the director ends; the transfers
    // were stopped first so the network worker can empty soon.
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    for (int index : {ThreadTaskManager::kLoadWorker, ThreadTaskManager::kLogWorker, ThreadTaskManager::kNetworkWorker})
        manager->waitForEmpty(index);
    Director::getInstance()->end();
}

void AppScripts::setEditorMode(bool on) {
    if (!on) {
        g_editorLoop = PyRef();
        return;
    }
    // Turning the mode on twice keeps the callable already found.
    if (g_editorLoop || !Python::isInterpreterRunning()) return;
    PyRef mainModule = PyRef::steal(PyImport_ImportModule("main"));
    if (!mainModule) {
        printError();
        log("Can't load main");
        return;
    }
    g_editorLoop = attribute(mainModule, "EditorLoop");
    if (!g_editorLoop) log("Can't get main.EditorLoop");
}

void AppScripts::callEditorLoop() {
    if (!g_editorLoop) return;
    PyRef result = PyRef::steal(PyObject_CallNoArgs(g_editorLoop.get()));
    printError();
}

void AppScripts::dropScriptLoop() {
    g_loop = PyRef();
    g_editorLoop = PyRef();
}

void AppScripts::restartScript() {
    // Both paths are copied out before the purge and given to the file utilities fetched again
    // after it, so they survive the restart.
    FileUtils* files = FileUtils::getInstance();
    const std::string root = files ? files->getResourceRootPath() : "";
    const std::string home = files ? files->getPyHome() : "";
    Director* director = Director::getInstance();
    const bool held = director->isPythonLockHeld();
    if (!held) director->acquirePythonLock();
    const bool stats = director->isDisplayStats();
    // These references, the map scene manager and the purge all go before stopInterpreter:
    // releasing a Python object after its interpreter has ended is invalid.
    dropScriptLoop();
    CCSwMapSceneManager::destroyInstance();
    g_initModule = PyRef();
    director->purgeDirector(true);
    forgetObjectModule();
    Python::stopInterpreter();
    Python::startInterpreter();
    if ((files = FileUtils::getInstance())) {
        files->setPyHome(home);
        files->setResourceRootPath(root);
    }
    Python::setScriptSearchPath("");
    director->initValues();
    if (DirectorEvents* events = director->getEventDispatcher()) events->setEnabled(true);
    director->setGLDefaultValues();
    director->setDisplayStats(stats, 20, 20);
    // Released only if taken here. The new interpreter has no modules set up yet; reinitialize
    // does that next and runs main.
    if (!held) director->releasePythonLock();
}

void AppScripts::shutdownScript() {
    voice::VoiceEngineDestory();
    // As in a restart, the script references are released while the interpreter still exists.
    dropScriptLoop();
    CCSwMapSceneManager::destroyInstance();
    g_initModule = PyRef();
    forgetObjectModule();
    Python::stopInterpreter();
}

bool AppScripts::isLaunchFailed() { return g_launchFailed; }

const std::string& AppScripts::launchFailure() { return g_launchFailure; }

}  // namespace engine
