#pragma once
// Type objects and initialisers of the binding types.
//  - defineType fills a static type object the way every wrapper type is filled and gives it
//    its place in C_object (or leaves it for another module with registerInObject false);
//  - the __init__ pattern: warn on a second __init__, create the engine object, link it
//    (the wrapper takes one reference); a failed creation leaves the wrapper unlinked. Both
//    answer success, so creating an instance never raises;
//  - types scripts cannot create use emptyInit.
#include <initializer_list>
#include <utility>

#include "bindings/BindingFrame.h"
#include "script/ObjectModule.h"

namespace engine::bindings {

// creation: how scripts make one ("CLabelTTF(text: str, font: str, size: float, ...)" and a line
// of what it is), shown in the script reference.
void defineType(PyTypeObject& type, const char* name, PyMethodDef* methods, initproc init, bool entrustedAtCreation,
                bool registerInObject = true, const char* creation = nullptr);

int emptyInit(PyObject* self, PyObject* args, PyObject* kwargs);

// Links a newly created (autoreleased) engine object to the wrapper being initialised.
template <class T>
int linkCreated(PyObject* self, T* created) {
    if (created) Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), created);
    return 0;
}

// An initialiser from a create function taking the parsed arguments: Create(args, kwargs)
// answers the new engine object or null (after reporting its own parse failure).
template <auto Create>
int initWith(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Create(args, kwargs));
}

// An object that caches track (textures, frames) by the return rule: its wrapper, or a new one
// that holds its reference through the object's lruRetain.
template <class T>
PyObject* wrapLruRetained(T* object, PyTypeObject* type, bool entrusted = true) {
    if (!object) Py_RETURN_NONE;
    if (entrusted && object->getPyObject()) return toPython(found(object, type));
    PyObject* wrapper = Python::PyRefObject_alloc(type, entrusted);
    if (!wrapper) return nullptr;
    object->lruRetain();
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(wrapper), object, false);
    return wrapper;
}

// The base set alone (for types that are not nodes).
const PyMethodDef* baseSet();

// Readies each type and adds it to the module under its name (for types added after the
// module is made); errors are printed. Nothing when the module cannot be imported.
void addTypesToModule(const char* module, std::initializer_list<std::pair<const char*, PyTypeObject*>> types);

}  // namespace engine::bindings
