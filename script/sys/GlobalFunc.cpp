#include "script/sys/GlobalFunc.h"

#include <GL/gl.h>

#include <map>
#include <mutex>
#include <utility>

#include "engine/base/Debug.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "script/Interpreter.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "script/StackTrace.h"

namespace engine::GlobalFunc {
namespace {

constexpr int kPurgeStaticPointers = 14;

// Touched on the game thread only (registration from script calls, clearing at the end).
struct Registries {
    std::map<std::string, std::function<void()>> holders;
    std::map<std::string, PyObject**> callbacks;
    std::map<std::string, std::string*> texts;
};

Registries& registries() {
    static Registries instance;
    return instance;
}

// Python counts as started once the director has recorded the game thread at its start.
bool isPythonStarted() {
    return Director::hasInstance() && Director::getInstance()->isGameThreadRecorded() && Python::isInterpreterRunning();
}

}  // namespace

namespace detail {
void registerStaticPointer(const std::string& name, std::function<void()> destroy) {
    registries().holders[name] = std::move(destroy);
}
}  // namespace detail

void RegisterCallbackPointer(const std::string& name, PyObject** slot) { registries().callbacks[name] = slot; }

void RegisterStaticString(const std::string& name, std::string* text) { registries().texts[name] = text; }

void ClearStaticPointers() {
    Registries& all = registries();
    for (auto& [name, slot] : all.callbacks) *slot = nullptr;
    all.callbacks.clear();
    for (auto& [name, text] : all.texts) text->clear();
    all.texts.clear();
    for (auto& [name, destroy] : all.holders) destroy();
    all.holders.clear();
}

void StoreCallback(const char* name, PyObject*& slot, PyObject* callback) {
    PyObject* previous = slot;
    slot = callback && callback != Py_None ? Py_NewRef(callback) : nullptr;
    Py_XDECREF(previous);
    RegisterCallbackPointer(name, &slot);
}

void InvokeStoredCallback(PyObject*& slot, CallbackSlot kind, PyObject* args) {
    Python::PyRef arguments = Python::PyRef::steal(args);
    if (!slot) return;
    Python::PyRef target = kind == CallbackSlot::OneShot ? Python::PyRef::steal(std::exchange(slot, nullptr))
                                                          : Python::PyRef::borrow(slot);
    if (!PyCallable_Check(target.get())) return;
    if (!arguments) arguments = Python::PyRef::steal(PyTuple_New(0));
    Python::PyRef result = Python::PyRef::steal(PyObject_Call(target.get(), arguments.get(), nullptr));
    if (!result) Debug::printPythonError();
}

bool IsMainThread() {
    if (!Director::hasInstance()) return true;
    return Director::getInstance()->isGameThread();
}

std::string GetPyStack() {
    if (!isPythonStarted()) return "Python not init yet, can not print py stack:\n";
    if (!IsMainThread()) return "not in main thread, can not print py stack:\n";
    return GetPyStackLocked();
}

std::string GetPyStackLocked() {
    Director* director = Director::getInstance();
    if (director->isPythonLockHeld()) return Python::GetCurStackTrace();
    director->acquirePythonLock();
    std::string stack = Python::GetCurStackTrace();
    director->releasePythonLock();
    return stack;
}

void PostRenderTask(std::function<void()> function) {
    ThreadTaskManager::getInstance()->postRenderTask(std::move(function));
}

void glEnable(unsigned int capability) {
    PostRenderTask([capability] { ::glEnable(capability); });
}

void glDisable(unsigned int capability) {
    PostRenderTask([capability] { ::glDisable(capability); });
}

void PrintErrorLine(const std::string& text) { Debug::print(text, true); }

void RunOnMainThread(std::function<void()> function) {
    getGameScheduler()->performFunctionInGameThread(std::move(function));
}

Ref* ScheduleFuncNode(std::function<void(float)> function) { return getGameScheduler()->scheduleFuncNode(function); }

void UnscheduleFuncNode(Ref* node) { getGameScheduler()->removeFuncNode(node); }

void InstallPurgeStep() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        addDirectorPurgeStep(kPurgeStaticPointers, "static pointers", [](bool full) {
            if (full) ClearStaticPointers();
        });
    });
}

}  // namespace engine::GlobalFunc
