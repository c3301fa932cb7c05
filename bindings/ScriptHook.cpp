/*
 * Calls a script target for the director and turns its result into an optional integer. No value
 * means that there was no target, that it is gone or that it raised; a finished call yields a
 * number. Arguments are converted one by one by toArgument.
 */
#include "bindings/ScriptHook.h"

#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

using Python::PyRef;

std::shared_ptr<ScriptHook> ScriptHook::fromTarget(PyObject* target) {
    auto hook = std::make_shared<ScriptHook>();
    if (target == Py_None) return hook;
    if (!PyCallable_Check(target)) return nullptr;
    hook->target_ = std::make_unique<HeldTarget>(target);
    return hook;
}

std::shared_ptr<ScriptHook> ScriptHook::forMethod(PyObject* object, const std::string& method) {
    auto hook = std::make_shared<ScriptHook>();
    hook->target_ = std::make_unique<HeldTarget>(object, method);
    return hook;
}

namespace {

PyObject* toArgument(const DirectorHookArg& argument) {
    if (auto* i = std::get_if<std::int64_t>(&argument)) return PyLong_FromLongLong(*i);
    if (auto* d = std::get_if<double>(&argument)) return PyFloat_FromDouble(*d);
    // True reaches the script as the int 1, not as a bool.
    if (auto* b = std::get_if<bool>(&argument)) return PyLong_FromLong(*b ? 1 : 0);
    if (auto* s = std::get_if<std::string>(&argument)) return PyUnicode_FromString(s->c_str());
    auto* object = static_cast<PyObject*>(std::get<void*>(argument));
    return Py_NewRef(object ? object : Py_None);
}

}  // namespace

std::optional<std::int64_t> ScriptHook::call(std::initializer_list<DirectorHookArg> arguments) {
    if (!target_ || target_->empty()) return std::nullopt;
    // Taken here so the caller need not hold the lock. The references below live in the inner
    // block and are dropped before the release.
    PyGILState_STATE state = PyGILState_Ensure();
    std::optional<std::int64_t> answer;
    if (PyRef function = target_->callable()) {
        PyRef tuple = PyRef::steal(PyTuple_New(static_cast<Py_ssize_t>(arguments.size())));
        Py_ssize_t i = 0;
        for (const DirectorHookArg& argument : arguments) PyTuple_SET_ITEM(tuple.get(), i++, toArgument(argument));
        PyRef result = PyRef::steal(PyObject_Call(function.get(), tuple.get(), nullptr));
        if (result) {
            // None and other non-int results answer 0. An int too large for 64 bits answers -1,
            // and its overflow error is cleared below.
            answer = PyLong_Check(result.get()) ? PyLong_AsLongLong(result.get()) : 0;
            PyErr_Clear();
        }
        Debug::printPythonError();
    }
    PyGILState_Release(state);
    return answer;
}

}  // namespace engine::bindings
