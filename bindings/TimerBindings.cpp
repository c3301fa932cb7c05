#include "bindings/TimerBindings.h"

#include "bindings/CollectedCallables.h"
#include "bindings/TimerScriptHandler.h"
#include "engine/base/Scheduler.h"

namespace engine::bindings {

PyTypeObject CSchedulerType = blankTypeObject("CScheduler", 0);
PyTypeObject CTimerScriptHandlerType = blankTypeObject("CTimerScriptHandler", 0);

namespace {

using S = Methods<Scheduler, "Scheduler">;
using T = Methods<TimerScriptHandler, "TimerScriptHandler">;

// Stepping may end the timer and unlink its wrapper; the timer stays alive for the step.
void stepTimer(TimerScriptHandler& timer, float dt) {
    timer.retain();
    timer.update(dt);
    timer.release();
}

int initTimer(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    auto* timer = new TimerScriptHandler();
    // The wrapper keeps the timer's first reference.
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), timer, false);
    return 0;
}

}  // namespace

void defineTimerTypes() {
    PyMethodDef* scheduler = buildTable(
        {
            S::def<"UnscheduleAll", [](Scheduler& s) { s.unscheduleAllWithMinPriority(-100000); },
                   "unscheduleAllWithMinPriority">(),
            S::def<"GetTimeScale", &Scheduler::getTimeScale, "getTimeScale">(),
            S::def<"SetTimeScale", &Scheduler::setTimeScale, "setTimeScale">(),
            S::def<"Update", &Scheduler::update>(),
        },
        {baseSet()});
    defineType(CSchedulerType, "CScheduler", scheduler, emptyInit, false);

    PyMethodDef* timer = buildTable(
        {
            T::def<"GetInterval", &Timer::getInterval, "getInterval">(),
            T::def<"SetInterval", &Timer::setInterval, "setInterval">(),
            T::def<"Release", &TimerScriptHandler::releaseFromScript>(),
            T::def<"SetNotTimeScale", &Timer::setIgnoreTimeScale>(),
            T::def<"SetTimeScale", &Timer::setTimeScale>(),
            T::def<"SetNeedCompensateLostTrigger", &Timer::setCompensateLostTriggers>(),
            T::def<"Update", stepTimer>(),
        },
        {baseSet()});
    defineType(CTimerScriptHandlerType, "CTimerScriptHandler", timer, initTimer, true);
    collectHeldCallables<TimerScriptHandler, [](TimerScriptHandler& t, visitproc visit, void* arg) {
        return t.traverseHeld(visit, arg);
    }, [](TimerScriptHandler& t) { t.dropHeld(); }>(CTimerScriptHandlerType);
}

}  // namespace engine::bindings
