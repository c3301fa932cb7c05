#pragma once
// Wrapper types whose engine object holds script callables take part in the cycle collector:
// a callable that reaches back to its wrapper (a closure over the object that keeps the
// listener) is freed with it. The callables are shown only while the wrapper is the engine
// object's one owner; a reference kept on the engine side (a registered listener, a scheduled
// timer, the autorelease pool) keeps them alive as it must.
#include "engine/base/Ref.h"
#include "script/RefObject.h"

namespace engine::bindings {

template <class T>
T* solelyWrapped(PyObject* self) {
    Ref* ref = Python::liveRef(self);
    return ref && ref->getReferenceCount() == 1 ? static_cast<T*>(ref) : nullptr;
}

// Visit(T&, visitproc, void*) shows the object's callables to the collector; Drop(T&) lets
// them go. Call after defineType, before the type is readied.
template <class T, auto Visit, auto Drop>
void collectHeldCallables(PyTypeObject& type) {
    type.tp_flags |= Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = [](PyObject* self, visitproc visit, void* arg) {
        if (int failed = Python::PyRefObject_traverse(self, visit, arg)) return failed;
        T* object = solelyWrapped<T>(self);
        return object ? Visit(*object, visit, arg) : 0;
    };
    type.tp_clear = [](PyObject* self) {
        if (T* object = solelyWrapped<T>(self)) Drop(*object);
        return Python::PyRefObject_clear(self);
    };
}

}  // namespace engine::bindings
