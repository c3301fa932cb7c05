/*
 * Shows the engine's scheduler and its script timers to Python. The scheduler is only received
 * from the director, while a timer comes from CreatePyCommand or is made bare by its constructor.
 * Calls mostly go straight to the engine methods; stepping and releasing a timer take a detour,
 * because either can end the timer while it is still in use.
 */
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
    // trigger holds the timer only until it returns, and cancelling inside it drops the wrapper's
    // reference. This pair covers the remainder of update, which would otherwise run on a
    // destroyed timer if that reference was the last.
    timer.retain();
    timer.update(dt);
    timer.release();
}

int initTimer(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    // A timer made this way has no callable, so stepping it by hand calls nothing: trigger returns
    // at its first check.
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
                   "unscheduleAllWithMinPriority">({nullptr, "Stops every timer"}),
            S::def<"GetTimeScale", &Scheduler::getTimeScale, "getTimeScale">(
                {nullptr,
                 "How fast time runs for the timers (1 normal)"}),
            S::def<"SetTimeScale", &Scheduler::setTimeScale, "setTimeScale">(
                {"scale",
                 "Makes time run faster (above 1) or slower for every timer, action and animation (a timer's "
                 "SetNotTimeScale keeps it at real time); main.Loop's running time and GetFrameDeltaTime are "
                 "not scaled"}),
            S::def<"Update", &Scheduler::update>(
                {"seconds", "Advances every timer by hand (not from a callback the scheduler runs: ignored there)"}),
        },
        {baseSet()});
    defineType(CSchedulerType, "CScheduler", scheduler, emptyInit, false, true,
               "CDisplayLinkDirector.GetInstance().GetScheduler()\n"
               "Runs the timers every frame");

    // Release is bound to releaseFromScript and not to the reference count's release, so a
    // callback may release its own timer: the call then only marks it, and trigger finishes the
    // job.
    PyMethodDef* timer = buildTable(
        {
            T::def<"GetInterval", &Timer::getInterval, "getInterval">({nullptr, "The seconds between calls"}),
            T::def<"SetInterval", &Timer::setInterval, "setInterval">({"seconds", "Sets the seconds between calls"}),
            T::def<"Release", &TimerScriptHandler::releaseFromScript>({nullptr, "Stops the timer"}),
            T::def<"SetNotTimeScale", &Timer::setIgnoreTimeScale>({"ignore", "Ignores the scheduler's time scale"}),
            T::def<"SetTimeScale", &Timer::setTimeScale>({"scale", "Makes time run faster or slower for this timer"}),
            T::def<"SetNeedCompensateLostTrigger", &Timer::setCompensateLostTriggers>(
                {"compensate",
                 "Catches up on calls a long frame skipped"}),
            T::def<"Update", stepTimer>({"seconds", "Advances this timer by hand"}),
        },
        {baseSet()});
    defineType(CTimerScriptHandlerType, "CTimerScriptHandler", timer, initTimer, true, true,
               "node.CreatePyCommand(callable, interval)\n"
               "A script timer (CTimerScriptHandler() makes one that is never scheduled)");
    // A callable that refers to its timer's wrapper forms a ring: wrapper, timer, callable,
    // wrapper. Reference counts alone never free that, so the collector is shown the held callable
    // and may drop it.
    collectHeldCallables<TimerScriptHandler, [](TimerScriptHandler& t, visitproc visit, void* arg) {
        return t.traverseHeld(visit, arg);
    }, [](TimerScriptHandler& t) { t.dropHeld(); }>(CTimerScriptHandlerType);
}

}  // namespace engine::bindings
