// CUnbound of C_slot: a class attribute that gives every instance a signal of its own, and
// _clean, the weak-reference callback that forgets an instance's signal when it dies.
#include <cstddef>
#include <utility>

#include "script/PyRef.h"
#include "script/ScriptModules.h"
#include "script/SlotTypes.h"

namespace engine::Python::slot {
namespace {

// Gives each instance its own signal when a class attribute is read through it. unboundGet looks
// the instance up by address in the descriptor's map and creates the signal on the first read,
// together with a weak reference whose callback is a _clean object. When the instance dies,
// cleanCall removes the entry. The types must be readied before use, which the module initialiser
// does first.
UnboundObject* asUnbound(PyObject* object) { return reinterpret_cast<UnboundObject*>(object); }
CleanObject* asClean(PyObject* object) { return reinterpret_cast<CleanObject*>(object); }

// Dropping a weak reference whose instance still lives also cancels its callback, so cleanCall
// does not run for that entry later.
void dropEntry(UnboundEntry& entry) {
    Py_XDECREF(entry.instanceWeak);
    Py_XDECREF(entry.signal);
}

// ---- _clean ----

void cleanDealloc(PyObject* self) {
    Py_XDECREF(asClean(self)->unbound);
    Py_TYPE(self)->tp_free(self);
}

// Runs while the instance is being destroyed, before its memory can be reused. That keeps the
// address a valid key: a new object at the same address finds no old entry and gets a fresh
// signal.
PyObject* cleanCall(PyObject* self, PyObject*, PyObject*) {
    CleanObject* clean = asClean(self);
    PyObject* unbound = clean->unbound ? PyWeakref_GET_OBJECT(clean->unbound) : Py_None;
    // The descriptor may have died before the instance; its map is gone then and there is nothing
    // to remove.
    if (unbound == Py_None) Py_RETURN_NONE;
    auto& entries = *asUnbound(unbound)->entries;
    auto found = entries.find(clean->identity);
    if (found == entries.end()) Py_RETURN_NONE;
    UnboundEntry entry = found->second;
    entries.erase(found);
    dropEntry(entry);  // after the erase: the drops may run script code
    Py_RETURN_NONE;
}

// ---- CUnbound ----

PyObject* unboundNew(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    asUnbound(self)->entries = new std::unordered_map<uintptr_t, UnboundEntry>;
    return self;
}

void unboundDealloc(PyObject* self) {
    UnboundObject* unbound = asUnbound(self);
    // Clearing the weak references first makes the _clean objects see a dead descriptor, so none
    // of them touches the map while it is being torn down.
    if (unbound->weakList) PyObject_ClearWeakRefs(self);
    Py_CLEAR(unbound->selfWeak);
    if (auto* entries = std::exchange(unbound->entries, nullptr)) {
        for (auto& [identity, entry] : *entries) dropEntry(entry);
        delete entries;
    }
    Py_TYPE(self)->tp_free(self);
}

PyObject* makeClean(PyObject* unboundWeak, uintptr_t identity) {
    PyObject* clean = CleanType.tp_alloc(&CleanType, 0);
    if (!clean) return nullptr;
    asClean(clean)->unbound = Py_NewRef(unboundWeak);
    asClean(clean)->identity = identity;
    return clean;
}

PyObject* unboundGet(PyObject* self, PyObject* instance, PyObject*) {
    // Read through the class there is no instance, so the descriptor itself is the answer.
    if (!instance || instance == Py_None) return Py_NewRef(self);
    if (!PyType_SUPPORTS_WEAKREFS(Py_TYPE(instance))) {
        PyErr_Format(PyExc_TypeError, "<%s object at %p> not support ref.", Py_TYPE(instance)->tp_name, instance);
        return nullptr;
    }
    UnboundObject* unbound = asUnbound(self);
    const auto identity = reinterpret_cast<uintptr_t>(instance);
    if (auto found = unbound->entries->find(identity); found != unbound->entries->end()) {
        return Py_NewRef(found->second.signal);
    }
    // Created on the first need and then shared by the _clean objects. Being weak, it lets the
    // descriptor die although its entries lead to objects that refer to it.
    if (!unbound->selfWeak && !(unbound->selfWeak = PyWeakref_NewRef(self, nullptr))) return nullptr;
    PyRef clean = PyRef::steal(makeClean(unbound->selfWeak, identity));
    if (!clean) return nullptr;
    // The entry has to own this weak reference: Python runs the callback only if the reference
    // object is still alive when the instance dies.
    PyRef instanceWeak = PyRef::steal(PyWeakref_NewRef(instance, clean.get()));
    PyRef signal = PyRef::steal(newSignal());
    if (!instanceWeak || !signal) return nullptr;
    // The caller's reference is taken before the map receives the original one.
    PyObject* answer = signal.newReference();
    unbound->entries->emplace(identity, UnboundEntry{instanceWeak.release(), signal.release()});
    return answer;
}

// The method table is null because the module has no functions; its content is the four types
// added by the initialiser.
PyModuleDef kSlotModule = {PyModuleDef_HEAD_INIT, "C_slot", nullptr, -1, nullptr,
                           nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyTypeObject UnboundType = [] {
    PyTypeObject type = blankTypeObject("slot.unbound_signal", sizeof(UnboundObject));
    type.tp_new = unboundNew;
    type.tp_dealloc = unboundDealloc;
    type.tp_descr_get = unboundGet;
    type.tp_doc = "CUnbound()\nA class attribute: read through an instance, that instance's own CSignal (the same on every read)";
    type.tp_weaklistoffset = offsetof(UnboundObject, weakList);
    type.tp_doc = "CUnbound()\nA signal declared in a class body (changed = CUnbound()): each instance that reads it "
                  "gets a CSignal of its own";
    return type;
}();

// Without tp_new scripts cannot create one. It holds just a weak reference and a number, so it
// needs no collector support.
PyTypeObject CleanType = [] {
    PyTypeObject type = blankTypeObject("slot._clean", sizeof(CleanObject));
    type.tp_dealloc = cleanDealloc;
    type.tp_call = cleanCall;
    type.tp_doc = "(by CUnbound, not by scripts)\nDrops an instance's signal when the instance goes";
    return type;
}();

// PyType_Ready fills in inherited members such as tp_alloc, which the constructors call directly,
// so no object of these types may be made earlier.
int readySlotTypes() {
    for (PyTypeObject* type : {&SignalType, &SlotType, &UnboundType, &CleanType}) {
        if (PyType_Ready(type) < 0) return -1;
    }
    return 0;
}

}  // namespace engine::Python::slot

PyObject* PyInit_C_slot() {
    using namespace engine::Python::slot;
    if (readySlotTypes() < 0) return nullptr;
    engine::Python::PyRef module = engine::Python::PyRef::steal(PyModule_Create(&kSlotModule));
    if (!module) return nullptr;
    const std::pair<const char*, PyTypeObject*> attributes[] = {
        {"CSignal", &SignalType}, {"CSlot", &SlotType}, {"CUnbound", &UnboundType}, {"_clean", &CleanType}};
    for (const auto& [name, type] : attributes) {
        // PyModule_AddObjectRef takes its own reference and leaves the static types' counts to the
        // caller. On failure the PyRef drops the partly filled module and the error stays set.
        if (PyModule_AddObjectRef(module.get(), name, reinterpret_cast<PyObject*>(type)) < 0) return nullptr;
    }
    return module.release();
}
