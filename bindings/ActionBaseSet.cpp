/*
 * Builds the method table that the action types share and defines the CAction type object. Reverse
 * and Clone pass through withSelf, which checks the wrapper, and end in wrapNewAction, so the
 * result takes its script type from the caller. Step goes to stepByHand, which turns a refused
 * step into a Python exception. The table is made on the first call of actionBaseSet and then
 * shared, so types with no methods of their own can point straight at it.
 */
#include "bindings/ActionBindings.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionSpeed.h"
#include "engine/2d/Node.h"

namespace engine::bindings {

// Not usable until defineActionTypes has passed it to defineType.
PyTypeObject CActionType = blankTypeObject("CAction", 0);

namespace {

using A = Methods<Action, "Action">;

// A new action goes to a new entrusted wrapper of the caller's own script type.
PyObject* wrapNewAction(PyObject* self, Action* action) {
    return Python::wrapRef(action, action, Py_TYPE(self), true);
}

// A call action's script stepping the action that runs it is refused: that step is under way.
PyObject* stepByHand(Action& action, PyObject* args, PyObject* kwargs) {
    float seconds = 0;
    if (!parseArgs(args, kwargs, "f", {"seconds"}, &seconds)) return nullptr;
    // The step can run script code that drops the last reference to the action, so it is held
    // until the step has returned.
    ScopedRetain alive(&action);
    if (!action.stepOnce(seconds)) {
        PyErr_SetString(PyExc_RuntimeError, "Step: the action is in its own step");
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* reverse(Action& action, PyObject* self) { return wrapNewAction(self, reverseAction(action)); }

PyObject* clone(Action& action, PyObject* self) { return wrapNewAction(self, cloneAction(action)); }

// Reverse and Clone need the wrapper itself for its type.
template <PyObject* (*F)(Action&, PyObject*), Text Label>
PyObject* withSelf(PyObject* self, PyObject*) {
    // The check must come before the dereference below. A dead wrapper answers None and raises
    // nothing.
    if (!Python::checkAlive(self, "Action", Label.value)) Py_RETURN_NONE;
    return F(*static_cast<Action*>(Python::liveRef(self)), self);
}

const PyMethodDef* buildActionSet() {
    return buildTable(
        {
            A::def<"SetTag", &Action::setTag, "setTag">({"tag", "Sets the tag StopAllActions(tag) finds"}),
            A::def<"GetTag", &Action::getTag, "getTag">({nullptr, "The tag"}),
            {"Reverse", &withSelf<&reverse, "reverse">, METH_NOARGS,
             "Reverse() -> engine object or None\n"
             "A new action doing this one backwards (of the same script type); None for one that cannot be "
             "reversed (the To actions, CActionCall, CActionCubic)"},
            {"Clone", &withSelf<&clone, "clone">, METH_NOARGS,
             "Clone() -> engine object or None\n"
             "A new copy of the action (of the same script type); None for one that cannot be copied (CActionCall, "
             "CActionCubic)"},
            A::def<"StartWithTarget", [](Action& a, Node* target) { a.startWithTarget(target); }>(
                {"target",
                 "Starts the action on the node by hand"}),
            A::raw<"Step", stepByHand>(
                {"seconds: float -> None",
                 "Advances the action by hand (a RuntimeError from inside its own step, as from its call action)"}),
            A::def<"IsDone", &Action::isDone>({nullptr, "Whether the action has finished"}),
        },
        {baseSet()});
}

}  // namespace

const PyMethodDef* actionBaseSet() {
    // A function-local static, so each caller gets the same pointer and it stays valid for the
    // life of the process.
    static const PyMethodDef* table = buildActionSet();
    return table;
}

FiniteTimeAction* actionArgument(PyObject* object) { return engineObject<FiniteTimeAction>(object); }

}  // namespace engine::bindings
