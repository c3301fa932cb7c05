#pragma once
// The script types of actions: CAction (actions found in the engine) and the action base set
// that every action type's table carries, the speed wrapper, the instant, interval, ease and
// progress types.
#include "bindings/BindingTypes.h"

namespace engine {
class FiniteTimeAction;
}

namespace engine::bindings {

extern PyTypeObject CActionType;

// SetTag, GetTag, Reverse, Clone, StartWithTarget, Step, IsDone, then the base set.
const PyMethodDef* actionBaseSet();

// An action argument: a live wrapper of any action type; null otherwise.
FiniteTimeAction* actionArgument(PyObject* object);

void defineActionTypes();

}  // namespace engine::bindings
