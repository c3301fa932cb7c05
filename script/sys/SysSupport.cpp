/*
 * Builds results and errors for the C_sys functions, calls script callbacks, and stores callbacks
 * by name until a later event needs them. Both call functions end in callWith, which prints an
 * error instead of passing it on. Stored callbacks live in two process-wide maps, one of plain
 * references and one of weak slots, and clearKeptCallbacks empties both. Work from other threads
 * goes through runOnGameThread, with shareCallback keeping a callback alive on the way.
 */
#include "script/sys/SysSupport.h"

#include <cstdarg>
#include <map>

#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "platform/NotAvailable.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::Python::sys {
namespace {

std::map<std::string, PyRef, std::less<>>& keptCallbacks()
{
    static std::map<std::string, PyRef, std::less<>> slots;
    return slots;
}

std::map<std::string, ScriptCallbackSlot, std::less<>>& weakCallbacks()
{
    static std::map<std::string, ScriptCallbackSlot, std::less<>> slots;
    return slots;
}

void callWith(PyObject* callback, const char* format, va_list arguments)
{
    PyRef args = PyRef::steal(Py_VaBuildValue(format, arguments));
    // The format "i" builds a bare int, which is wrapped in a one-element tuple because
    // PyObject_Call needs a tuple; "(i)" is one already. PyTuple_Pack takes its own reference, so
    // the built one is released after it.
    if (args && !PyTuple_Check(args.get())) {
        PyObject* single = args.release();
        args = PyRef::steal(PyTuple_Pack(1, single));
        Py_DECREF(single);
    }
    PyRef result = args ? PyRef::steal(PyObject_Call(callback, args.get(), nullptr)) : PyRef();
    if (!result)
        Debug::printPythonError();
}

}  // namespace

PyObject* flagResult(bool value) { return PyLong_FromLong(value ? 1 : 0); }

PyObject* emptyText() { return PyUnicode_FromString(""); }

void callAtOnce(PyObject* callback, const char* format, ...)
{
    if (!callback || !PyCallable_Check(callback))
        return;
    va_list arguments;
    va_start(arguments, format);
    callWith(callback, format, arguments);
    va_end(arguments);
}

void callUnchecked(PyObject* callback, const char* format, ...)
{
    if (!callback)
        return;
    va_list arguments;
    va_start(arguments, format);
    callWith(callback, format, arguments);
    va_end(arguments);
}

void keepCallback(const char* name, PyObject* callback)
{
    auto& slots = keptCallbacks();
    PyRef previous = std::move(slots[name]);  // dropped after the slot holds the new one
    slots[name] = callback && callback != Py_None ? PyRef::borrow(callback) : PyRef();
}

// The entry stays in the map, now empty, and the caller must release the reference it gets.
PyObject* takeCallback(const char* name)
{
    auto& slots = keptCallbacks();
    auto found = slots.find(name);
    return found == slots.end() ? nullptr : found->second.release();
}

// Map nodes do not move, so the returned slot stays usable when other names are added, until
// clearKeptCallbacks.
ScriptCallbackSlot& keepWeakCallback(const char* name, PyObject* callback)
{
    ScriptCallbackSlot& slot = weakCallbacks()[name];
    slot.set(callback);
    return slot;
}

void clearKeptCallbacks()
{
    // Swapped out first: dropping a callback can run Python code that keeps a new one, which then
    // meets an empty map and not one being destroyed.
    std::map<std::string, PyRef, std::less<>> dropped;
    dropped.swap(keptCallbacks());
    std::map<std::string, ScriptCallbackSlot, std::less<>> droppedWeak;
    droppedWeak.swap(weakCallbacks());
}

std::shared_ptr<PyObject> shareCallback(PyObject* callback)
{
    if (!callback || callback == Py_None)
        return nullptr;
    Py_INCREF(callback);
    return std::shared_ptr<PyObject>(callback, [](PyObject* object) {
        // After the interpreter's end the reference is left alone, as Py_DECREF would touch state
        // that is gone.
        if (!Py_IsInitialized())
            return;
        PyGILState_STATE state = PyGILState_Ensure();
        Py_DECREF(object);
        PyGILState_Release(state);
    });
}

void runOnGameThread(std::function<void()> function)
{
    if (!Director::hasInstance()) {
        engine::logError("ERROR: no director to run a C_sys callback on the game thread");
        return;
    }
    // The director's scheduler, reached so that its end cannot come between the look-up and
    // the post.
    engine::postToGameScheduler(std::move(function));
}

PyObject* failure(const char* method, const std::string& reason)
{
    PyErr_Format(PyExc_TypeError, "%s: %s", method, reason.c_str());
    return nullptr;
}

bool textsOf(PyObject* sequence, std::vector<std::string>& texts, const char* method, bool allowTuple)
{
    if (!PyList_Check(sequence) && !(allowTuple && PyTuple_Check(sequence))) {
        failure(method, allowTuple ? "expected a list or tuple of texts" : "expected a list of texts");
        return false;
    }
    Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(sequence, i);
        Py_ssize_t length = 0;
        // A str without a UTF-8 form, such as a lone surrogate, has its error set already, so only
        // a wrong type needs one below.
        const char* text = PyUnicode_Check(item) ? PyUnicode_AsUTF8AndSize(item, &length) : nullptr;
        if (!text) {
            if (!PyErr_Occurred())
                PyErr_Format(PyExc_TypeError, "%s: element %zd must be str, not %.50s", method, i,
                             Py_TYPE(item)->tp_name);
            return false;
        }
        texts.emplace_back(text, static_cast<size_t>(length));
    }
    return true;
}

void installNotAvailableSink()
{
    platform::setNotAvailableSink([](const char* line) { engine::log("%s", line); });
}

}  // namespace engine::Python::sys
