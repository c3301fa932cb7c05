/*
 * Carries touches from the engine to the Python methods of nodes, and shows touches and events as
 * Python objects. Once the handler is installed, the engine calls deliverNodeTouch, which picks
 * the method name from kind and phase, wraps the touch or the list of touches, and passes it with
 * the wrapped event to callNode. Python errors on this path are printed and end there, so the
 * engine only ever sees true or false. The types must be defined before touches are delivered, as
 * wrapping uses them.
 */
#include "bindings/TouchBindings.h"

#include "bindings/NodeBindings.h"
#include "engine/base/Director.h"
#include "engine/window/InputDispatcher.h"
#include "script/Call.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "windows/ChatWnd.h"

namespace engine::bindings {

PyTypeObject CTouchType = blankTypeObject("CTouch", 0);
PyTypeObject CEventTouchType = blankTypeObject("CEventTouch", 0);

namespace {

using T = Methods<Touch, "Touch">;
using E = Methods<Event, "Event">;
using Python::PyRef;

Vec2 toVec2(dmath::Vec2 p) { return {p.x, p.y}; }
// Current and previous points both go through here, so they are converted by the same rule,
// including the chat window's case, and a script can subtract one from the other.
Vec2 toGL(const Touch& t, dmath::Vec2 p) { return toVec2(touchLocationGL(p, t.isFromChatWindow() != 0)); }

int initTouch(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    // The wrapper keeps the touch's first reference.
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), new Touch(0), false);
    return 0;
}

// Declared raw, it is handed the call's arguments and ignores them, as getType does.
PyObject* getMode(Touch& touch, PyObject*, PyObject*) { return Py_BuildValue("B", touch.getMode()); }

int initEvent(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    // The new event's first reference becomes the wrapper's own.
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), new EventTouch(EventTouch::kBegan, {}), false);
    return 0;
}

// Takes whatever it is given.
PyObject* getType(Event& event, PyObject*, PyObject*) { return PyLong_FromLong(static_cast<long>(event.getType())); }

// The current target need not be a Node; the cast then gives null, which the script sees as None.
Out currentTarget(Event& event) { return found(dynamic_cast<Node*>(event.getCurrentTarget()), &CNodeType); }

// ---- delivery ----

// Calls the node wrapper's method with (first, event wrapper); a missing method calls nothing.
// Answers the "B" result, false for a missing method, a result that is no number or an error.
bool callNode(Node& node, const char* method, PyObject* first, Event* event) {
    auto* wrapper = static_cast<PyObject*>(node.getPyObject());
    // A null first argument is how callNodeWithTouch passes on a failed wrap, so it ends here
    // without a call.
    if (!wrapper || !first || !PyObject_HasAttrString(wrapper, method)) return false;
    // The callback may remove its own node, so the wrapper is held until the call is over.
    PyRef keep = PyRef::borrow(wrapper);
    PyRef eventWrapper = PyRef::steal(wrapEvent(event));
    if (!eventWrapper) {
        Debug::printPythonError();
        return false;
    }
    PyRef result = PyRef::steal(PyObject_CallMethod(wrapper, method, "(OO)", first, eventWrapper.get()));
    if (!result) {
        Debug::printPythonError();
        return false;
    }
    // The number check comes before the truth test, so None, a text or a filled list all count as
    // false, while True and 3 count as true and 0 as false.
    if (!PyNumber_Check(result.get())) return false;
    const int truth = PyObject_IsTrue(result.get());
    // The truth test of a script's own class can raise, giving -1; the error is dropped and the
    // answer is false.
    PyErr_Clear();
    return truth == 1;
}

bool callNodeWithTouch(Node& node, const char* method, Touch* touch, Event* event) {
    PyRef touchWrapper = PyRef::steal(wrapTouch(touch));
    if (!touchWrapper) Debug::printPythonError();
    return callNode(node, method, touchWrapper.get(), event);
}

void callNodeWithTouches(Node& node, const char* method, const std::vector<Touch*>& touches, Event* event) {
    // With no touches the node's method is not called at all, so a script never receives an empty
    // tuple.
    if (touches.empty()) return;
    PyRef tuple = PyRef::steal(PyTuple_New(static_cast<Py_ssize_t>(touches.size())));
    if (!tuple) {
        Debug::printPythonError();
        return;
    }
    for (std::size_t i = 0; i < touches.size(); ++i) {
        PyObject* touchWrapper = wrapTouch(touches[i]);
        if (!touchWrapper) {
            Debug::printPythonError();
            // Leaving early is fine with a part-filled tuple: its owner frees it with the wrappers
            // already stored, and the empty slots are skipped.
            return;
        }
        // The tuple takes over the wrapper's reference, so it is not released here.
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), touchWrapper);
    }
    callNode(node, method, tuple.get(), event);
}

