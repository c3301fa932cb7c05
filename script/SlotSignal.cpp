// CSignal and CSlot of C_slot.
#include <algorithm>
#include <cstddef>

#include "script/PyRef.h"
#include "script/SlotTypes.h"

namespace engine::Python::slot {
namespace {

// Implements signals that call their connected slots in order, and stays consistent when the
// called scripts connect, disconnect or emit again. A signal owns a shared list of slots:
// signalEmit takes a share and walks it, while changeList makes changes on a private copy if the
// list is being walked. Slots refer back to their signal weakly and are matched by a pair of
// identities. Before each call isActive decides whether a slot may run, and callSlot then builds
// its arguments.
SignalObject* asSignal(PyObject* object) { return reinterpret_cast<SignalObject*>(object); }
SlotObject* asSlot(PyObject* object) { return reinterpret_cast<SlotObject*>(object); }

// Identities that tell connected callables apart. They are compared and never dereferenced, and
// both null means "every slot" to changeList.
struct Keys {
    const void* key1 = nullptr;
    const void* key2 = nullptr;
};

// Python makes a new method object each time obj.f is read, so the address of the method itself
// would not match later. Its instance and function stay the same, which lets disconnect(obj.f)
// find what connect(obj.f) added. Other callables use their own address and a null second key.
Keys keysOf(PyObject* callable) {
    if (PyMethod_Check(callable)) return {PyMethod_GET_SELF(callable), PyMethod_GET_FUNCTION(callable)};
    return {callable, nullptr};
}

// The referent of a weak reference, or null once it is gone (borrowed).
PyObject* referent(PyObject* weak) {
    if (!weak) return nullptr;
    PyObject* object = PyWeakref_GET_OBJECT(weak);
    return object == Py_None ? nullptr : object;
}

// Py_CLEAR empties the field before it drops the reference, so script code run by the drop already
// sees a slot without a callable. The slot may stay in a list; isActive skips it and the next
// changeList removes it.
void releaseCallable(SlotCore& core) { Py_CLEAR(core.callable); }

bool hasCallable(const SlotCore& core) { return core.callable && core.callable != Py_None; }

// Asks "IsActive": 1 true, 0 false, -1 raised (the error is left pending).
int askIsActive(const SlotCore& core) {
    PyRef answer = PyRef::steal(PyObject_CallMethod(core.callable, "IsActive", nullptr));
    return answer ? PyObject_IsTrue(answer.get()) : -1;
}

// Decides removal, not just skipping: a slot whose "IsActive" answers false or raises is taken off
// for good at the next change of the signal, while an emit only passes over it. The cheap checks
// come first, so script code is asked last.
bool isDead(const SlotCore& core) {
    if (!hasCallable(core)) return true;
    if (core.instance && !referent(core.instance)) return true;
    if (core.flags & kAskIsActive) {
        const int active = askIsActive(core);
        // An error here must not leak into the connect or disconnect that is running, so it is
        // discarded.
        if (active < 0) PyErr_Clear();
        return active <= 0;
    }
    return false;
}

// Whether the slot may be called now; a raising "IsActive" is printed and counts as no.
bool isActive(const SlotCore& core) {
    // Both bits must be set: kEnabled is the script's switch, and kReady is missing while a call
    // that forbids re-entry is running.
    if ((core.flags & (kEnabled | kReady)) != (kEnabled | kReady) || !hasCallable(core)) return false;
    if (core.flags & kAskIsActive) {
        const int active = askIsActive(core);
        if (active < 0) PyErr_Print();
        if (active <= 0) return false;
    }
    return !core.instance || referent(core.instance);
}

SlotList* copyList(const SlotList& list) {
    auto* copy = new SlotList;
    copy->slots = list.slots;
    // Each list owns one reference per slot, so the copy needs its own.
    for (PyObject* slot : copy->slots) Py_INCREF(slot);
    return copy;
}

void dropList(SlotList* list) {
    // The slots are moved out and the list is deleted before any reference drops, because a drop
    // can run script code.
    std::vector<PyObject*> slots = std::move(list->slots);
    delete list;
    for (PyObject* slot : slots) Py_DECREF(slot);
}

// Gives back an emission's share; a list that was replaced meanwhile dies with its last share.
void giveBackShare(SignalCore& core, SlotList* list) {
    if (--list->shares == 0 && core.list != list) dropList(list);
}

// The signal's current list, made private to this change (copied while an emission walks it).
SlotList& writableList(SignalCore& core) {
    if (!core.list) core.list = new SlotList;
    if (core.list->shares > 1) {
        SlotList* old = core.list;
        core.list = copyList(*old);
        // This was the signal's own share; the walkers keep theirs and free the old list when they
        // finish.
        --old->shares;
    }
    return *core.list;
}

bool matches(const SlotCore& core, Keys keys) { return core.key1 == keys.key1 && core.key2 == keys.key2; }

// Removes the slots with the keys (every slot when both are null) and the dead ones, then
// appends `added`. "IsActive" may run script code, so the decisions are taken on a share of
// the list and applied to whatever list is current afterwards.
void changeList(PyObject* signal, Keys keys, PyObject* added) {
    PyRef keepSignal = PyRef::borrow(signal);
    SignalCore& core = *asSignal(signal)->core;
    if (!core.list && !added) return;
    // The extra share makes a nested connect or disconnect from "IsActive" work on a copy, so the
    // vector walked below cannot change under the loop.
    SlotList* examined = &writableList(core);
    ++examined->shares;
    // Strong references keep these slots alive, and their addresses unique, until the end, even if
    // the examined list is freed first.
    std::vector<PyRef> removed;
    const bool removeAll = !keys.key1 && !keys.key2;
    for (PyObject* slot : examined->slots) {
        const SlotCore& slotCore = *asSlot(slot)->core;
        if (removeAll || matches(slotCore, keys) || isDead(slotCore)) removed.push_back(PyRef::borrow(slot));
    }
    giveBackShare(core, examined);
    // Fetched again because the nested changes may have replaced the list; slots they added were
    // not examined and stay.
    SlotList& list = writableList(core);
    std::vector<PyObject*> dropped;
    std::erase_if(list.slots, [&](PyObject* slot) {
        const bool gone = std::any_of(removed.begin(), removed.end(), [slot](const PyRef& r) { return r.get() == slot; });
        if (gone) dropped.push_back(slot);
        return gone;
    });
    // Appending after the removal is what moves a callable that is connected again to the end:
    // with slots a, b, connecting a again gives b, a.
    if (added) list.slots.push_back(Py_NewRef(added));
    // Script code run by the drops below sees a consistent list.
    for (const PyRef& slot : removed) releaseCallable(*asSlot(slot.get())->core);
    for (PyObject* slot : dropped) Py_DECREF(slot);
}

PyObject* flagAccessor(uint32_t& flags, uint32_t bit, PyObject* args, PyObject* kwargs, const char* keyword) {
    const char* keywords[] = {keyword, nullptr};
    PyObject* value = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O", const_cast<char**>(keywords), &value)) return nullptr;
    // None means "only read", so enable() answers the current state, while enable(0) clears the
    // bit and answers False. Other values count by their truth.
    if (value != Py_None) {
        const int truth = PyObject_IsTrue(value);
        if (truth < 0) return nullptr;
        flags = truth ? flags | bit : flags & ~bit;
    }
    return PyBool_FromLong((flags & bit) != 0);
}

// ---- CSlot ----

PyObject* slotNew(PyTypeObject* type, PyObject*, PyObject*) {
    // The type must have been readied before, since PyType_Ready fills in tp_alloc. A CSlot that a
    // script creates directly has no signal, no callable and no flags, so it is never called.
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    asSlot(self)->core = new SlotCore;
    return self;
}

// A slot's callable may reach back to its signal (a closure, an object holding the signal):
// the collector sees the references and can break such cycles.
int slotTraverse(PyObject* self, visitproc visit, void* arg) {
    if (SlotCore* core = asSlot(self)->core) {
        Py_VISIT(core->signal);
        Py_VISIT(core->instance);
        Py_VISIT(core->callable);
    }
    return 0;
}

// The keys and the core survive, so the methods still work on a cleared slot; it just has nothing
// left to call.
int slotClear(PyObject* self) {
    if (SlotCore* core = asSlot(self)->core) {
        Py_CLEAR(core->signal);
        Py_CLEAR(core->instance);
        Py_CLEAR(core->callable);
    }
    return 0;
}

void slotDealloc(PyObject* self) {
    SlotObject* slot = asSlot(self);
    // Untracked first, so that a collection started by the drops below cannot traverse a
    // half-destroyed object.
    PyObject_GC_UnTrack(self);
    if (slot->weakList) PyObject_ClearWeakRefs(self);
    if (SlotCore* core = slot->core) {
        slot->core = nullptr;
        Py_XDECREF(core->signal);
        Py_XDECREF(core->instance);
        Py_XDECREF(core->callable);
        delete core;
    }
    Py_TYPE(self)->tp_free(self);
}

PyObject* slotDisconnect(PyObject* self, PyObject*, PyObject*) {
    SlotCore& core = *asSlot(self)->core;
    // Removal goes by the keys and not by this object, so if the callable was connected again
    // since, its newer slot is taken off. Nothing happens once the signal is gone or when the slot
    // never had one.
    if (PyObject* signal = referent(core.signal)) changeList(signal, {core.key1, core.key2}, nullptr);
    Py_RETURN_NONE;
}

PyObject* slotEnable(PyObject* self, PyObject* args, PyObject* kwargs) {
    return flagAccessor(asSlot(self)->core->flags, kEnabled, args, kwargs, "_enable");
}

PyObject* slotRelease(PyObject* self, PyObject*, PyObject*) {
    releaseCallable(*asSlot(self)->core);
    Py_RETURN_NONE;
}

PyObject* slotItercall(PyObject* self, PyObject* args, PyObject* kwargs) {
    return flagAccessor(asSlot(self)->core->flags, kRecursion, args, kwargs, "_itercall");
}

PyMethodDef kSlotMethods[] = {
    {"disconnect", asMethod(slotDisconnect), METH_VARARGS | METH_KEYWORDS,
     "disconnect(*args: object) -> None\nTakes this slot's callable off its signal"},
    {"enable", asMethod(slotEnable), METH_VARARGS | METH_KEYWORDS,
     "enable(_enable: bool = None) -> bool\nWhether the slot is called on emit (given a value, sets it first)"},
    {"release", asMethod(slotRelease), METH_VARARGS | METH_KEYWORDS,
     "release(*args: object) -> None\nDrops the slot's callable (the slot is never called again)"},
    {"itercall", asMethod(slotItercall), METH_VARARGS | METH_KEYWORDS,
     "itercall(_itercall: bool = None) -> bool\n"
     "Whether the slot may be called again while it runs (given a value, sets it first)"},
    {nullptr, nullptr, 0, nullptr},
};

// A connected slot for the callable, or null with TypeError when it cannot be held.
PyObject* makeSlot(PyObject* signal, PyObject* callable) {
    // The PyRef owns the unfinished slot, so each early return below frees it with whatever it
    // holds by then.
    PyRef slot = PyRef::steal(slotNew(&SlotType, nullptr, nullptr));
    if (!slot) return nullptr;
    SlotCore& core = *asSlot(slot.get())->core;
    core.flags = kEnabled | kRecursion | kReady;
    const Keys keys = keysOf(callable);
    core.key1 = keys.key1;
    core.key2 = keys.key2;
    if (!PyCallable_Check(callable)) {
        PyErr_Format(PyExc_TypeError, "<%s object at %p> not support call.", Py_TYPE(callable)->tp_name, callable);
        return nullptr;
    }
    if (PyMethod_Check(callable)) {
        PyObject* instance = PyMethod_GET_SELF(callable);
        // Instances without weak reference support, such as those of a class with __slots__ but no
        // "__weakref__", are refused, because holding them strongly would keep them alive.
        if (!PyType_SUPPORTS_WEAKREFS(Py_TYPE(instance))) {
            PyErr_Format(PyExc_TypeError, "<%s object at %p> not support ref.", Py_TYPE(instance)->tp_name, instance);
            return nullptr;
        }
        core.instance = PyWeakref_NewRef(instance, nullptr);
        if (!core.instance) return nullptr;
        // Only the function is kept: the method object itself holds its instance strongly and
        // would defeat the weak reference above.
        core.callable = Py_NewRef(PyMethod_GET_FUNCTION(callable));
    } else {
        core.callable = Py_NewRef(callable);
        // Looked up once, at connect time; an "IsActive" added later is not asked. Bound methods
        // never get this flag, as their weak instance decides instead.
        if (PyObject_HasAttrString(callable, "IsActive")) core.flags |= kAskIsActive;
    }
    // Weak, because the signal's list already owns the slot and a strong reference back would form
    // a cycle.
    core.signal = PyWeakref_NewRef(signal, nullptr);
    if (!core.signal) return nullptr;
    return slot.release();
}

// ---- CSignal ----

PyObject* signalNew(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    asSignal(self)->core = new SignalCore;
    return self;
}

// Visits the current list only. References held by a replaced list that an emission still walks
// are not reported, so the collector takes those slots as reachable from outside and leaves them
// alone.
int signalTraverse(PyObject* self, visitproc visit, void* arg) {
    SignalCore* core = asSignal(self)->core;
    if (core && core->list)
        for (PyObject* slot : core->list->slots) Py_VISIT(slot);
    return 0;
}

// Drops the signal's slots; an emission walking the list keeps its share.
int signalClear(PyObject* self) {
    SignalCore* core = asSignal(self)->core;
    if (!core || !core->list) return 0;
    SlotList* list = core->list;
    // Detached first, because giveBackShare frees a list only when it is no longer the signal's
    // current one.
    core->list = nullptr;
    giveBackShare(*core, list);
    return 0;
}

void signalDealloc(PyObject* self) {
    SignalObject* signal = asSignal(self);
    PyObject_GC_UnTrack(self);
    if (signal->weakList) PyObject_ClearWeakRefs(self);
    // Must come before the core is deleted, since giving back the share reads it. No emission can
    // be running here: signalEmit holds a reference to the signal.
    signalClear(self);
    delete signal->core;
    signal->core = nullptr;
    Py_TYPE(self)->tp_free(self);
}

PyObject* signalConnect(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* callable;
    if (!PyArg_ParseTuple(args, "O:connect", &callable)) return nullptr;
    PyRef slot = PyRef::steal(makeSlot(self, callable));
    if (!slot) return nullptr;
    const SlotCore& core = *asSlot(slot.get())->core;
    // Passing the new slot's own keys removes an earlier connection of the same callable in the
    // same change. The list takes its own reference, so the caller may ignore the returned slot.
    changeList(self, {core.key1, core.key2}, slot.get());
    return slot.release();
}

// The keys a disconnect names: a callable's own, or identities given as a sequence.
bool disconnectKeys(PyObject* target, int isKey, Keys& keys) {
    if (!isKey) {
        keys = keysOf(target);
        return true;
    }
    // Starting from null keys makes None or an empty sequence select every slot. One identity
    // leaves key2 null, so it matches a plain callable but no bound method; items after the second
    // are ignored.
    keys = {};
    if (!PySequence_Check(target)) return true;
    const Py_ssize_t length = PySequence_Size(target);
    if (length < 0) return false;
    const void** slots[] = {&keys.key1, &keys.key2};
    for (Py_ssize_t i = 0; i < std::min<Py_ssize_t>(length, 2); ++i) {
        PyRef item = PyRef::steal(PySequence_GetItem(target, i));
        if (!item) return false;
        void* identity = PyLong_AsVoidPtr(item.get());
        // A null result can be a valid 0 or a failure, so the pending error decides.
        if (PyErr_Occurred()) return false;
        *slots[i] = identity;
    }
    return true;
}

PyObject* signalDisconnect(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"func", "iskey", nullptr};
    PyObject* target;
    int isKey = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|i", const_cast<char**>(keywords), &target, &isKey)) {
        return nullptr;
    }
    Keys keys;
    if (!disconnectKeys(target, isKey, keys)) return nullptr;
    changeList(self, keys, nullptr);
    Py_RETURN_NONE;
}

