/*
 * Lets engine code that knows script objects only as void pointers count references, test for None
 * and report finished asynchronous work. One static bridge object without state of its own serves
 * all calls between install and remove.
 */
#include "script/ScriptBridgeImpl.h"

#include "engine/base/ScriptBridge.h"
#include "script/PythonError.h"
#include "script/PyRef.h"
#include "script/RefObject.h"

namespace engine::Python {
namespace {

// Every call arrives on the game thread with the interpreter lock held.
class InterpreterBridge final : public ScriptBridge {
public:
    // Neither count function accepts null.
    void retainObject(void* object) override { Py_INCREF(static_cast<PyObject*>(object)); }
    void releaseObject(void* object) override { Py_DECREF(static_cast<PyObject*>(object)); }
    long wrapperRefCount(void* wrapper) override { return static_cast<long>(Py_REFCNT(static_cast<PyObject*>(wrapper))); }
    void clearWrapperEngineObject(void* wrapper) override { static_cast<PyRefObject*>(wrapper)->ref = nullptr; }
    bool isNone(const void* object) override { return object == Py_None; }

    void callAsyncDone(void* wrapper, void* argument) override {
        PyRef method = PyRef::steal(PyObject_GetAttrString(static_cast<PyObject*>(wrapper), "OnAsyncDone"));
        // A wrapper without OnAsyncDone is simply not told, so the lookup error is dropped; an
        // error raised by the method itself is printed.
        if (!method) {
            PyErr_Clear();
            return;
        }
        PyObject* parameter = argument ? static_cast<PyObject*>(argument) : Py_None;
        PyRef result = PyRef::steal(PyObject_CallOneArg(method.get(), parameter));
        if (!result) Debug::printPythonError();
    }
};

InterpreterBridge g_bridge;

}  // namespace

void installScriptBridge() { setScriptBridge(&g_bridge); }

void removeScriptBridge() {
    // A bridge that someone else has set since stays in place.
    if (getScriptBridge() == &g_bridge) setScriptBridge(nullptr);
}

}  // namespace engine::Python
