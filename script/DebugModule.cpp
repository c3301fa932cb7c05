// C_debug: script output to the engine log, named log files and the error log, the choice of
// those files, the scripts' error callback and the Python stack.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Debug.h"
#include "engine/base/Log.h"
#include "engine/base/LogFile.h"
#include "engine/base/LogFileNamed.h"
#include "engine/base/LogFileText.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "script/ScriptModules.h"
#include "script/StackTrace.h"
#include "utils/DesText.h"

namespace engine::Python {
namespace {

// Keeps the scripts' callback; the reference is dropped under the interpreter lock by
// whichever thread lets go of the last copy.
class ScriptCallback {
public:
    // Takes a strong reference, so the creating thread must hold the interpreter lock.
    ScriptCallback(PyObject* callable, unsigned int mode) : callable_(Py_NewRef(callable)), mode_(mode) {}
    ScriptCallback(const ScriptCallback&) = delete;
    ScriptCallback& operator=(const ScriptCallback&) = delete;
    ~ScriptCallback() {
        // After the interpreter has ended the lock can no longer be taken, so the reference is
        // left alone.
        if (!Py_IsInitialized()) return;
        const PyGILState_STATE gil = PyGILState_Ensure();
        Py_DECREF(callable_);
        PyGILState_Release(gil);
    }

    void operator()(const std::string& text, int fromOtherThread, void* object) const {
        // PyGILState_Ensure also works on a thread that already holds the lock, so error lines may
        // come from script code or from other threads. Each Ensure needs its Release, hence the
        // single way out at the end.
        const PyGILState_STATE gil = PyGILState_Ensure();
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);  // a caller's pending error is not the callback's
        if (PyCallable_Check(callable_)) call(text, fromOtherThread, static_cast<PyObject*>(object));
        // Puts back what was fetched, including the case of no pending error. The call must leave
        // no error of its own behind, as it would be overwritten here.
        PyErr_Restore(type, value, traceback);
        PyGILState_Release(gil);
    }

private:
    void call(const std::string& text, int fromOtherThread, PyObject* object) const {
        // With "replace", bytes that are not valid UTF-8 become U+FFFD instead of raising, so a
        // badly encoded line still reaches the callback.
        PyRef line = PyRef::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
        PyRef result;
        // Mode 1 passes three arguments and any other value passes the line alone. A null object
        // becomes None, since "O" needs a real object.
        if (line && mode_ == 1) {
            result = PyRef::steal(PyObject_CallFunction(callable_, "OiO", line.get(), fromOtherThread,
                                                        object ? object : Py_None));
        } else if (line) {
            result = PyRef::steal(PyObject_CallOneArg(callable_, line.get()));
        }
        // Covers a failed decode as well as a raising callback: both leave result null with an
        // error set, and printing clears it.
        if (!result) PyErr_Print();
    }

    // A strong reference, held from the constructor to the destructor.
    PyObject* callable_;
    unsigned int mode_;
};

// The "s" format raises TypeError for anything but a str and ValueError for a str with an embedded
// NUL. The text stays owned by the argument tuple.
PyObject* debugPrint(PyObject*, PyObject* args) {
    const char* text;
    if (!PyArg_ParseTuple(args, "s", &text)) return nullptr;
    postLogFileText(text);
    Py_RETURN_NONE;
}

PyObject* debugPrintError(PyObject*, PyObject* args) {
    const char* text;
    if (!PyArg_ParseTuple(args, "s", &text)) return nullptr;
    Debug::print(text, false);
    Py_RETURN_NONE;
}

PyObject* debugColorPrint(PyObject*, PyObject* args, PyObject* kwargs) {
    // Empty names make the first two parameters positional-only; outputStdErr may also be given by
    // keyword. The array needs its closing null, and its entries must match the format's order.
    static const char* keywords[] = {"", "", "outputStdErr", nullptr};
    const char* colour;
    const char* text;
    // "B" writes exactly one unsigned char, so the variable's type must match. The value set here
    // stands when the argument is left out.
    unsigned char toErrorLog = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "ss|B", const_cast<char**>(keywords), &colour, &text,
                                     &toErrorLog)) {
        return nullptr;
    }
    // The colour is parsed, so it must be a string, but it has no effect on what is written.
    postLogFileText(text);
    if (toErrorLog) Debug::printToErrorLog(text, false, false);
    Py_RETURN_NONE;
}

