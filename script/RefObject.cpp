/*
 * Implements the life cycle that the Python wrappers of engine objects share: creation, linking,
 * identity, destruction and deallocation. A wrapper starts empty, linkWrapper ties it to a Ref in
 * both directions with one held reference, and deallocation undoes the tie, destroying the object
 * first unless it is entrusted. wrapRef reuses the wrapper a Ref already points to, which keeps
 * one wrapper per object on that path. Two side tables, keyed by type and by wrapper address, hold
 * the initialisers and the places where still empty wrappers were made; neither table has a lock
 * here.
 */
#include "script/RefObject.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "script/PythonError.h"
#include "script/PyRef.h"
#include "script/StackTrace.h"

namespace engine::Python {
namespace {

PyRefObject* asWrapper(PyObject* object) { return reinterpret_cast<PyRefObject*>(object); }

// The creation slots and PyRefObject_alloc all end here, so each wrapper starts unlinked and with
// hash -1, which means not computed yet. The type must be ready before the allocation, because a
// static type inherits its tp_alloc only in PyType_Ready.
PyObject* createWrapper(PyTypeObject* type, bool entrusted) {
    // A base type no module shows, wrapping an object no script made, is readied at its first use.
    if (!(type->tp_flags & Py_TPFLAGS_READY) && PyType_Ready(type) < 0) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    PyRefObject* wrapper = asWrapper(self);
    wrapper->dict = PyDict_New();
    if (!wrapper->dict) PyErr_Clear();  // scripts then simply cannot set attributes
    wrapper->ref = nullptr;
    wrapper->weakList = nullptr;
    wrapper->entrusted = entrusted ? 1 : 0;
    wrapper->destroyed = 0;
    wrapper->single = 0;
    wrapper->object = nullptr;
    wrapper->hash = -1;
    return self;
}

// Each wrapper type's own initialiser; the type's slot runs it through initAndRemember.
std::unordered_map<const PyTypeObject*, initproc>& ownInits() {
    // Allocated once and never freed, so the table has no destructor that could run at exit while
    // a type is still in use.
    static auto& inits = *new std::unordered_map<const PyTypeObject*, initproc>();
    return inits;
}

// Where the script made each wrapper that its initialiser left without an engine object, for
// the line its deallocation logs; made at the first such wrapper.
std::unordered_map<const PyObject*, std::string>* g_birthPlaces = nullptr;

// The place a wrapper was made at, forgotten with it; empty when none is known.
std::string takeBirthPlace(const PyObject* self) {
    // Entries are keyed by address, so one must go together with its wrapper; otherwise a later
    // wrapper at the same address would report a wrong place.
    if (!g_birthPlaces || g_birthPlaces->empty()) return {};
    const auto found = g_birthPlaces->find(self);
    if (found == g_birthPlaces->end()) return {};
    std::string place = std::move(found->second);
    g_birthPlaces->erase(found);
    return place;
}

// The initialiser of the wrapper type, found for a script's subclass through its bases. The
// wrapper type last asked for is kept, as scripts mostly make many objects of one type in a
// row (a subclass is not: another may come at its address once it is gone).
initproc ownInitOf(const PyTypeObject* type) {
    static const PyTypeObject* lastType = nullptr;
    static initproc lastInit = nullptr;
    if (type == lastType) return lastInit;
    initproc init = nullptr;
    // The nearest type with an initialiser wins, so a script's subclass gets that of its closest
    // wrapper base.
    for (const PyTypeObject* t = type; t && !init; t = t->tp_base) {
        const auto own = ownInits().find(t);
        if (own != ownInits().end()) init = own->second;
    }
    if (!(type->tp_flags & Py_TPFLAGS_HEAPTYPE)) lastType = type, lastInit = init;
    return init;
}

int initAndRemember(PyObject* self, PyObject* args, PyObject* kwargs) {
    const initproc init = ownInitOf(Py_TYPE(self));
    if (!init) return 0;
    const int result = init(self, args, kwargs);
    // Success without an engine object is allowed, but the later deallocation will log it, so the
    // script line is noted now while its frame is still running. Outside a script the place is
    // empty and nothing is stored.
    if (result == 0 && !asWrapper(self)->ref) {
        if (std::string place = currentScriptPlace(); !place.empty()) {
            if (!g_birthPlaces) g_birthPlaces = new std::unordered_map<const PyObject*, std::string>();
            (*g_birthPlaces)[self] = std::move(place);
        }
    } else {
        takeBirthPlace(self);  // a second __init__ that made one
    }
    return result;
}

// Timer handlers are routinely dropped after their engine side went away.
bool quietWhenEmpty(PyTypeObject* type) {
    // Compares names along the whole base chain, so subclasses of the timer handler are quiet too.
    for (PyTypeObject* t = type; t; t = t->tp_base) {
        if (std::strcmp(t->tp_name, "CTimerScriptHandler") == 0) return true;
    }
    return false;
}

// Once computed, the hash outlives the engine object: a wrapper used as a dictionary key can still
// be found after its ref was cleared. The pointer hash never yields -1, so that value is free to
// mean not computed.
Py_hash_t fixedHash(PyRefObject* wrapper) {
    if (wrapper->hash == -1) {
        const void* identity = wrapper->ref ? static_cast<const void*>(wrapper->ref) : wrapper;
        wrapper->hash = _Py_HashPointer(identity);
    }
    return wrapper->hash;
}

Py_hash_t wrapperHash(PyObject* self) { return fixedHash(asWrapper(self)); }

// Equal when both wrap the same live engine object (or are the same wrapper); two dead
// wrappers are different objects. No ordering.
PyObject* wrapperRichCompare(PyObject* self, PyObject* other, int op) {
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    if (!isRefObject(other)) Py_RETURN_NOTIMPLEMENTED;
    Ref* mine = asWrapper(self)->ref;
    const bool equal = self == other || (mine && mine == asWrapper(other)->ref);
    // Covers both operators at once: for two different objects equal is false, so Py_EQ gives
    // false == true, False, and Py_NE gives false == false, True.
    return PyBool_FromLong(equal == (op == Py_EQ));
}

// A node leaves its parent (unless the parent is itself queued for deletion) or is destroyed;
// any other engine object is only marked.
void destroyWrapper(PyRefObject* wrapper) {
    if (wrapper->destroyed) return;
    // Set before the node is touched, so that a nested call during the removal returns at once,
    // and a Destroy from the script followed by deallocation acts on the node only once.
    wrapper->destroyed = 1;
    // The cast gives null for an empty or dead wrapper as well as for a Ref that is no node; in
    // these cases the mark is all that happens.
    auto* node = dynamic_cast<Node*>(wrapper->ref);
    if (!node) return;
    if (Node* parent = node->getParent()) {
        if (!parent->isPendingDelete()) parent->removeChildAndDestroy(node);
    } else if (!node->isDestroyed()) {
        node->destroy();
    }
}

PyObject* baseGetID(PyObject* self, PyObject*) {
    Ref* ref = asWrapper(self)->ref;
    return PyLong_FromUnsignedLong(ref ? static_cast<unsigned int>(ref->getID()) : 0u);
}

PyObject* baseEnableAsync(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "callbackParam", nullptr};
    unsigned char enable = 0;
    PyObject* parameter = nullptr;
    // The parameter comes back as a borrowed reference and stays null when the script leaves it
    // out, which is what setAsyncCallback then receives.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "B|O", const_cast<char**>(keywords), &enable, &parameter)) {
        return argumentError("EnableAsync");
    }
    if (Ref* ref = asWrapper(self)->ref) ref->setAsyncCallback(enable != 0, parameter);
    Py_RETURN_NONE;
}

