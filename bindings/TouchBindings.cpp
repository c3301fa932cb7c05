#include "bindings/TouchBindings.h"

#include <unordered_map>

#include "engine/base/Director.h"
#include "engine/window/InputDispatcher.h"
#include "script/Call.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

PyTypeObject CTouchType = blankTypeObject("CTouch", 0);
PyTypeObject CEventTouchType = blankTypeObject("CEventTouch", 0);

namespace {

using T = Methods<Touch, "Touch">;
using Python::PyRef;

Vec2 toVec2(dmath::Vec2 p) { return {p.x, p.y}; }
Vec2 toGL(dmath::Vec2 p) { return toVec2(Director::getInstance()->convertToGL(p)); }

int initTouch(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    // The wrapper keeps the touch's first reference.
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), new Touch(0), false);
    return 0;
}

PyObject* getMode(Touch& touch, PyObject*, PyObject*) { return Py_BuildValue("B", touch.getMode()); }

// ---- delivery ----

// Calls the node wrapper's method with (first, event wrapper); a missing method calls nothing.
// Answers the "B" result, false for a missing method, a result that is no number or an error.
bool callNode(Node& node, const char* method, PyObject* first, Event* event) {
    auto* wrapper = static_cast<PyObject*>(node.getPyObject());
    if (!wrapper || !first || !PyObject_HasAttrString(wrapper, method)) return false;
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
    if (!PyNumber_Check(result.get())) return false;
    const int truth = PyObject_IsTrue(result.get());
    PyErr_Clear();
    return truth == 1;
}

bool callNodeWithTouch(Node& node, const char* method, Touch* touch, Event* event) {
    PyRef touchWrapper = PyRef::steal(wrapTouch(touch));
    if (!touchWrapper) Debug::printPythonError();
    return callNode(node, method, touchWrapper.get(), event);
}

void callNodeWithTouches(Node& node, const char* method, const std::vector<Touch*>& touches, Event* event) {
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
            return;
        }
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), touchWrapper);
    }
    callNode(node, method, tuple.get(), event);
}

struct NodeTouch {
    WeakRef* node = nullptr;
    EventListener* listener = nullptr;
    bool enabled = false;
    int mode = 1;
    bool swallow = true;
};

std::unordered_map<Node*, NodeTouch>& nodeTouches() {
    static std::unordered_map<Node*, NodeTouch> table;
    return table;
}

void dropListener(NodeTouch& state) {
    if (!state.listener) return;
    EventDispatcher::getInstance()->removeEventListener(state.listener);
    state.listener->release();
    state.listener = nullptr;
}

// The node's entry; an entry left by a gone node at the same address starts afresh.
NodeTouch& touchOf(Node& node) {
    auto& table = nodeTouches();
    NodeTouch& state = table[&node];
    if (state.node && state.node->getTarget() != &node) {
        dropListener(state);
        state.node->release();
        state = NodeTouch{};
    }
    if (!state.node) {
        state.node = node.getWeakRef();
        state.node->retain();
    }
    return state;
}

EventListener* makeListener(Node& node, const NodeTouch& state) {
    Node* target = &node;
    if (state.mode == 1) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(state.swallow);
        listener->onTouchBegan = [target](Touch* t, Event* e) { return callNodeWithTouch(*target, "OnTouchBegan", t, e); };
        listener->onTouchMoved = [target](Touch* t, Event* e) { callNodeWithTouch(*target, "OnTouchMoved", t, e); };
        listener->onTouchEnded = [target](Touch* t, Event* e) { callNodeWithTouch(*target, "OnTouchEnded", t, e); };
        listener->onTouchCancelled = [target](Touch* t, Event* e) {
            callNodeWithTouch(*target, "OnTouchCancelled", t, e);
        };
        return listener;
    }
    EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
    auto deliver = [target](const char* method) {
        return [target, method](const std::vector<Touch*>& touches, Event* e) {
            callNodeWithTouches(*target, method, touches, e);
        };
    };
    listener->onTouchesBegan = deliver("OnTouchesBegan");
    listener->onTouchesMoved = deliver("OnTouchesMoved");
    listener->onTouchesEnded = deliver("OnTouchesEnded");
    listener->onTouchesCancelled = deliver("OnTouchesCancelled");
    return listener;
}

void rebuild(Node& node, NodeTouch& state) {
    dropListener(state);
    if (!state.enabled) return;
    state.listener = makeListener(node, state);
    state.listener->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(state.listener, &node);
}

}  // namespace

Touch* touchArgument(PyObject* object) {
    Ref* ref = Python::liveRef(object);
    return ref && PyObject_TypeCheck(object, &CTouchType) ? static_cast<Touch*>(ref) : nullptr;
}

PyObject* wrapTouch(Touch* touch) { return Python::wrapEngineObject(touch, &CTouchType, true); }
PyObject* wrapEvent(Event* event) { return Python::wrapEngineObject(event, &CEventTouchType, true); }

namespace {
// A switch that changes remakes the node's listener.
template <class V>
void setSwitch(Node& node, V NodeTouch::*field, V value) {
    NodeTouch& state = touchOf(node);
    if (state.*field == value) return;
    state.*field = value;
    rebuild(node, state);
}
}  // namespace

void setNodeTouchEnabled(Node& node, bool enabled) { setSwitch(node, &NodeTouch::enabled, enabled); }
bool isNodeTouchEnabled(Node& node) { return touchOf(node).enabled; }
void setNodeTouchMode(Node& node, int mode) { setSwitch(node, &NodeTouch::mode, mode); }
int getNodeTouchMode(Node& node) { return touchOf(node).mode; }
void setNodeSwallowsTouches(Node& node, bool swallow) { setSwitch(node, &NodeTouch::swallow, swallow); }
bool isNodeSwallowsTouches(Node& node) { return touchOf(node).swallow; }

void defineTouchTypes() {
    PyMethodDef* touch = buildTable(
        {
            T::def<"Index", [](Touch& t) { return t.getId(); }, "getID">(),
            T::def<"GetLocation", [](Touch& t) { return toGL(t.getLocationInView()); }, "getLocation">(),
            T::def<"GetLocationInView", [](Touch& t) { return toVec2(t.getLocationInView()); }, "getLocationInView">(),
            T::def<"GetPreviousLocation", [](Touch& t) { return toGL(t.getPreviousLocationInView()); }>(),
            T::def<"GetPreviousLocationInView", [](Touch& t) { return toVec2(t.getPreviousLocationInView()); }>(),
            T::def<"GetCurrentForce", [](Touch& t) { return t.getCurrentForce(); }>(),
            T::def<"GetMaxForce", [](Touch& t) { return t.getMaxForce(); }>(),
            T::raw<"GetMode", getMode>(),
        },
        {baseSet()});
    defineType(CTouchType, "CTouch", touch, initTouch, true);
    defineType(CEventTouchType, "CEventTouch", buildTable({}, {baseSet()}), emptyInit, true);
}

}  // namespace engine::bindings