// Both tables are indexed by the phase number, so their order is fixed: phase 0 is began, 1 moved,
// 2 ended and 3 cancelled. Kind 2 with phase 1 therefore calls OnTouchMoved.
const char* const kOneTouchMethods[] = {"OnTouchBegan", "OnTouchMoved", "OnTouchEnded", "OnTouchCancelled"};
const char* const kTouchListMethods[] = {"OnTouchesBegan", "OnTouchesMoved", "OnTouchesEnded", "OnTouchesCancelled"};
constexpr int kOneTouch = 2;

// The node's touch handed to its wrapper: kind 2 one touch, 3 the touch list.
bool deliverNodeTouch(int kind, int phase, Node* node, const void* touches, Event* event) {
    // The phase is checked before it indexes the name tables. The kind alone tells what the
    // untyped pointer is: a Touch for kind 2, a vector of touches for the others, so a caller that
    // mixes them up would have memory read as the wrong type.
    if (!node || !touches || phase < 0 || phase > 3) return false;
    if (kind == kOneTouch)
        return callNodeWithTouch(*node, kOneTouchMethods[phase], static_cast<Touch*>(const_cast<void*>(touches)), event);
    // What the list methods answer is ignored; false goes back whatever the script returns. Only
    // the one-touch methods can answer true.
    callNodeWithTouches(*node, kTouchListMethods[phase], *static_cast<const std::vector<Touch*>*>(touches), event);
    return false;
}

}  // namespace

Touch* touchArgument(PyObject* object) {
    Ref* ref = Python::liveRef(object);
    // Wrappers of other engine types can have a live object too, so the type check is what makes
    // the cast to Touch valid. Subclasses of CTouch pass it; anything else gives null.
    return ref && PyObject_TypeCheck(object, &CTouchType) ? static_cast<Touch*>(ref) : nullptr;
}

PyObject* wrapTouch(Touch* touch) { return Python::wrapEngineObject(touch, &CTouchType, true); }
PyObject* wrapEvent(Event* event) { return Python::wrapEngineObject(event, &CEventTouchType, true); }

// Touches reach node wrappers through this handler, so scripts get no OnTouch calls from
// deliverNodeTouch until it has been set.
void installNodeTouchDelivery() { setNodeTouchScriptHandler(deliverNodeTouch); }

void defineTouchTypes() {
    PyMethodDef* touch = buildTable(
        {
            T::def<"Index", [](Touch& t) { return t.getId(); }, "getID">(
                {nullptr,
                 "The touch's index (0 for the mouse)"}),
            T::def<"GetLocation", [](Touch& t) { return toGL(t, t.getLocationInView()); }, "getLocation">(
                {nullptr,
                 "The point in GL coordinates (y up)"}),
            T::def<"GetLocationInView", [](Touch& t) { return toVec2(t.getLocationInView()); }, "getLocationInView">(
                {nullptr,
                 "The point in window coordinates (y down)"}),
            T::def<"GetPreviousLocation", [](Touch& t) { return toGL(t, t.getPreviousLocationInView()); }>(
                {nullptr,
                 "The previous point in GL coordinates"}),
            T::def<"GetPreviousLocationInView", [](Touch& t) { return toVec2(t.getPreviousLocationInView()); }>(
                {nullptr,
                 "The previous point in window coordinates"}),
            T::def<"GetCurrentForce", [](Touch& t) { return t.getCurrentForce(); }>(
                {nullptr,
                 "The pressure, where the device has one"}),
            T::def<"GetMaxForce", [](Touch& t) { return t.getMaxForce(); }>(
                {nullptr,
                 "The largest pressure the device reports"}),
            T::raw<"GetMode", getMode>(
                {"-> int",
                 "How the touch came: 0 the left mouse button (or a plain touch), 1 the right button, 2 the middle "
                 "one, 3 made up by CGLView.SendSimulateTouchEvent"}),
        },
        {baseSet()});
    defineType(CTouchType, "CTouch", touch, initTouch, true, true,
               "CTouch()\nA touch point as a node's touch callbacks receive it (GetLocation: GL points, y up); "
               "one a script makes is touch 0 at (0, 0)");
    // The methods are written against Event, the base class, although a script's own object is an
    // EventTouch; they use nothing that only a touch event has.
    PyMethodDef* event = buildTable(
        {
            E::raw<"GetType", getType, "getType">({"-> int", "The event's type"}),
            E::def<"StopPropagation", &Event::stopPropagation, "stopPropagation">(
                {nullptr,
                 "Keeps the event from the listeners after this one"}),
            E::def<"IsStopped", &Event::isStopped, "isStopped">({nullptr, "Whether the event was stopped"}),
            E::def<"GetCurrentTarget", currentTarget, "getCurrentTarget">(
                {nullptr,
                 "The node whose listener receives the event, or None"}),
        },
        {baseSet()});
    defineType(CEventTouchType, "CEventTouch", event, initEvent, true, true,
               "CEventTouch()\nThe event a node's touch callbacks receive after the touch; one a script makes "
               "is a touch-began event with no touches");
}

}  // namespace engine::bindings
