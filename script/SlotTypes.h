#pragma once
// C_slot: signals that call their connected slots in order. Bound methods are held through a
// weak reference to their instance, so connecting never keeps an object alive.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "script/PythonApi.h"

namespace engine::Python::slot {

enum Flags : uint32_t {
    kEnabled = 0x1,
    kRecursion = 0x2,
    kReady = 0x100,       // cleared while a non-recursive emission (or the slot's call) runs
    kAskIsActive = 0x200, // the callable's "IsActive" is asked before each use
};

// The slots of a signal. An emission holds a share while it walks the list; a change made
// meanwhile works on a copy.
struct SlotList {
    std::vector<PyObject*> slots;  // CSlot objects, one reference each
    int shares = 1;
};

struct SignalCore {
    SlotList* list = nullptr;
    uint32_t flags = kRecursion | kReady;
};

struct SlotCore {
    PyObject* signal = nullptr;    // weak reference to the owning CSignal
    uint32_t flags = 0;
    const void* key1 = nullptr;    // identities, compared only: instance (or callable)
    const void* key2 = nullptr;    // and function of a bound method
    PyObject* instance = nullptr;  // weak reference to a bound method's instance
    PyObject* callable = nullptr;  // the function of a bound method, or the callable itself
};

struct SignalObject {
    PyObject_HEAD
    PyObject* weakList;
    SignalCore* core;
};

struct SlotObject {
    PyObject_HEAD
    PyObject* weakList;
    SlotCore* core;
};

struct UnboundEntry {
    PyObject* instanceWeak;  // its callback is the instance's _clean object
    PyObject* signal;
};

struct UnboundObject {
    PyObject_HEAD
    PyObject* weakList;
    PyObject* selfWeak;  // shared by every _clean object of this descriptor
    std::unordered_map<uintptr_t, UnboundEntry>* entries;
};

struct CleanObject {
    PyObject_HEAD
    PyObject* unbound;  // weak reference to the descriptor
    uintptr_t identity; // the instance's address, never dereferenced
};

extern PyTypeObject SignalType;
extern PyTypeObject SlotType;
extern PyTypeObject UnboundType;
extern PyTypeObject CleanType;

// A new, empty CSignal.
PyObject* newSignal();
// Readies the four types (once per process); -1 with an error set when one fails.
int readySlotTypes();

}  // namespace engine::Python::slot
