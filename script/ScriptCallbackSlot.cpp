/*
 * Stores a script callback in one of two forms and calls it later. The stored name tells the forms
 * apart: when it is set, the held reference is weak and the method is looked up anew for each
 * call.
 */
#include "script/ScriptCallbackSlot.h"

#include <cstdarg>

#include "script/PythonError.h"
#include "script/Callable.h"

namespace engine::Python {

void ScriptCallbackSlot::clear()
{
    held_ = PyRef();
    name_.clear();
}

void ScriptCallbackSlot::set(PyObject* callback)
{
    clear();
    if (!callback || !PyCallable_Check(callback))
        return;
    PyObject* instance = nullptr;
    std::string name;
    if (splitBoundMethod(callback, BoundKinds::Methods, instance, name)) {
        if (PyObject* weak = PyWeakref_NewRef(instance, nullptr)) {
            held_ = PyRef::steal(weak);
            name_ = std::move(name);
            return;
        }
        PyErr_Clear();  // an instance without weak references is held like any callable
    }
    held_ = PyRef::borrow(callback);
}

void ScriptCallbackSlot::call(const char* format, ...)
{
    if (!held_)
        return;
    PyRef callable = name_.empty()
                                 ? held_
                                 : PyRef::steal(liveBoundMethod(held_.get(), name_,
                                                                                BoundKinds::Methods));
    if (!callable)
        return;
    va_list args;
    va_start(args, format);
    PyRef arguments = PyRef::steal(Py_VaBuildValue(format, args));
    va_end(args);
    // A format for a single value, such as "i", builds no tuple, so the value is wrapped: 5
    // becomes (5,). A call without arguments needs "()", since an empty format builds None.
    if (arguments && !PyTuple_Check(arguments.get()))
        arguments = PyRef::steal(PyTuple_Pack(1, arguments.get()));
    PyRef result =
        arguments ? PyRef::steal(PyObject_Call(callable.get(), arguments.get(), nullptr)) : PyRef();
    // Covers a failure to build the arguments as well as one in the callback.
    if (PyErr_Occurred())
        Debug::printPythonError();
}

}  // namespace engine::Python