// Calls one slot. Slots of bound methods share one argument tuple whose item 0 is swapped in
// for each instance; a tuple a callee kept is left to it and a fresh one made next time.
bool callSlot(SlotCore& core, PyObject* args, PyObject* kwargs, PyRef& boundArgs) {
    // Keeps the callable alive through its own call, during which a disconnect or release may
    // empty the slot's field.
    PyRef callable = PyRef::borrow(core.callable);
    if (!core.instance) {
        PyRef result = PyRef::steal(PyObject_Call(callable.get(), args, kwargs));
        return result && !PyErr_Occurred();
    }
    PyRef instance = PyRef::borrow(referent(core.instance));
    // An instance that has died counts as nothing to call, not as a failure, so the emit goes on.
    if (!instance) return true;
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // A count above 1 means a callee kept the tuple, which must then not change under it. For
    // emit(1, 2) the fresh tuple is (None, 1, 2), and item 0 becomes the instance just before the
    // call.
    if (!boundArgs || Py_REFCNT(boundArgs.get()) > 1) {
        boundArgs = PyRef::steal(PyTuple_New(count + 1));
        if (!boundArgs) return false;
        PyTuple_SET_ITEM(boundArgs.get(), 0, Py_NewRef(Py_None));
        for (Py_ssize_t i = 0; i < count; ++i) PyTuple_SET_ITEM(boundArgs.get(), i + 1, Py_NewRef(PyTuple_GET_ITEM(args, i)));
    }
    PyObject* tuple = boundArgs.get();
    // PyTuple_SET_ITEM does not release the item it overwrites, so the old one is dropped by hand
    // after the swap.
    PyObject* previous = PyTuple_GET_ITEM(tuple, 0);
    PyTuple_SET_ITEM(tuple, 0, instance.newReference());
    Py_DECREF(previous);
    PyRef result = PyRef::steal(PyObject_Call(callable.get(), tuple, kwargs));
    // Puts None back so that the tuple does not keep the instance alive until the next slot or the
    // end of the emit.
    if (Py_REFCNT(tuple) == 1) {
        PyObject* used = PyTuple_GET_ITEM(tuple, 0);
        PyTuple_SET_ITEM(tuple, 0, Py_NewRef(Py_None));
        Py_DECREF(used);
    }
    return result && !PyErr_Occurred();
}

