#pragma once
// The script timer: calls callback(node, dt) on its target node each time the scheduler
// triggers it, and goes on while the callback answers true. A bound method is held as a weak
// reference to its instance plus the method's name, any other callable strongly. A timer
// whose callable or node wrapper is gone, or whose callback answers anything but true (or
// raises, printed), is cancelled: it leaves its scheduler and unlinks its wrapper.
#include <string>

#include "engine/base/Timer.h"
#include "script/PythonApi.h"

namespace engine::bindings {

class TimerScriptHandler : public ScriptTimer {
public:
    // callable: the instance of a bound method (with its name) or the callable itself.
    TimerScriptHandler(PyObject* callable, const std::string& methodName, Ref* target);
    // A bare timer (no callable, never scheduled).
    TimerScriptHandler();
    ~TimerScriptHandler() override;

    void trigger(float dt) override;
    void cancel() override;
    void* resolveCallable() const override;

    // Release from the script: inside its own call only marks it; otherwise it unlinks its
    // wrapper, leaves the scheduler and drops the wrapper's reference.
    void releaseFromScript();

    // The cycle collector's view of the held callable, and letting it go.
    int traverseHeld(visitproc visit, void* arg) const {
        Py_VISIT(held_);
        return 0;
    }
    void dropHeld();

    // Installs the factory that makes these timers on the scheduler.
    static void installOn(Scheduler* scheduler);

private:
    void unlinkWrapper();
    void leaveScheduler();

    PyObject* held_ = nullptr;  // a weak reference when the method name is set
};

}  // namespace engine::bindings
