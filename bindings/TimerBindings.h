#pragma once
// CScheduler (the engine's scheduler, only received from the director) and
// CTimerScriptHandler (script timers, received from CreatePyCommand or made bare).
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CSchedulerType;
extern PyTypeObject CTimerScriptHandlerType;

void defineTimerTypes();

}  // namespace engine::bindings
