/*
 * Exposes engine actions to Python as CAction wrappers. Each method first turns its wrapper into
 * an Action through liveAction and answers None if that fails; only then does it parse arguments,
 * so a dead wrapper gives None even when the arguments are wrong. Reverse and Clone pass their new
 * action through wrapLike. The method table is assembled from this type's own entries and the base
 * ones when actionType first readies the type.
 */
#include "script/ActionBinding.h"

#include <cstring>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Node.h"
#include "script/RefObject.h"

namespace engine::Python {
namespace {

// The action behind a live wrapper; the dead-wrapper warning and null otherwise.
Action* liveAction(PyObject* self, const char* methodWord) {
    if (!checkAlive(self, "Action", methodWord)) return nullptr;
    // Also null when the wrapped object is not an Action, a case for which no warning is given
    // here.
    return dynamic_cast<Action*>(reinterpret_cast<PyRefObject*>(self)->ref);
}

// A copy or reverse comes back in a wrapper of the caller's own type, owned by the engine.
PyObject* wrapLike(PyObject* self, Action* action) {
    if (!action) Py_RETURN_NONE;
    PyObject* wrapper = PyRefObject_alloc(Py_TYPE(self), true);
    if (!wrapper) return nullptr;
    linkWrapper(reinterpret_cast<PyRefObject*>(wrapper), action);
    return wrapper;
}

PyObject* actionSetTag(PyObject* self, PyObject* args) {
    Action* action = liveAction(self, "setTag");
    if (!action) Py_RETURN_NONE;
    int tag;
    if (!PyArg_ParseTuple(args, "i", &tag)) return nullptr;
    action->setTag(tag);
    Py_RETURN_NONE;
}

PyObject* actionGetTag(PyObject* self, PyObject*) {
    Action* action = liveAction(self, "getTag");
    if (!action) Py_RETURN_NONE;
    return PyLong_FromLong(action->getTag());
}

PyObject* actionReverse(PyObject* self, PyObject*) {
    Action* action = liveAction(self, "reverse");
    if (!action) Py_RETURN_NONE;
    // Only finite actions can be reversed; for others the null passed on becomes None in wrapLike,
    // not an exception.
    auto* finite = dynamic_cast<FiniteTimeAction*>(action);
    return wrapLike(self, finite ? finite->reverse() : nullptr);
}

PyObject* actionClone(PyObject* self, PyObject*) {
    Action* action = liveAction(self, "clone");
    if (!action) Py_RETURN_NONE;
    auto* clonable = dynamic_cast<ClonableAction*>(action);
    return wrapLike(self, clonable ? clonable->clone() : nullptr);
}

PyObject* actionStartWithTarget(PyObject* self, PyObject* args) {
    Action* action = liveAction(self, "StartWithTarget");
    if (!action) Py_RETURN_NONE;
    PyObject* target;
    if (!PyArg_ParseTuple(args, "O", &target)) return nullptr;
    // dynamic_cast lets null through, so a null from liveRef and an object that is no Node end in
    // the same TypeError.
    auto* node = dynamic_cast<Node*>(liveRef(target));
    if (!node) {
        PyErr_SetString(PyExc_TypeError, "StartWithTarget: the target must be a live node wrapper");
        return nullptr;
    }
    action->startWithTarget(node);
    Py_RETURN_NONE;
}

PyObject* actionStep(PyObject* self, PyObject* args) {
    Action* action = liveAction(self, "Step");
    if (!action) Py_RETURN_NONE;
    float dt;
    if (!PyArg_ParseTuple(args, "f", &dt)) return nullptr;
    action->step(dt);
    Py_RETURN_NONE;
}

PyObject* actionIsDone(PyObject* self, PyObject*) {
    Action* action = liveAction(self, "IsDone");
    if (!action) Py_RETURN_NONE;
    // Scripts receive the integer 1 or 0, not a Python bool.
    return PyLong_FromLong(action->isDone() ? 1 : 0);
}

const PyMethodDef kActionMethods[] = {
    {"SetTag", actionSetTag, METH_VARARGS, ""},
    {"GetTag", actionGetTag, METH_NOARGS, ""},
    {"Reverse", actionReverse, METH_NOARGS, ""},
    {"Clone", actionClone, METH_NOARGS, ""},
    {"StartWithTarget", actionStartWithTarget, METH_VARARGS, ""},
    {"Step", actionStep, METH_VARARGS, ""},
    {"IsDone", actionIsDone, METH_NOARGS, ""},
};
constexpr int kOwnCount = sizeof kActionMethods / sizeof kActionMethods[0];
// Seven entries here plus five base methods and the terminator make 13. Adding a method without
// raising the constant stops the build, before tables sized by it could be overrun.
static_assert(kOwnCount + 6 == kActionMethodDefCount);

// Static because the method descriptors Python makes for a type keep pointing at these entries.
PyMethodDef g_actionTable[kActionMethodDefCount];
PyTypeObject g_actionType = blankTypeObject("CAction", sizeof(PyRefObject));

}  // namespace

int copyActionMethodDefs(PyMethodDef* table) {
    std::memcpy(table, kActionMethods, sizeof kActionMethods);
    // The base part goes directly behind the own entries and brings the terminator, so table needs
    // room for kActionMethodDefCount entries.
    return kOwnCount + copyBaseMethodDefs(table + kOwnCount);
}

PyTypeObject* actionType() {
    // PyType_Ready sets this flag, so later calls skip the setup. If it fails, null is returned
    // with the Python error still set.
    if (!(g_actionType.tp_flags & Py_TPFLAGS_READY)) {
        copyActionMethodDefs(g_actionTable);
        initWrapperType(g_actionType, "CAction", g_actionTable, nullptr, true);
        if (PyType_Ready(&g_actionType) < 0) return nullptr;
    }
    return &g_actionType;
}

}  // namespace engine::Python