PyObject* baseGetResState(PyObject* self, PyObject*) {
    Ref* ref = asWrapper(self)->ref;
    return PyLong_FromLong(ref ? static_cast<unsigned char>(ref->getResState()) : 0);
}

PyObject* baseEntrust(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"trusted", nullptr};
    unsigned char trusted = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|B", const_cast<char**>(keywords), &trusted)) {
        return argumentError("Entrust");
    }
    // Changes ownership at any time before the wrapper is dropped; deallocation reads the value
    // then. Passing false hands the object back to the script's wrapper.
    asWrapper(self)->entrusted = trusted;
    Py_RETURN_NONE;
}

PyObject* baseDestroy(PyObject* self, PyObject*) {
    destroyWrapper(asWrapper(self));
    Py_RETURN_NONE;
}

}  // namespace

const PyMethodDef kBaseMethodDefs[6] = {
    {"GetID", baseGetID, METH_NOARGS, "GetID() -> int\nThe engine object's id"},
    {"EnableAsync", asMethod(baseEnableAsync), METH_VARARGS | METH_KEYWORDS,
     "EnableAsync(enable: bool, callbackParam: object = None) -> None\nLoads the object's resources on a worker"},
    {"GetResState", baseGetResState, METH_NOARGS, "GetResState() -> int\nThe loading state of the object's resources"},
    {"Entrust", asMethod(baseEntrust), METH_VARARGS | METH_KEYWORDS,
     "Entrust(trusted: bool = True) -> None\nWith true the engine owns the object: dropping the last reference no "
     "longer destroys it"},
    {"Destroy", baseDestroy, METH_NOARGS,
     "Destroy() -> None\nDestroys the object now (a node also leaves its parent)"},
    {nullptr, nullptr, 0, nullptr},
};

