/*
 * Builds the C_publicEx module, with which scripts assemble tweens from a driving action and the
 * handlers it feeds. Python constructors parse their arguments, create the engine object and link
 * it to the wrapper; connect then attaches a handler to an action, which drives it from there. A
 * single table of rows supplies name, constructor and type object for the actions and handlers,
 * and the module's init function walks it after the types have been defined. Bad constructor
 * arguments are reported and leave a wrapper without an engine object.
 */
#include "bindings/PublicExModule.h"

#include <optional>
#include <vector>

#include "bindings/ActionBindings.h"
#include "bindings/Bindings.h"
#include "bindings/RectsPakBindings.h"
#include "bindings/UpdateActions.h"
#include "engine/2d/Node.h"
#include "script/ObjectModule.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

// The items of a sequence as floats; none when it is no sequence, an item is no number, or
// it is shorter than the length asked for.
std::optional<std::vector<float>> floats(PyObject* object, Py_ssize_t atLeast = 0) {
    // A str is a sequence too, so it is excluded by name: "123" would otherwise pass this test and
    // fail later on its first character. These refusals set no Python error, which is why refuse
    // supplies one.
    if (!object || !PySequence_Check(object) || PyUnicode_Check(object)) return std::nullopt;
    const Py_ssize_t length = PySequence_Size(object);
    // PySequence_Size gives -1 on failure, which is below the default minimum of 0, so this test
    // catches that case as well. An empty sequence passes when no minimum is asked for.
    if (length < atLeast) return std::nullopt;
    std::vector<float> values;
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyObject* item = PySequence_GetItem(object, i);
        // PyFloat_AsDouble also returns -1 for a failure, and -1 is a valid item, so the value
        // cannot tell the two apart; PyErr_Occurred below does. The reference from
        // PySequence_GetItem is dropped before that test, so the early return leaks nothing.
        const double value = item ? PyFloat_AsDouble(item) : -1;
        Py_XDECREF(item);
        if (PyErr_Occurred()) return std::nullopt;
        values.push_back(static_cast<float>(value));
    }
    return values;
}

// Reports a bad argument list (the type's label) and leaves the wrapper empty.
int refuse(const char* label) {
    // An error already pending, such as the one from PyArg_ParseTuple, says more than the label
    // and is kept. The label serves cases that raised nothing, such as a colour with two items.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, label);
    reportParseFailure(label);
    // Zero is the success code of a Python init function, so the constructor call itself is not
    // marked as failed.
    return 0;
}

// Scripts pass the duration last, while CubicAction takes it first. The checks come before the
// allocation, so a refusal has nothing to free.
int initCubic(PyObject* self, PyObject* args, PyObject*) {
    // Python allows __init__ to be called again on an existing object, so the init functions here
    // begin with this check. It does not stop them.
    Python::warnIfInitialised(self);
    PyObject *knots, *a, *b, *c, *d;
    float duration = 0;
    if (!PyArg_ParseTuple(args, "OOOOOf", &knots, &a, &b, &c, &d, &duration)) return refuse("PY_Cubic_Init");
    auto x = floats(knots);
    if (!x) return refuse("PY_Cubic_Init");
    const auto n = static_cast<Py_ssize_t>(x->size());
    // Every coefficient list must cover the knots: shorter ones would be read past their end.
    auto ca = floats(a, n), cb = floats(b, n), cc = floats(c, n), cd = floats(d, n);
    if (!ca || !cb || !cc || !cd) return refuse("PY_Cubic_Init");
    // Longer lists are accepted and cut to the knot count: with 3 knots, a list of 5 coefficients
    // keeps its first 3. After this the five vectors have equal length.
    for (auto* list : {&*ca, &*cb, &*cc, &*cd}) list->resize(x->size());
    auto* action = new CubicAction(duration, std::move(*x), std::move(*ca), std::move(*cb), std::move(*cc), std::move(*cd));
    action->autorelease();
    return linkCreated(self, action);
}

// Takes no notice of its arguments, so there is no refusal path here.
int initCall(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    auto* action = new CallAction();
    action->autorelease();
    return linkCreated(self, action);
}

// Shared ending of the handler constructors: the creating reference goes to the autorelease pool,
// and the result of linkCreated becomes the result of the init function.
template <class Handler>
int linkHandler(PyObject* self, Handler* handler) {
    handler->autorelease();
    return linkCreated(self, handler);
}

// A table row needs a plain function pointer, which can carry no data. The setter and the error
// label are therefore template arguments, and each pair gives a constructor of its own.
template <void (*Apply)(Node*, float), Text Label>
int initLerp(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    float from = 0, to = 0;
    if (!PyArg_ParseTuple(args, "ff", &from, &to)) return refuse(Label.value);
    return linkHandler(self, new LerpHandler<Apply>(from, to));
}

int initColor(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    PyObject *from, *to;
    if (!PyArg_ParseTuple(args, "OO", &from, &to)) return refuse("PY_CColor_Init");
    // Three is a minimum, not an exact length: (255, 0, 0, 128) is accepted and its fourth item
    // ignored.
    auto f = floats(from, 3), t = floats(to, 3);
    if (!f || !t) return refuse("PY_CColor_Init");
    return linkHandler(self, new ColorHandler({(*f)[0], (*f)[1], (*f)[2]}, {(*t)[0], (*t)[1], (*t)[2]}));
}

