#pragma once
// CAction: the type of action wrappers that engine calls hand out, and the action method set
// (SetTag, GetTag, Reverse, Clone, StartWithTarget, Step, IsDone) that action types repeat
// before the base methods.
#include "script/PythonApi.h"

namespace engine::Python {

// The seven action methods followed by the five base methods and the terminator; answers 13.
int copyActionMethodDefs(PyMethodDef* table);
constexpr int kActionMethodDefCount = 13;

// Readied on first use.
PyTypeObject* actionType();

}  // namespace engine::Python