PyObject* debugOutput(PyObject*, PyObject* args) {
    const char* name;
    const char* text;
    if (!PyArg_ParseTuple(args, "ss", &name, &text)) return nullptr;
    // The lambda owns copies of both strings, because the pointers belong to Python objects that
    // may be gone when the worker runs it.
    postToLogWorker([name = std::string(name), text = std::string(text)] {
        // The text goes in as an argument of "%s", not as the format, so a percent sign in it is
        // written as it stands.
        Common::Detail::CLogFile::getInstance().printf(name.c_str(), "%s", text.c_str());
    });
    Py_RETURN_NONE;
}

PyObject* debugSetStdOut(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "append", "isUseMapFile", "fileSize", nullptr};
    const char* path;
    // The defaults cover omitted arguments: SetStdOut(path) alone means no append, no mapping and
    // size 0.
    unsigned char append = 0, mapped = 0;
    int kilobytes = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|BBi", const_cast<char**>(keywords), &path, &append, &mapped,
                                     &kilobytes)) {
        return nullptr;
    }
    // A size that does not fit the mapping's 32 bits means the default size.
    const int64_t bytes = static_cast<int64_t>(kilobytes) * 1024;
    // For example, 1024 KiB gives 1048576 bytes. 4194303 KiB gives 4294966272, which still fits,
    // while 4194304 KiB gives 4294967296, one more than UINT32_MAX, and becomes 0, as do zero and
    // negative sizes. The product is formed in 64 bits, so no int value overflows it.
    const auto mappedSize = bytes > 0 && bytes <= UINT32_MAX ? static_cast<uint32_t>(bytes) : 0u;
    Common::Detail::CLog::getInstance().configure(path, append != 0, mapped != 0, mappedSize, true);
    Py_RETURN_NONE;
}

// Without a key there is no encoder. With one, the returned function keeps its own copy of the
// key, since it outlives the SetStdErr call that made it, and turns each line into a new hex
// string.
Debug::LineEncoder desHexEncoder(std::string key) {
    if (key.empty()) return nullptr;
    return [key = std::move(key)](const std::string& line) {
        std::string hex;
        DesEncryptToHex(line, hex, key, "");
        return hex;
    };
}

PyObject* debugSetStdErr(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "key", nullptr};
    const char* path;
    const char* key = "";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|s", const_cast<char**>(keywords), &path, &key)) return nullptr;
    // Passes on at most kMaxErrorLogPath bytes of the path. Starting the cut at 0 is valid for an
    // empty path too, the value that stops the file.
    Debug::setErrorLog(std::string(path).substr(0, Debug::kMaxErrorLogPath), desHexEncoder(key));
    Py_RETURN_NONE;
}

PyObject* debugWaitInput(PyObject*, PyObject*) { return PyUnicode_FromString(""); }

PyObject* debugReloadModule(PyObject*, PyObject* args) {
    const char* name;
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    // A module already loaded comes straight from sys.modules and its code then runs once, in the
    // reload. One not yet loaded runs twice: in this import and again in the reload.
    PyRef module = PyRef::steal(PyImport_ImportModule(name));
    if (!module) return nullptr;
    // The reload runs the code in the same module object, so holders of the module see the new
    // contents, while names copied out of it earlier keep the old objects.
    PyRef reloaded = PyRef::steal(PyImport_ReloadModule(module.get()));
    if (!reloaded) return nullptr;
    return PyLong_FromLong(1);
}

PyObject* debugSetErrorCallback(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "returnLocs", nullptr};
    PyObject* callback;
    unsigned int mode = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|I", const_cast<char**>(keywords), &callback, &mode)) {
        return nullptr;
    }
    // None is tested before a holder is made, so it clears the callback and is never stored as
    // one.
    if (callback == Py_None) {
        Debug::clearErrorCallback();
        Py_RETURN_NONE;
    }
    // ScriptCallback cannot be copied, but the function that wraps it can be, so the copies share
    // one holder and with it one Python reference. The object's type is not checked here:
    // operator() does nothing for an object that is not callable.
    auto holder = std::make_shared<const ScriptCallback>(callback, mode);
    Debug::setErrorCallback([holder](const std::string& text, int fromOtherThread, void* object) {
        (*holder)(text, fromOtherThread, object);
    });
    Py_RETURN_NONE;
}

