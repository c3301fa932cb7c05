#include "bindings/ActionBindings.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionSpeed.h"
#include "engine/2d/Node.h"

namespace engine::bindings {

PyTypeObject CActionType = blankTypeObject("CAction", 0);

namespace {

using A = Methods<Action, "Action">;

// A new action goes to a new entrusted wrapper of the caller's own script type.
PyObject* wrapNewAction(PyObject* self, Action* action) {
    return Python::wrapRef(action, action, Py_TYPE(self), true);
}

PyObject* reverse(Action& action, PyObject* self) { return wrapNewAction(self, reverseAction(action)); }

PyObject* clone(Action& action, PyObject* self) { return wrapNewAction(self, cloneAction(action)); }

// Reverse and Clone need the wrapper itself for its type.
template <PyObject* (*F)(Action&, PyObject*), Text Label>
PyObject* withSelf(PyObject* self, PyObject*) {
    if (!Python::checkAlive(self, "Action", Label.value)) Py_RETURN_NONE;
    return F(*static_cast<Action*>(Python::liveRef(self)), self);
}

const PyMethodDef* buildActionSet() {
    return buildTable(
        {
            A::def<"SetTag", &Action::setTag, "setTag">({"tag", "Sets the tag StopAllActions(tag) finds"}),
            A::def<"GetTag", &Action::getTag, "getTag">({nullptr, "The tag"}),
            {"Reverse", &withSelf<&reverse, "reverse">, METH_NOARGS,
             "Reverse() -> engine object\n"
             "A new action doing this one backwards (of the same script type)"},
            {"Clone", &withSelf<&clone, "clone">, METH_NOARGS,
             "Clone() -> engine object\n"
             "A new copy of the action (of the same script type)"},
            A::def<"StartWithTarget", [](Action& a, Node* target) { a.startWithTarget(target); }>(
                {"target",
                 "Starts the action on the node by hand"}),
            A::def<"Step", &Action::step>({"seconds", "Advances the action by hand"}),
            A::def<"IsDone", &Action::isDone>({nullptr, "Whether the action has finished"}),
        },
        {baseSet()});
}

}  // namespace

const PyMethodDef* actionBaseSet() {
    static const PyMethodDef* table = buildActionSet();
    return table;
}

FiniteTimeAction* actionArgument(PyObject* object) { return engineObject<FiniteTimeAction>(object); }

}  // namespace engine::bindings
