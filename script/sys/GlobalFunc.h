#pragma once
// The platform side of C_sys that the other platform functions and several engine layers
// share: the named registries of static slots cleared when the director ends, script
// callbacks kept in static slots, the Python stack text behind "stack:%s", GL switches for
// the render thread and the hooks start-up hands to the network layer.
#include <functional>
#include <string>
#include <type_traits>

#include "script/PythonApi.h"

namespace engine {
class Ref;
}

namespace engine::GlobalFunc {

// --- registries (game thread; registering a name again replaces the stored address) ---

// A static pointer owning a heap object; ClearStaticPointers deletes it and nulls the pointer.
template <class Holder>
void RegisterStaticPointer(const std::string& name, Holder** pointer);
// A static slot holding one Python reference; ClearStaticPointers nulls it (no release: the
// interpreter may already be gone).
void RegisterCallbackPointer(const std::string& name, PyObject** slot);
// A static text holding a callback method name; ClearStaticPointers empties it.
void RegisterStaticString(const std::string& name, std::string* text);
// The director's purge at the end of the run: nulls the callback slots, empties the texts,
// deletes the holders, then forgets every entry.
void ClearStaticPointers();

// --- script callback slots (game thread, interpreter lock held) ---

// Replaces the slot's reference with one of its own to the callback (None or null empties it)
// and registers the slot under its name.
void StoreCallback(const char* name, PyObject*& slot, PyObject* callback);
enum class CallbackSlot { Persistent, OneShot };
// Calls the stored object with the argument tuple (stolen; null means no arguments) when it
// is callable; an error is printed. A one-shot slot is emptied before the call.
void InvokeStoredCallback(PyObject*& slot, CallbackSlot kind, PyObject* args);

// --- threads and the Python stack ---

// True on every thread before Python starts, then only on the game thread.
bool IsMainThread();
// The stack text, or "not in main thread, can not print py stack:\n" off the game thread, or
// "Python not init yet, can not print py stack:\n" before Python starts. Never raises; off the
// game thread it never touches the interpreter.
std::string GetPyStack();
// The stack read under the interpreter lock, taken from the director when not held.
std::string GetPyStackLocked();

// --- render thread ---

// Runs at the next frame hand-off on the render thread.
void PostRenderTask(std::function<void()> function);
void glEnable(unsigned int capability);
void glDisable(unsigned int capability);

// --- hooks start-up hands to the classic network client ---

void PrintErrorLine(const std::string& text);
void RunOnMainThread(std::function<void()> function);
Ref* ScheduleFuncNode(std::function<void(float)> function);
void UnscheduleFuncNode(Ref* node);

// Adds ClearStaticPointers to the director's purge (once).
void InstallPurgeStep();

namespace detail {
// Deletes the held object and nulls the pointer.
void registerStaticPointer(const std::string& name, std::function<void()> destroy);
}

template <class Holder>
void RegisterStaticPointer(const std::string& name, Holder** pointer) {
    static_assert(std::has_virtual_destructor_v<Holder>, "holders are deleted through their virtual destructor");
    detail::registerStaticPointer(name, [pointer] {
        delete *pointer;
        *pointer = nullptr;
    });
}

}  // namespace engine::GlobalFunc
