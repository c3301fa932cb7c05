#pragma once
// PyRefObject: the wrapper that every engine type shares. It holds one engine reference to
// its Ref, and the Ref points back to it (borrowed). Liveness is decided by `ref` alone; the
// engine clears it when the object is queued for deletion.
#include <cstdint>

#include "engine/base/Ref.h"
#include "script/PythonApi.h"

namespace engine::Python {

struct PyRefObject {
    PyObject_HEAD
    PyObject* dict;      // instance dictionary, so scripts may set attributes
    Ref* ref;            // the engine object; null when empty or dead
    PyObject* weakList;
    uint8_t entrusted;   // 1: the engine owns the object; dropping the wrapper only releases it
    uint8_t destroyed;   // 1 once Destroy ran
    uint8_t single;      // 1: wraps an engine's single instance, which may go before the wrapper
    void* object;        // the engine object as the class's own pointer; stale once ref is null
    Py_hash_t hash;      // fixed at the first link (or first use) and never changed
};

// Creation slots: an empty wrapper, script-owned or entrusted.
PyObject* PyRefObject_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);
PyObject* PyRefObject_newEntrusted(PyTypeObject* type, PyObject* args, PyObject* kwargs);
void PyRefObject_dealloc(PyObject* self);
int PyRefObject_traverse(PyObject* self, visitproc visit, void* arg);
int PyRefObject_clear(PyObject* self);

// Fills the settings every wrapper type shares: size, flags, dictionary and weak-list offsets,
// the shared slots and the creation function of the chosen ownership.
void initWrapperType(PyTypeObject& type, const char* name, PyMethodDef* methods, initproc init,
                     bool entrustedAtCreation);

// Whether the object is a wrapper (its type or a base type uses the shared deallocation).
bool isRefObject(PyObject* object);
// The live engine object of a wrapper, or null for anything else.
Ref* liveRef(PyObject* object);

// A new, unlinked wrapper of the type through its allocator (reference count 1), or null with
// the interpreter's error set.
PyObject* PyRefObject_alloc(PyTypeObject* type, bool entrusted);
inline PyObject* PyEngineObject_New(PyTypeObject* type, bool entrusted) { return PyRefObject_alloc(type, entrusted); }

// Links the wrapper and the engine object both ways. With retain false the wrapper takes over
// a reference the caller already holds. A wrapper that held another object unlinks and
// releases it first, so no object keeps a back-pointer to a wrapper that left it.
void linkWrapper(PyRefObject* wrapper, Ref* ref, void* typedObject, bool retain = true);
template <class T>
void linkWrapper(PyRefObject* wrapper, T* object, bool retain = true) {
    linkWrapper(wrapper, object, static_cast<void*>(object), retain);
}

// Hands an engine object to Python: None for null, its own wrapper when it has one, otherwise
// a new linked wrapper of the given type.
PyObject* wrapRef(Ref* ref, void* typedObject, PyTypeObject* type, bool entrusted);
template <class T>
PyObject* wrapEngineObject(T* object, PyTypeObject* type, bool entrusted) {
    return wrapRef(object, static_cast<void*>(object), type, entrusted);
}

// Marks a wrapper of an engine's single instance (null passes): once the engine has ended the
// instance, the wrapper still ends silently, as dropping an engine-owned object only releases it.
void markSingleInstance(PyObject* wrapper);

// The first step of every binding method. For a dead or empty wrapper logs
// "Warning: <classWord> <methodWord> failed!( <address> is inexistence! ), py stack:" with the
// script's stack, and answers false.
bool checkAlive(PyObject* self, const char* classWord, const char* methodWord);

// The initialiser's double-init check: logs the error line with the Python stack when the
// wrapper is already linked.
void warnIfInitialised(PyObject* self);

// The argument-error rule: prints the parser's error, prints an Exception naming the method
// with its time stamp, logs "stack:%s", then raises TypeError naming the method and the
// parser's complaint. Answers null.
PyObject* argumentError(const char* methodName);

// Frees a wrapper that was allocated but never linked; for None it drops one reference.
void freeObject(PyObject* object);

// The five base methods followed by the terminating entry; answers 6, the entries written.
int copyBaseMethodDefs(PyMethodDef* table);
extern const PyMethodDef kBaseMethodDefs[6];

}  // namespace engine::Python