PyObject* signalEmit(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyRef keepSignal = PyRef::borrow(self);
    SignalCore& core = *asSignal(self)->core;
    // With re-entry off, an emit from inside a running one ends here quietly and answers None.
    if (!core.list || !(core.flags & kReady)) Py_RETURN_NONE;
    SlotList* list = core.list;
    ++list->shares;
    // Read once, so that an itercall change by a slot cannot upset the pairing of the clear and
    // the restore of kReady.
    const bool exclusive = !(core.flags & kRecursion);
    if (exclusive) core.flags &= ~kReady;
    PyRef boundArgs;
    bool failed = false;
    // The share keeps this list unchanged, so slots connected during the emit are first called by
    // the next one.
    for (size_t i = 0; i < list->slots.size() && !failed; ++i) {
        PyRef slot = PyRef::borrow(list->slots[i]);
        SlotCore& slotCore = *asSlot(slot.get())->core;
        if (!isActive(slotCore)) continue;
        // A slot that forbids re-entry is skipped by nested emits, while the signal's other slots
        // can still run in them.
        const bool block = exclusive || !(slotCore.flags & kRecursion);
        if (block) slotCore.flags &= ~kReady;
        failed = !callSlot(slotCore, args, kwargs, boundArgs);
        if (block) slotCore.flags |= kReady;
    }
    // A failed slot ends the loop instead of returning, so the flags and the share are restored on
    // that path too.
    if (exclusive) core.flags |= kReady;
    boundArgs = PyRef();
    giveBackShare(core, list);
    if (failed) return nullptr;
    Py_RETURN_NONE;
}

