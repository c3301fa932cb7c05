#include "script/Interpreter.h"

#include "engine/base/Debug.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "script/FlsImporter.h"
#include "script/PythonError.h"
#include "script/PyRef.h"
#include "script/Rplstr.h"
#include "script/ScriptBridgeImpl.h"
#include "script/StackTrace.h"
#include "script/sys/HostHelpers.h"

namespace engine::Python {
namespace {

// The standard library's own sys.path, as the interpreter computed it at start.
PyObject* g_standardPaths = nullptr;

bool setConfigText(PyConfig& config, wchar_t** field, const char* text) {
    const PyStatus status = PyConfig_SetBytesString(&config, field, text);
    return !PyStatus_Exception(status);
}

// Under a sanitizer the interpreter allocates with malloc: the leak checker then sees the
// engine objects that script objects hold (the interpreter's own arenas are not scanned).
void preinitialiseForSanitizer() {
#ifdef ZQ_SANITIZED
    PyPreConfig preconfig;
    PyPreConfig_InitIsolatedConfig(&preconfig);
    preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
    Py_PreInitialize(&preconfig);
#endif
}

bool initialiseFromConfig() {
    preinitialiseForSanitizer();
    PyConfig config;
    // Isolated: no environment variables, no user site, no signal handlers of its own.
    PyConfig_InitIsolatedConfig(&config);
    config.parse_argv = 0;
    config.site_import = 1;  // Debian's site adds dist-packages (ujson lives there)
    if (!setConfigText(config, &config.home, ZQ_PYTHON_HOME) ||
        !setConfigText(config, &config.program_name, ZQ_PYTHON_EXECUTABLE)) {
        PyConfig_Clear(&config);
        logError("ERROR: interpreter configuration failed");
        return false;
    }
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        logError("ERROR: interpreter start failed: %s", status.err_msg ? status.err_msg : "unknown");
        return false;
    }
    return true;
}

bool captureStandardPaths() {
    PyObject* path = PySys_GetObject("path");  // borrowed
    if (!path || !PyList_Check(path)) return false;
    g_standardPaths = PyList_GetSlice(path, 0, PyList_GET_SIZE(path));
    return g_standardPaths != nullptr;
}

// The assertion log may ask from any thread.
std::string lockedStackTrace() {
    if (!Py_IsInitialized()) return "";
    const PyGILState_STATE gil = PyGILState_Ensure();
    std::string text = GetCurStackTrace();
    PyGILState_Release(gil);
    return text;
}

// Only the thread that holds the interpreter and has a script frame is in a script's call; a
// loader worker asks too, and must neither wait for the interpreter nor name another thread's
// script.
std::string callingStackTrace() {
    if (!Py_IsInitialized() || !PyGILState_Check() || !PyEval_GetFrame()) return "";
    return GetCurStackTrace();
}

// print() writes its text and its end apart, and stdout in a pipe is flushed in blocks: with
// line buffering each line leaves in one write, whole beside the engine's own lines.
void lineBufferStandardStreams() {
    for (const char* name : {"stdout", "stderr"}) {
        PyObject* stream = PySys_GetObject(name);  // borrowed
        if (!stream || stream == Py_None) continue;
        PyRef reconfigure = PyRef::steal(PyObject_GetAttrString(stream, "reconfigure"));
        PyRef noArguments = PyRef::steal(PyTuple_New(0));
        PyRef options = PyRef::steal(Py_BuildValue("{s:O}", "line_buffering", Py_True));
        if (!reconfigure || !noArguments || !options ||
            !PyRef::steal(PyObject_Call(reconfigure.get(), noArguments.get(), options.get())))
            PyErr_Clear();
    }
}

}  // namespace

bool startInterpreter() {
    if (Py_IsInitialized()) return true;
    if (!initialiseFromConfig()) return false;
    lineBufferStandardStreams();
    if (!captureStandardPaths()) {
        Debug::printPythonError();
        logError("ERROR: interpreter has no sys.path");
        Py_FinalizeEx();
        return false;
    }
    // rplstr is one of the interpreter's built-in types: without it the scripts cannot run.
    if (!registerRplstrType()) {
        Py_CLEAR(g_standardPaths);
        Py_FinalizeEx();
        return false;
    }
    if (!installFlsImporter()) logError("ERROR: scripts cannot be imported from FLS archives");
    installScriptBridge();
    setScriptStackProvider(lockedStackTrace);
    setCallingScriptStackProvider(callingStackTrace);
    return true;
}

void stopInterpreter() {
    if (!Py_IsInitialized()) return;
    Debug::clearErrorCallback();
    removeScriptBridge();
    setScriptStackProvider(nullptr);
    setCallingScriptStackProvider(nullptr);
    Py_CLEAR(g_standardPaths);
    // Engine objects the scripts' wrappers release during the finalisation go at once: queued,
    // they would be deleted in a later frame and drop their Python references (delegates,
    // callbacks) into the next interpreter, after a restart.
    DeleteQueue& queue = getDeleteQueue();
    const bool deleting = queue.isDeleteImmediately();
    queue.setDeleteImmediately(true);
    const bool finalised = Py_FinalizeEx() >= 0;
    queue.setDeleteImmediately(deleting);
    if (!finalised) logError("ERROR: interpreter finalisation reported an error");
    GlobalFunc::NetLibShutdown();
}

bool isInterpreterRunning() { return Py_IsInitialized() != 0; }

bool setScriptSearchPath(const std::string& path) {
    if (!g_standardPaths) return false;
    PyRef paths = PyRef::steal(PyList_GetSlice(g_standardPaths, 0, PyList_GET_SIZE(g_standardPaths)));
    PyRef entry = PyRef::steal(path.empty() ? nullptr : PyUnicode_DecodeFSDefault(path.c_str()));
    const bool built = paths && (path.empty() || (entry && PyList_Insert(paths.get(), 0, entry.get()) == 0));
    if (!built || PySys_SetObject("path", paths.get()) < 0) {
        Debug::printPythonError();
        return false;
    }
    return true;
}

}  // namespace engine::Python