int copyBaseMethodDefs(PyMethodDef* table) {
    // Copies the terminating entry as well, so the table needs room for six entries. A class that
    // adds methods of its own has to write over that last one, at index 5, and end its table
    // again.
    std::memcpy(table, kBaseMethodDefs, sizeof kBaseMethodDefs);
    return 6;
}

PyObject* PyRefObject_new(PyTypeObject* type, PyObject*, PyObject*) { return createWrapper(type, false); }

PyObject* PyRefObject_newEntrusted(PyTypeObject* type, PyObject*, PyObject*) { return createWrapper(type, true); }

// Runs when the last Python reference goes. A linked wrapper gives back its engine reference; an
// empty one is logged, unless it wraps a single instance or is a timer handler.
void PyRefObject_dealloc(PyObject* self) {
    PyRefObject* wrapper = asWrapper(self);
    const std::string born = takeBirthPlace(self);
    // Untracking is valid only for garbage-collected types, and initWrapperType does not set that
    // flag itself. It comes before the teardown so that the collector cannot visit half-dismantled
    // fields.
    if (PyType_IS_GC(Py_TYPE(self))) PyObject_GC_UnTrack(self);
    // The pointer is kept in a local because destroying the node may make the engine clear
    // wrapper->ref. The reference held by the wrapper must still be released then, while the
    // back-pointer is reset only if the link is still there.
    if (Ref* ref = wrapper->ref) {
        if (!wrapper->entrusted) destroyWrapper(wrapper);
        // Unlink before releasing: the release may destroy the object at once.
        if (wrapper->ref) wrapper->ref->setPyObject(nullptr);
        wrapper->ref = nullptr;
        ref->release();
    } else if (!wrapper->single && !quietWhenEmpty(Py_TYPE(self))) {
        const std::string made = born.empty() ? born : ", made at " + born;
        logError("Error: tp_dealloc() c++ instance is null <%s>%s", Py_TYPE(self)->tp_name, made.c_str());
        // The stack of where it is dropped, when a script drops it.
        logAssertStack(PyEval_GetFrame() != nullptr);
        clearAssertFlag();
    }
    // Must precede tp_free, since weak references left in the list would point to freed memory.
    if (wrapper->weakList) PyObject_ClearWeakRefs(self);
    Py_CLEAR(wrapper->dict);
    Py_TYPE(self)->tp_free(self);
}

int PyRefObject_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(asWrapper(self)->dict);
    return 0;
}

int PyRefObject_clear(PyObject* self) {
    Py_CLEAR(asWrapper(self)->dict);
    return 0;
}

// Fills the type but does not ready it; that happens in a module or at the first createWrapper.
// The type must stay at its address, as its initialiser is filed under it.
void initWrapperType(PyTypeObject& type, const char* name, PyMethodDef* methods, initproc init,
                     bool entrustedAtCreation) {
    type.tp_name = name;
    type.tp_basicsize = sizeof(PyRefObject);
    type.tp_itemsize = 0;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_dealloc = PyRefObject_dealloc;
    type.tp_traverse = PyRefObject_traverse;
    type.tp_clear = PyRefObject_clear;
    type.tp_richcompare = wrapperRichCompare;
    type.tp_hash = wrapperHash;
    type.tp_dictoffset = offsetof(PyRefObject, dict);
    type.tp_weaklistoffset = offsetof(PyRefObject, weakList);
    type.tp_methods = methods;
    if (init) ownInits()[&type] = init;
    // A type without an initialiser inherits its base's slot when readied; ownInitOf then finds
    // the base's initialiser by walking up the chain.
    type.tp_init = init ? initAndRemember : nullptr;
    type.tp_new = entrustedAtCreation ? PyRefObject_newEntrusted : PyRefObject_new;
}

bool isRefObject(PyObject* object) {
    if (!object) return false;
    // The walk is needed because a class defined in a script gets the interpreter's own
    // deallocation slot, and only a base further up shows the shared one.
    for (PyTypeObject* type = Py_TYPE(object); type; type = type->tp_base) {
        if (type->tp_dealloc == PyRefObject_dealloc) return true;
    }
    return false;
}