// Undecodable bytes in the stack text are replaced, so a strange file name does not make the query
// raise.
PyObject* debugGetCurPyStack(PyObject*, PyObject*) {
    const std::string text = GetCurStackTrace();
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

// The argument is still parsed, so a missing or non-integer value raises.
PyObject* debugShowConsole(PyObject*, PyObject* args) {
    unsigned char show;
    if (!PyArg_ParseTuple(args, "B", &show)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* debugSetLogEncodeType(PyObject*, PyObject* args) {
    unsigned char type;
    if (!PyArg_ParseTuple(args, "B", &type)) return nullptr;
    setLogEncodeType(type);
    Py_RETURN_NONE;
}

PyObject* debugUsbSocketInitialize(PyObject*, PyObject*) { Py_RETURN_NONE; }

// A script that waits for a nonzero answer goes on at once.
PyObject* debugUsbSocketIsReady(PyObject*, PyObject*) { return PyLong_FromLong(1); }

// Functions that take kwargs go through asMethod to fit the table's pointer type and must carry
// METH_KEYWORDS, or Python would call them with too few arguments. The null entry ends the table.
// Python keeps pointers into it, so it must last as long as the module.
PyMethodDef kDebugMethods[] = {
    {"Print", debugPrint, METH_VARARGS, "Print(text: str) -> None\nAppends the text to bin/EngineLog.txt only, not to the terminal (print() writes there)"},
    {"PrintToFile", debugPrint, METH_VARARGS, "PrintToFile(text: str) -> None\nAppends the text to the engine log file"},
    {"PrintError", debugPrintError, METH_VARARGS,
     "PrintError(text: str) -> None\nAn error line: stderr, the engine log, the error log and the error callback; an empty text does nothing"},
    {"ColorPrint", asMethod(debugColorPrint), METH_VARARGS | METH_KEYWORDS,
     "ColorPrint(colour: str, text: str, outputStdErr: bool = False) -> None\nAppends the text to the engine log (and the "
     "error log with outputStdErr)"},
    {"Output", debugOutput, METH_VARARGS, "Output(name: str, text: str) -> None\nAppends the text and a line end to the log file of that name (from bin/; emptied at its first write in a run)"},
    {"SetStdOut", asMethod(debugSetStdOut), METH_VARARGS | METH_KEYWORDS,
     "SetStdOut(path: str, append: bool = False, isUseMapFile: bool = False, fileSize: int = 0) -> None\nMoves the "
     "engine log to the file (fileSize in KiB for a mapped file)"},
    {"SetStdErr", asMethod(debugSetStdErr), METH_VARARGS | METH_KEYWORDS,
     "SetStdErr(path: str, key: str = '') -> None\nAppends error lines to the file too (an error's after a time-stamp line; with a key, as upper-case hex of their DES cipher); '' stops"},
    {"WaitInput", debugWaitInput, METH_NOARGS, "WaitInput() -> str\nAnswers an empty line"},
    {"ReloadModule", debugReloadModule, METH_VARARGS, "ReloadModule(name: str) -> int\nImports the module again; answers 1, or raises what the import raises"},
    {"SetErrorCallback", asMethod(debugSetErrorCallback), METH_VARARGS | METH_KEYWORDS,
     "SetErrorCallback(callback: object, returnLocs: int = 0) -> None\nCalls callback(line) with every error line, with "
     "returnLocs 1 callback(line, fromOtherThread 0 or 1, traceback or None); None clears"},
    {"GetCurPyStack", debugGetCurPyStack, METH_VARARGS, "GetCurPyStack() -> str\nThe script stack as text"},
    {"ShowConsole", debugShowConsole, METH_VARARGS, "ShowConsole(show: bool) -> None\nDoes nothing on this platform"},
    {"SetLogEncodeType", debugSetLogEncodeType, METH_VARARGS,
     "SetLogEncodeType(type: int) -> None\n1: byte j of each log-file line becomes byte XOR j (unless that gives NUL, LF or CR); other types write lines as they are"},
    {"UsbSocket_Initialize", debugUsbSocketInitialize, METH_NOARGS,
     "UsbSocket_Initialize() -> None\nDoes nothing on this platform"},
    {"UsbSocket_IsReady", debugUsbSocketIsReady, METH_NOARGS,
     "UsbSocket_IsReady() -> int\nAlways 1 on this platform"},
    {nullptr, nullptr, 0, nullptr},
};

// The size -1 tells Python that the module keeps its state in globals and has no per-module
// memory.
PyModuleDef kDebugModule = {PyModuleDef_HEAD_INIT, "C_debug", nullptr, -1, kDebugMethods,
                            nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::Python

// Python's naming rule for initialisers is PyInit_ plus the module name, so this stands outside
// the namespace. It answers a new reference, or null with the error set.
PyObject* PyInit_C_debug() { return PyModule_Create(&engine::Python::kDebugModule); }