// Works like initColor with two numbers per point, so the indexing below stays within the checked
// length.
int initXY(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    PyObject *from, *to;
    if (!PyArg_ParseTuple(args, "OO", &from, &to)) return refuse("PY_CSetXY_Init");
    auto f = floats(from, 2), t = floats(to, 2);
    if (!f || !t) return refuse("PY_CSetXY_Init");
    return linkHandler(self, new PositionHandler({(*f)[0], (*f)[1]}, {(*t)[0], (*t)[1]}));
}

// The second number is a change, not an end value, unlike in initLerp: (90, 45) turns from 90 to
// 135 degrees.
int initRotate(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    float start = 0, delta = 0;
    if (!PyArg_ParseTuple(args, "ff", &start, &delta)) return refuse("PY_CRotate_Init");
    return linkHandler(self, new RotateHandler(start, delta));
}

int initVisible(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    PyObject* flag = nullptr;
    if (!PyArg_ParseTuple(args, "O", &flag)) return refuse("PY_CVisible_Init");
    // Python truth is used, so 0, None and empty containers hide the node and a non-empty string
    // shows it. A negative result means the object's own truth test raised an error.
    const int truth = PyObject_IsTrue(flag);
    if (truth < 0) return refuse("PY_CVisible_Init");
    return linkHandler(self, new VisibleHandler(truth != 0));
}

int initCallFunc(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    PyObject* callable = nullptr;
    if (!PyArg_ParseTuple(args, "O", &callable)) return refuse("PY_CUpdateCallFunc_Init");
    // An object that cannot be called is passed over without a report or an exception, and the
    // wrapper stays empty.
    if (!PyCallable_Check(callable)) return 0;
    return linkHandler(self, new CallFuncHandler(callable));
}

// The value is cut to a whole number and its low 8 bits are kept, so it wraps and does not clamp:
// 300.7 gives 44 and -1 gives 255. The step through a 64-bit integer matters because converting an
// out-of-range float directly to 8 bits is undefined.
void setOpacity(Node* n, float v) { n->setOpacity(static_cast<std::uint8_t>(static_cast<std::int64_t>(v) & 0xFF)); }
void setScaleX(Node* n, float v) { n->setScaleX(v); }
void setScaleY(Node* n, float v) { n->setScaleY(v); }
// The other coordinate is read back at each call, so an x handler and a y handler can move the
// same node together without undoing one another.
void setX(Node* n, float v) { n->setPosition(v, n->getPosition().y); }
void setY(Node* n, float v) { n->setPosition(n->getPosition().x, v); }
void setSkewX(Node* n, float v) { n->setSkewX(v); }
void setSkewY(Node* n, float v) { n->setSkewY(v); }
// The fraction is dropped towards zero: both 2.9 and 2.1 give order 2, and -0.5 gives 0.
void setZOrder(Node* n, float v) { n->setLocalZOrder(static_cast<int>(v)); }

// connect: a handler of this module joins the action's handlers.
template <bool ReportParse>
PyObject* connect(Action& action, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) {
        if (ReportParse) {
            reportParseFailure("Call_connect");
        } else {
            PyErr_Print();
        }
        Py_RETURN_NONE;
    }
    auto* handler = engineObject<ActionUpdateProtocol>(object);
    // The method table is written for Action, so whether this action can have handlers is found
    // out at run time. Both pointers are tested together before either is used.
    auto* signal = dynamic_cast<SignalAction*>(&action);
    if (!handler || !signal) {
        PyErr_SetString(PyExc_TypeError, "connect: the argument is not an update handler");
        return nullptr;
    }
    signal->connect(handler);
    Py_RETURN_NONE;
}

// The module attribute and the type's own name differ: a script writes CUpdateX, and the type is
// called CCSetX. The type object is stored inside the row and Python keeps its address, so rows
// must stay where they are once the types are ready.
struct TypeRow {
    const char* attribute;
    const char* typeName;
    initproc init;
    const char* creation;  // for the script reference
    PyTypeObject type;
};