Ref* liveRef(PyObject* object) { return isRefObject(object) ? asWrapper(object)->ref : nullptr; }

PyObject* PyRefObject_alloc(PyTypeObject* type, bool entrusted) { return createWrapper(type, entrusted); }

// The ref must not be null. With retain true the object's count rises by one; with false it stays
// the same, as the caller's reference becomes the wrapper's.
void linkWrapper(PyRefObject* wrapper, Ref* ref, void* typedObject, bool retain) {
    if (Ref* previous = wrapper->ref; previous == ref) {
        if (!retain) ref->release();  // already held: the handed-over reference is surplus
        wrapper->object = typedObject;
        return;
    } else if (previous) {
        previous->setPyObject(nullptr);
        previous->release();
    }
    if (retain) ref->retain();
    ref->setPyObject(wrapper);
    wrapper->ref = ref;
    wrapper->object = typedObject;
    // Done after ref is set, so the hash comes from the engine object's address, unless the
    // wrapper was hashed while empty and keeps that earlier value.
    fixedHash(wrapper);
}

PyObject* wrapRef(Ref* ref, void* typedObject, PyTypeObject* type, bool entrusted) {
    if (!ref) Py_RETURN_NONE;
    // An existing wrapper is returned with one more reference, and the type and entrusted
    // arguments are then ignored. The back-pointer itself holds no reference, hence the increment.
    if (void* existing = ref->getPyObject()) {
        PyObject* wrapper = static_cast<PyObject*>(existing);
        Py_INCREF(wrapper);
        return wrapper;
    }
    PyObject* wrapper = PyRefObject_alloc(type, entrusted);
    if (!wrapper) return nullptr;
    linkWrapper(asWrapper(wrapper), ref, typedObject);
    return wrapper;
}

void markSingleInstance(PyObject* wrapper) {
    if (wrapper && isRefObject(wrapper)) asWrapper(wrapper)->single = 1;
}

// Casts without a type check, so self must be a wrapper or null.
bool checkAlive(PyObject* self, const char* classWord, const char* methodWord) {
    if (self && asWrapper(self)->ref) return true;
    log("Warning: %s %s failed!( %p is inexistence! ), py stack:\n: %s", classWord, methodWord, static_cast<void*>(self),
        GetCurStackTrace().c_str());
    return false;
}

void warnIfInitialised(PyObject* self) {
    const PyRefObject* wrapper = asWrapper(self);
    // A wrapper whose engine object is gone still has its typed pointer, so initialising it again
    // is reported too. The function only logs; the caller goes on.
    if (!wrapper->ref && !wrapper->object) return;
    logError("ERROR: Instance is __init__ more than one!:%s", GetCurStackTrace().c_str());
}

// Reports one failure in three steps, each starting from a clear error indicator: the parser's
// error is printed, then an Exception carrying the method name, and at last the TypeError is left
// pending for the caller. The complaint is copied at the start, because printing uses up the
// exception it came from.
PyObject* argumentError(const char* methodName) {
    std::string complaint = "bad arguments";
    if (PyErr_Occurred()) {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        if (PyRef text = PyRef::steal(value ? PyObject_Str(value) : nullptr)) {
            if (const char* utf8 = PyUnicode_AsUTF8(text.get())) complaint = utf8;
        }
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        PyErr_Print();
    }
    PyErr_Clear();
    PyErr_SetString(PyExc_Exception, methodName);
    Debug::printPythonError();
    logError("stack:%s", GetCurStackTrace().c_str());
    // The text already begins with the method name, so a later nameFailure given the same name
    // adds no second prefix.
    PyErr_Format(PyExc_TypeError, "%s: %s", methodName, complaint.c_str());
    return nullptr;
}

// Frees the memory whatever the reference count is, so the caller must hold the only reference. It
// goes around PyRefObject_dealloc, which would log the missing engine object.
void freeObject(PyObject* object) {
    if (!object) return;
    if (object == Py_None || !isRefObject(object)) {
        Py_DECREF(object);
        return;
    }
    PyTypeObject* type = Py_TYPE(object);
    PyRefObject* wrapper = asWrapper(object);
    takeBirthPlace(object);
    if (wrapper->weakList) PyObject_ClearWeakRefs(object);
    Py_CLEAR(wrapper->dict);
    type->tp_free(object);
    // Allocating an instance of a heap type takes a reference to the type, which is given back
    // here. The type was read before the free because the object can no longer be asked.
    if (type->tp_flags & Py_TPFLAGS_HEAPTYPE) Py_DECREF(type);
}

}  // namespace engine::Python