PyObject* signalItercall(PyObject* self, PyObject* args, PyObject* kwargs) {
    return flagAccessor(asSignal(self)->core->flags, kRecursion, args, kwargs, "_itercall");
}

PyMethodDef kSignalMethods[] = {
    {"connect", asMethod(signalConnect), METH_VARARGS | METH_KEYWORDS,
     "connect(func: object) -> CSlot\n"
     "Calls func on every emit (a bound method holds its object weakly); answers the slot. Connecting it again moves it last; TypeError for no callable"},
    {"disconnect", asMethod(signalDisconnect), METH_VARARGS | METH_KEYWORDS,
     "disconnect(func: object, iskey: int = 0) -> None\n"
     "Takes func off the signal; with iskey, the slot of (id(func),) or (id(instance), id(function)); iskey with None or () takes every slot off"},
    {"emit", asMethod(signalEmit), METH_VARARGS | METH_KEYWORDS,
     "emit(*args: object, **kwargs: object) -> None\nCalls every enabled slot with the arguments, in connection order; a slot that raises stops the emit and its error is raised"},
    {"itercall", asMethod(signalItercall), METH_VARARGS | METH_KEYWORDS,
     "itercall(_itercall: bool = None) -> bool\n"
     "Whether an emit may start again while one runs (given a value, sets it first)"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Calling the signal is the same as emit, through tp_call. The weak list offset is required by
// makeSlot, which fails if it cannot refer to the signal weakly.
PyTypeObject SignalType = [] {
    PyTypeObject type = blankTypeObject("slot.signal", sizeof(SignalObject));
    type.tp_new = signalNew;
    type.tp_flags |= Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = signalDealloc;
    type.tp_traverse = signalTraverse;
    type.tp_clear = signalClear;
    type.tp_call = signalEmit;
    type.tp_weaklistoffset = offsetof(SignalObject, weakList);
    type.tp_methods = kSignalMethods;
    type.tp_doc = "CSignal()\nCalls the callables connected to it when emitted (or called)";
    return type;
}();

PyTypeObject SlotType = [] {
    PyTypeObject type = blankTypeObject("slot.slot", sizeof(SlotObject));
    type.tp_new = slotNew;
    type.tp_flags |= Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = slotDealloc;
    type.tp_traverse = slotTraverse;
    type.tp_clear = slotClear;
    type.tp_weaklistoffset = offsetof(SlotObject, weakList);
    type.tp_methods = kSlotMethods;
    type.tp_doc = "signal.connect(func)\nOne callable connected to a CSignal, as connect answers it";
    return type;
}();

PyObject* newSignal() { return signalNew(&SignalType, nullptr, nullptr); }

}  // namespace engine::Python::slot
