/*
 * Connects native text entry to the scripts. runScriptLoop first hands the queued key values to
 * interface.CharInput and then runs the frame callable, so a frame sees the input that came before
 * it. The C_win32 module switches the input method and keeps one candidate callable in a global,
 * which stays until it is replaced, switched off or cleared.
 */
#include "script/ScriptInputModule.h"

#include <memory>

#include "engine/window/ImeInput.h"
#include "platform/NotAvailable.h"
#include "script/Call.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::Python {
namespace {

std::unique_ptr<CallableObject> g_candidateCallable;

PyObject* enableEditTSF(PyObject*, PyObject* args) {
    unsigned char enable = 0;
    PyObject* callable = nullptr;
    if (!PyArg_ParseTuple(args, "BO", &enable, &callable)) return nullptr;
    if (enable) {
        // None is stored as a null target, so getCandidateCallable still answers an object after
        // enabling without a callback; it answers null only when nothing is kept.
        g_candidateCallable = std::make_unique<CallableObject>(callable == Py_None ? nullptr : callable);
        enableIME(true);
        // X11 and GLFW give no candidate list: the callable is kept but never called.
        platform::reportNotAvailable("the IME candidate list");
    } else {
        g_candidateCallable.reset();
        enableIME(false);
    }
    Py_RETURN_NONE;
}

PyMethodDef kWin32Methods[] = {
    {"EnableEditTSF", enableEditTSF, METH_VARARGS,
     "EnableEditTSF(enable: bool, candidateCallback: object) -> None\n"
     "Switches the input method for text entry on or off (no candidate list here: the callback is kept, never called)"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kWin32Module = {PyModuleDef_HEAD_INIT, "C_win32", nullptr, -1, kWin32Methods,
                            nullptr, nullptr, nullptr, nullptr};

}  // namespace

void flushKeyInputToScripts() {
    wndKeyInput().flush([](int value) { callModuleFunction("interface", "CharInput", nullptr, nullptr, "(i)", value); });
}

int runScriptLoop(PyObject* frameCallable, double dt) {
    flushKeyInputToScripts();
    // The queue has been flushed by now, so keys are delivered even when there is no frame
    // callable.
    if (!frameCallable) return 0;
    PyRef result = PyRef::steal(PyObject_CallFunction(frameCallable, "(d)", dt));
    if (!result) {
        Debug::printPythonError();
        return 0;
    }
    // Python's bool is a subclass of int, so a frame that returns True passes this check and
    // answers 1.
    if (!PyLong_Check(result.get())) return 0;
    const long value = PyLong_AsLong(result.get());
    // PyLong_AsLong answers -1 both for a real -1 and for a failure; only the pending error tells
    // them apart.
    if (PyErr_Occurred()) {
        Debug::printPythonError();
        return 0;
    }
    return static_cast<int>(value);
}

PyObject* PyInit_C_win32() { return PyModule_Create(&kWin32Module); }

CallableObject* getCandidateCallable() { return g_candidateCallable.get(); }
void clearCandidateCallable() { g_candidateCallable.reset(); }

}  // namespace engine::Python