// The first two positions are fixed: defineTypes gives connect to rows 0 and 1 by index. A new
// handler belongs after them, otherwise it would take an action's method table.
TypeRow g_rows[] = {
    {"CActionCubic", "CCubic", initCubic,
     "CActionCubic(knots: list[float], a: list[float], b: list[float], c: list[float], d: list[float], duration: "
     "float)\nAn action whose value over its progress is a piecewise cubic; it drives the handlers connected to it",
     {}},
    {"CActionCall", "CCall", initCall,
     "CActionCall()\nAn action that hands every connected handler its end value once, at its first step",
     {}},
    {"CUpdateColor", "CCColor", initColor,
     "CUpdateColor(start: (float, float, float), end: (float, float, float))\nA handler that sets the target node's "
     "colour from start to end as the action runs",
     {}},
    {"CUpdateOpacity", "CCOpacity", initLerp<setOpacity, "PY_COpacity_Init">,
     "CUpdateOpacity(start: float, end: float)\nA handler that sets the target node's opacity (0 to 255) from start "
     "to end",
     {}},
    {"CUpdateRotate", "CCRotate", initRotate,
     "CUpdateRotate(start: float, delta: float)\nA handler that turns the target node from start by delta degrees",
     {}},
    {"CUpdateScaleX", "CCScaleX", initLerp<setScaleX, "PY_CScaleX_Init">,
     "CUpdateScaleX(start: float, end: float)\nA handler that sets the target node's x scale from start to end",
     {}},
    {"CUpdateScaleY", "CCScaleY", initLerp<setScaleY, "PY_CScaleY_Init">,
     "CUpdateScaleY(start: float, end: float)\nA handler that sets the target node's y scale from start to end",
     {}},
    {"CUpdateX", "CCSetX", initLerp<setX, "PY_CSetX_Init">,
     "CUpdateX(start: float, end: float)\nA handler that moves the target node's x from start to end",
     {}},
    {"CUpdateXY", "CCSetXY", initXY,
     "CUpdateXY(start: (float, float), end: (float, float))\nA handler that moves the target node from start to end",
     {}},
    {"CUpdateY", "CCSetY", initLerp<setY, "PY_CSetY_Init">,
     "CUpdateY(start: float, end: float)\nA handler that moves the target node's y from start to end",
     {}},
    {"CUpdateSkewX", "CCSkewX", initLerp<setSkewX, "PY_CSkewX_Init">,
     "CUpdateSkewX(start: float, end: float)\nA handler that sets the target node's x skew from start to end",
     {}},
    {"CUpdateSkewY", "CCSkewY", initLerp<setSkewY, "PY_CSkewY_Init">,
     "CUpdateSkewY(start: float, end: float)\nA handler that sets the target node's y skew from start to end",
     {}},
    {"CUpdateVisible", "CCVisible", initVisible,
     "CUpdateVisible(visible: bool)\nA handler that shows or hides the target node",
     {}},
    {"CUpdateCallFunc", "CCUpdateCallFunc", initCallFunc,
     "CUpdateCallFunc(callable: object)\nA handler that calls callable(target, value) at each step",
     {}},
    {"CUpdateZOrder", "CCSetZOrder", initLerp<setZOrder, "PY_CSetZOrder_Init">,
     "CUpdateZOrder(start: float, end: float)\nA handler that sets the target node's local z order from start to end",
     {}},
};

using A = Methods<Action, "Action">;

void defineTypes() {
    // Guards against a second run, which would blank type objects that Python may already be
    // using.
    static bool done = false;
    if (done) return;
    done = true;
    const Doc connectDoc{"handler: object -> None", "Adds a CUpdate handler: each step of the action drives it"};
    PyMethodDef* cubic = buildTable({A::raw<"connect", connect<false>>(connectDoc)}, {actionBaseSet()});
    PyMethodDef* call = buildTable({A::raw<"connect", connect<true>>(connectDoc)}, {actionBaseSet()});
    // One empty table is shared by the handlers: they have no methods of their own here and are
    // used by being passed to connect.
    PyMethodDef* none = buildTable({});
    for (std::size_t i = 0; i < std::size(g_rows); ++i) {
        PyMethodDef* methods = i == 0 ? cubic : i == 1 ? call : none;
        // The blank type must be in place before defineType completes it, since this assignment
        // overwrites the whole object.
        g_rows[i].type = blankTypeObject(g_rows[i].typeName, 0);
        defineType(g_rows[i].type, g_rows[i].typeName, methods, g_rows[i].init, true, false, g_rows[i].creation);
    }
}

// The size of -1 says that the module keeps its state in globals, as g_rows does. It has no module
// functions; its contents are the types added below.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_publicEx", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

// The type objects have to be defined before the loop below readies them, and the module must
// exist before they can be added. If creating it fails, the error is printed and null is returned.
PyObject* PyInit_C_publicEx() {
    using namespace engine::bindings;
    registerBindingTypes();
    defineTypes();
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    for (TypeRow& row : g_rows) {
        PyTypeObject* type = &row.type;
        // A type that cannot be readied or added is left out and the rest still load. The error
        // has to be cleared, because Python rejects a module returned with an exception pending.
        // PyModule_AddObjectRef takes its own reference, so there is none to give back on failure.
        if (PyType_Ready(type) < 0 || PyModule_AddObjectRef(module, row.attribute, reinterpret_cast<PyObject*>(type)) < 0) {
            PyErr_Clear();
        }
    }
    // The packer joins last.
    defineRectsPakType();
    // The packer's type lives outside g_rows, so it gets the same treatment by hand; a failure
    // here costs the module this one attribute.
    if (PyType_Ready(&CRectsPakType) < 0 ||
        PyModule_AddObjectRef(module, "CRectsPak", reinterpret_cast<PyObject*>(&CRectsPakType)) < 0) {
        PyErr_Clear();
    }
    return module;
}
