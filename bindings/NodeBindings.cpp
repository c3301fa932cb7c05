/*
 * Gives Python the engine's Node methods and the CNode type that carries them. Python calls reach
 * the engine by two routes: N::raw functions receive the argument tuple and keywords and parse
 * them here, while N::def entries name a typed engine method or lambda. A raw function answers
 * nullptr when a Python exception is pending and None when it has nothing to report. nodeSet()
 * builds the method table once and shares it; defineNodeType hands it to CNode, and other node
 * types append it to their own methods. SetParent and AddChild meet in addChildByRule, so both
 * follow one rule for z and tag.
 */
#include "bindings/NodeBindings.h"

#include <cmath>

#include "bindings/ActionBindings.h"
#include "bindings/ComponentBindings.h"
#include "bindings/ShaderStateBindings.h"
#include "bindings/TimerBindings.h"
#include "bindings/TimerScriptHandler.h"
#include "engine/2d/Action.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Component.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/ShaderState.h"
#include "script/RefObject.h"
#include "engine/window/Touch.h"
#include "engine/base/Scheduler.h"
#include "windows/ChatWnd.h"

namespace engine::bindings {

// Has external linkage because other binding files use it through the header. In this file it is
// also the type named for node results such as children and parents, so defineNodeType must have
// filled it before those methods run.
PyTypeObject CNodeType = blankTypeObject("CNode", 0);

namespace {

// As an int this is -2147483648, the lowest value, so 0 and ordinary negative z values stay
// usable. A script that passes exactly this number is treated as having given no z.
constexpr int kZNotGiven = static_cast<int>(0x80000000u);
using N = Methods<Node, "Node">;

// A new shader state each call, filled by the node (a sprite fills it from its twin on the
// render thread); the wrapper's reference keeps it alive.
PyObject* getShaderState(Node& node) {
    // The new state carries a creating reference. It is filled first, then autorelease gives that
    // reference up later rather than at once, so the object is still alive while wrapRef takes the
    // wrapper's own.
    auto* state = new ShaderState();
    node.getShaderState(state);
    state->autorelease();
    return Python::wrapRef(state, state, &CShaderStateType, true);
}

// The mirror of addChild: here the node the method is called on becomes the child, and the
// argument is the parent.
PyObject* setParent(Node& node, PyObject* args, PyObject* kwargs) {
    PyObject* parent = nullptr;
    int z = kZNotGiven;
    unsigned tag = 0xFFFFFFFFu;
    // An empty keyword name makes the argument positional only, so parent cannot be passed by
    // name, while z and tag can. The text after the bar is optional and leaves its variables
    // untouched when absent.
    if (!parseArgs(args, kwargs, "O|iI", {"", "z", "tag"}, &parent, &z, &tag)) return nullptr;
    Node* parentNode = requiredNode(parent, "SetParent");
    // requiredNode has already set the TypeError, so nullptr alone passes it on to Python.
    if (!parentNode) return nullptr;
    addChildByRule(parentNode, &node, z, static_cast<int>(tag));
    Py_RETURN_NONE;
}

PyObject* addChild(Node& node, PyObject* args, PyObject* kwargs) {
    PyObject* child = nullptr;
    int z = kZNotGiven;
    unsigned tag = 0xFFFFFFFFu;
    if (!parseArgs(args, kwargs, "O|iI", {"", "z", "tag"}, &child, &z, &tag)) return nullptr;
    // The name is only used in the error text, so a bad argument reads as "AddChild: the argument
    // is not a live node".
    Node* childNode = requiredNode(child, "AddChild");
    if (!childNode) return nullptr;
    addChildByRule(&node, childNode, z, static_cast<int>(tag));
    Py_RETURN_NONE;
}

PyObject* stopAllActions(Node& node, PyObject* args, PyObject* kwargs) {
    int tag = -1;
    if (!parseArgs(args, kwargs, "|i", {"tag"}, &tag)) return nullptr;
    // Any negative tag means every action, not only the default -1. Zero is a real tag:
    // StopAllActions(0) stops just the actions tagged 0.
    if (tag < 0) {
        node.stopAllActions();
    } else {
        node.stopAllActionsByTag(tag);
    }
    Py_RETURN_NONE;
}

// Unlike StopAction, which goes through Opt, a missing or dead action is an error here, because
// the script expects the started action back.
PyObject* runAction(Node& node, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
    auto* action = engineObject<Action>(object);
    if (!action) {
        PyErr_SetString(PyExc_TypeError, "RunAction: the argument is not a live action");
        return nullptr;
    }
    // The answer is wrapped from what the node returns, not from the argument object. CActionType
    // is the type named for the result.
    return toPython(found(node.runAction(action), &CActionType));
}

}  // namespace

PyObject* childrenTuple(const std::vector<Node*>& children, const Node* leaveOut) {
    // The wanted nodes are gathered first because a tuple's size is fixed when it is made. With
    // children A, null and B and leaveOut A, listed holds only B and the tuple has one slot. The
    // copy also keeps the loop below independent of the engine's own child list.
    std::vector<Node*> listed;
    for (Node* child : children) {
        if (child && child != leaveOut) listed.push_back(child);
    }
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(listed.size()));
    if (!tuple) return nullptr;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        PyObject* wrapper = toPython(found(listed[i], &CNodeType));
        if (!wrapper) {
            // Releasing the tuple also releases the wrappers already placed in it. Slots not yet
            // filled are null, which the tuple's destructor accepts.
            Py_DECREF(tuple);
            return nullptr;
        }
        // SET_ITEM takes over the wrapper's reference, so it must not be released here. The macro
        // does no checks and suits only a new tuple that nobody else has seen.
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), wrapper);
    }
    return tuple;
}

namespace {

PyObject* getChildren(Node& node) {
    // Sorting comes first because childrenTuple keeps the stored order; without it, a child added
    // or reordered since the last sort could appear out of drawing order.
    node.sortAllChildren();
    return childrenTuple(node.getChildren(), nullptr);
}

Out getParent(Node& node) {
    Node* parent = node.getParent();
    // A parent waiting to be deleted counts as no parent. The getter then changes the tree: it
    // detaches the node and answers None. Passing false for cleanup keeps the node's actions and
    // timers, so the node can be added elsewhere and go on.
    if (parent && parent->isPendingDelete()) {
        parent->removeChild(&node, false);
        parent = nullptr;
    }
    return found(parent, &CNodeType);
}

// Zero stands for not given in both optional scales. SetScale(2) gives x, y and z 2; SetScale(2,
// 3) gives x 2 and y 3 and leaves z as it was; SetScale(2, scaleZ=4) gives x and y 2 and z 4. A
// vertical scale of 0 next to another horizontal one therefore needs SetScaleY.
PyObject* setScale(Node& node, PyObject* args, PyObject* kwargs) {
    float scale = 0, scaleY = 0, scaleZ = 0;
    if (!parseArgs(args, kwargs, "f|ff", {"", "scaleY", "scaleZ"}, &scale, &scaleY, &scaleZ)) return nullptr;
    if (scaleY != 0) {
        node.setScaleX(scale);
        node.setScaleY(scaleY);
    } else {
        node.setScale(scale);
    }
    // Depth follows the even scale only when scaleY was left out. With separate x and y scales
    // there is no single value to copy, so z stays unchanged unless it is given.
    if (scaleZ != 0) {
        node.setScaleZ(scaleZ);
    } else if (scaleY == 0) {
        node.setScaleZ(scale);
    }
    Py_RETURN_NONE;
}

PyObject* getScale(Node& node, PyObject* args, PyObject* kwargs) {
    // All three scales are read here and scaleResult decides from withZ how many to answer, so
    // other node types can supply scales of their own and keep the same script signature.
    return scaleResult({node.getScaleX(), node.getScaleY(), node.getScaleZ()}, args, kwargs);
}

void setRotationAxisAngle(Node& node, float x, float y, float z, float degrees) {
    // The axis is brought to length 1 because the quaternion built below is a pure rotation only
    // for a unit axis. A script may thus pass (0, 0, 2) and get the same turn as with (0, 0, 1).
    const Vec3 axis = Vec3{x, y, z}.normalized();
    // A rotation quaternion uses half the angle: the axis times its sine, then its cosine. For 90
    // degrees about (0, 0, 1), half is 45 degrees or about 0.785 radians, which gives (0, 0,
    // 0.707, 0.707).
    const double half = degrees * 3.141592653589793 / 180 / 2;
    const auto s = static_cast<float>(std::sin(half));
    node.setRotationQuat({axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half))});
}

PyObject* setPos(Node& node, PyObject* args, PyObject* kwargs) {
    // z starts at 0 and is written on every call, so SetPos(x, y) also resets a depth set earlier
    // with SetGLZ. To keep a depth, pass it again or set it afterwards.
    float x = 0, y = 0, z = 0;
    if (!parseArgs(args, kwargs, "ff|f", {"", "", "z"}, &x, &y, &z)) return nullptr;
    node.setPosition(x, y);
    node.setPositionZ(z);
    Py_RETURN_NONE;
}

// The enabled switch and the parent-cascade switch of colour (or opacity).
template <Text Label, void (Node::*Enable)(bool), void (Node::*DisableParent)(bool)>
PyObject* setCascade(Node& node, PyObject* args, PyObject* kwargs) {
    // The B format writes one unsigned char, so these must not become bool or int. True and False
    // arrive as 1 and 0. Both switches are written on each successful call: leaving out
    // disableParentCascade sets it back to false.
    unsigned char enabled = 0, disableParent = 0;
    if (!parseArgs(args, kwargs, "B|B", {"", "disableParentCascade"}, &enabled, &disableParent)) {
        // PyErr_Format on the next line replaces the pending parse error with one that names the
        // method, so whatever needs the original error must run before it.
        reportParseFailure(Label.value);
        PyErr_Format(PyExc_TypeError, "%s: bad arguments", Label.value);
        return nullptr;
    }
    (node.*Enable)(enabled != 0);
    (node.*DisableParent)(disableParent != 0);
    Py_RETURN_NONE;
}

// Turns a Python callable into a repeating timer on the node's scheduler, keyed by an object and a
// method name rather than by the callable itself. Bad argument types raise, but an object that
// cannot be called is only logged and a missing scheduler is passed over; both answer None, so
// callers should check the result before using it as a timer.
PyObject* createPyCommand(Node& node, PyObject* args, PyObject*) {
    PyObject* callable = nullptr;
    float interval = 0;
    if (!PyArg_ParseTuple(args, "Of", &callable, &interval)) return nullptr;
    if (!PyCallable_Check(callable)) {
        log("Can't call CreatePyCommand!!");
        Py_RETURN_NONE;
    }
    Scheduler* scheduler = node.getScheduler();
    if (!scheduler) Py_RETURN_NONE;
    // Comes before scheduling because the cast at the end expects the scheduler to hand back a
    // TimerScriptHandler. It runs on every call, whichever scheduler the node has.
    TimerScriptHandler::installOn(scheduler);
    PyObject* object = callable;
    std::string name;
    // A bound method is split into its instance and its function's name: for unit.tick, object
    // becomes unit and name becomes "tick". For a plain function or another callable, object is
    // the callable itself and name stays empty.
    if (PyMethod_Check(callable)) {
        // This is a borrowed reference, so nothing is released for it here; the argument tuple
        // keeps the method, and through it the instance, alive during this call.
        object = PyMethod_GET_SELF(callable);
        // The attribute lookup returns a new reference, unlike the two PyMethod macros. The text
        // is copied into name before that reference is released, since the UTF-8 buffer belongs to
        // the string object.
        if (PyObject* function = PyObject_GetAttrString(PyMethod_GET_FUNCTION(callable), "__name__")) {
            if (PyUnicode_Check(function)) name = PyUnicode_AsUTF8(function);
            Py_DECREF(function);
        }
        // A failed lookup of __name__ leaves an exception pending. It is cleared because returning
        // a result with an exception set is an error in Python.
        PyErr_Clear();
    }
    // The node is passed as the timer's target, and the last argument tells the scheduler whether
    // the node is idle at this moment, so a timer made before the node enters the stage is
    // accepted too.
    ScriptTimer* timer = scheduler->scheduleScriptFunc(object, name, &node, interval, Scheduler::kRepeatForever, 0,
                                                       !node.isRunning());
    // The cast yields null when the scheduler returned nothing or another kind of timer, and the
    // script then gets None.
    return toPython(found(dynamic_cast<TimerScriptHandler*>(timer), &CTimerScriptHandlerType));
}

// Takes args and kwargs but reads neither, so arguments passed by a script are ignored and cleanup
// is not a choice here.
PyObject* removeAllChildren(Node& node, PyObject*, PyObject*) {
    node.removeAllChildren();
    Py_RETURN_NONE;
}

// Drawing outside the normal frame pass has no visiting camera, so the running scene's default
// camera is lent for the length of the call. With no running scene none is lent and the node is
// visited without one.
void visit(Node& node) {
    Camera* lent = nullptr;
    if (!Camera::getVisitingCamera()) {
        if (Scene* scene = Scene::getRunningScene()) lent = scene->getDefaultCamera();
        if (lent) Camera::setVisitingCamera(lent);
    }
    node.visit();
    // lent is set only when this call installed the camera. A visit made while a camera is already
    // visiting leaves that camera in place; clearing it always would take it away from the pass
    // still under way.
    if (lent) Camera::setVisitingCamera(nullptr);
}

PyObject* setNoDepthTest(Node& node, PyObject* args, PyObject* kwargs) {
    unsigned char value = 0, recursive = 0;
    if (!parseArgs(args, kwargs, "B|B", {"", "recursive"}, &value, &recursive)) return nullptr;
    node.setNoDepthTest(value != 0, recursive != 0);
    Py_RETURN_NONE;
}

PyObject* getCameraMask(Node& node, PyObject* args, PyObject* kwargs) {
    unsigned char bitwise = 0;
    if (!parseArgs(args, kwargs, "|B", {"bitwise"}, &bitwise)) return nullptr;
    const std::uint16_t mask = node.getCameraMask();
    if (bitwise) return PyLong_FromLong(mask);
    // Finds the lowest set bit from 0 to 8. Mask 6 has bits 1 and 2, so the answer is 1. An empty
    // mask gives 9, and so does a mask with only higher bits: after SetCameraMask(12) this reads
    // 9, while the bitwise form gives 4096.
    int index = 0;
    while (index < 9 && !(mask & (1u << index))) ++index;
    return PyLong_FromLong(index);
}

PyObject* setCameraMask(Node& node, PyObject* args, PyObject* kwargs) {
    int value = 0;
    unsigned char recursive = 0, bitwise = 0;
    if (!parseArgs(args, kwargs, "i|BB", {"", "recursive", "bitwise"}, &value, &recursive, &bitwise)) return nullptr;
    std::uint16_t mask;
    if (bitwise) {
        // Only the low 16 bits are kept, so 0x10001 becomes 1.
        mask = static_cast<std::uint16_t>(value);
    } else {
        // An index becomes a single bit: 3 gives mask 8. The range test comes before the shift
        // because shifting by a negative or too large count is undefined in C++; such values give
        // mask 0.
        mask = value >= 0 && value < 16 ? static_cast<std::uint16_t>(1u << value) : 0;
    }
    node.setCameraMask(mask, recursive != 0);
    Py_RETURN_NONE;
}

PyObject* setSecondDrawOrder(Node& node, PyObject* args, PyObject* kwargs) {
    unsigned char order = 0, recursive = 0;
    if (!parseArgs(args, kwargs, "B|B", {"", "recursive"}, &order, &recursive)) return nullptr;
    // order is unsigned, so only the upper end needs a limit: 7 becomes 3. The limit is applied
    // before the branch so that the node and its subtree follow the same range.
    const int clamped = order > 3 ? 3 : order;
    if (recursive) {
        node.setSecondDrawOrderRecursive(clamped);
    } else {
        node.setSecondDrawOrder(clamped);
    }
    Py_RETURN_NONE;
}

PyObject* checkIntersectWithRay(Node& node, PyObject* args, PyObject* kwargs) {
    Vec3 start, end;
    // These starting values are the defaults, since arguments left out do not touch their
    // variables: test the children, stop at the first hit, and use the content rectangle.
    unsigned char recursive = 1, returnIfFound = 1, type = 0;
    Rect rect;
    // The format has thirteen codes, and the names and the pointers follow in the same order. A
    // new argument must be added to all three at the same place, or later values land in the wrong
    // variables.
    if (!parseArgs(args, kwargs, "ffffff|BBBffff",
                   {"", "", "", "", "", "", "recursive", "returnIfFound", "type", "localRectX", "localRectY",
                    "localRectWidth", "localRectHeight"},
                   &start.x, &start.y, &start.z, &end.x, &end.y, &end.z, &recursive, &returnIfFound, &type,
                   &rect.origin.x, &rect.origin.y, &rect.size.width, &rect.size.height)) {
        return nullptr;
    }
    Vec3 hit;
    // The local found hides the helper of the same name used elsewhere in this file, so that
    // helper cannot be called below this line.
    const bool found = node.checkIntersectWithRay(start, end, &hit, recursive != 0, returnIfFound != 0, type, rect);
    return Py_BuildValue("(Bfff)", found ? 1 : 0, hit.x, hit.y, hit.z);
}

// By the return rule, a new wrapper of the component class's type.
Out getComponent(Node& node, std::string name) {
    Component* component = node.getComponent(name);
    // The type is chosen from the component itself, so a script gets the wrapper of its actual
    // class. The test for null comes first because componentWrapperType takes a reference; a name
    // that matches nothing answers None.
    return found(component, component ? componentWrapperType(*component) : nullptr);
}

// A touch's point in the scene's coordinates.
Vec2 touchPoint(const Touch* touch) {
    // The touch's view position is converted with the chat window flag, so touches from that
    // window go through the same path. The result is copied by fields because dmath::Vec2 and the
    // engine's Vec2 are separate types.
    const dmath::Vec2 gl = touchLocationGL(touch->getLocationInView(), touch->isFromChatWindow() != 0);
    return {gl.x, gl.y};
}
Vec2 convertTouch(Node& node, Touch* touch) { return node.convertToNodeSpace(touchPoint(touch)); }
Vec2 convertTouchAR(Node& node, Touch* touch) { return node.convertToNodeSpaceAR(touchPoint(touch)); }

const PyMethodDef* buildNodeSet() {
    // Each entry pairs the script name with its function, a signature and a help text. Entries
    // that take Opt pass its value on to the engine as it is. Adding or removing an entry changes
    // the count copyNodeMethodDefs answers and the room its callers must provide.
    return buildTable(
        {
            N::def<"SetName", &Node::setName>({"name", "Sets the node's name"}),
            N::def<"GetName", &Node::getName>({nullptr, "The node's name"}),
            N::raw<"SetParent", setParent>(
                {"parent: engine object, z: int = <unchanged>, tag: int = -1 -> None",
                 "Adds the node under parent, as parent.AddChild(node) does"}),
            N::raw<"AddChild", addChild>(
                {"child: engine object, z: int = <unchanged>, tag: int = -1 -> None",
                 "Adds child under the node, at z and with tag when given (keep a reference to a child you made, or "
                 "Entrust it)"}),
            N::def<"GetChildByTag", [](Node& n, int tag) { return found(n.getChildByTag(tag), &CNodeType); }>(
                {"tag",
                 "The first child with the tag, or None"}),
            N::def<"RemoveChild", [](Node& n, Opt<Node*> child, bool cleanup) { n.removeChild(child.value, cleanup); }>(
                {"child, cleanup",
                 "Removes child; cleanup also stops its actions and timers"}),
            N::def<"RemoveChildByTag", [](Node& n, int tag, bool cleanup) { n.removeChildByTag(tag, cleanup); }>(
                {"tag, cleanup",
                 "Removes the first child with the tag"}),
            N::raw<"RunAction", runAction>(
                {"action: engine object -> engine object",
                 "Starts the action on the node and answers it"}),
            N::def<"StopAction", [](Node& n, Opt<Action*> action) { n.stopAction(action.value); }>(
                {"action",
                 "Stops one running action"}),
            N::raw<"StopAllActions", stopAllActions>(
                {"tag: int = -1 -> None",
                 "Stops every running action, or only those with the tag"}),
            N::def<"Pause", &Node::pause>({nullptr, "Pauses the node's actions and timers"}),
            N::def<"Resume", &Node::resume>({nullptr, "Resumes the node's actions and timers"}),
            N::def<"GetActionsCount", [](Node& n) { return static_cast<int>(n.getNumberOfRunningActions()); }>(
                {nullptr,
                 "The number of running actions"}),
            N::def<"GetChildrenCount", [](Node& n) { return static_cast<int>(n.getChildrenCount()); }, "getChildrenCount">(
                {nullptr,
                 "The number of children"}),
            N::def<"GetChildren", getChildren, "getChildren">({nullptr, "The children in drawing order (a tuple)"}),
            N::def<"GetParent", getParent, "getParent">({nullptr, "The parent, or None"}),
            N::def<"ReorderChild", [](Node& n, Opt<Node*> child, int z) { n.reorderChild(child.value, z); }>(
                {"child, z",
                 "Gives a child another z order"}),
            N::raw<"RemoveAllChildrenWithCleanup", removeAllChildren>(
                {"-> None",
                 "Removes every child, stopping their actions"}),
            N::def<"SetVisible", &Node::setVisible>({"visible", "Shows or hides the node and its children"}),
            N::def<"IsVisible", &Node::isVisible, "isVisible">({nullptr, "Whether the node is shown"}),
            N::def<"IgnoreAnchorPointForPosition", &Node::setIgnoreAnchorPointForPosition>(
                {"ignore",
                 "With true the position places the lower left corner, not the anchor point"}),
            N::def<"IsIgnoreAnchorPointForPosition", &Node::isIgnoreAnchorPointForPosition, "isIgnoreAnchorPointForPosition">(
                {nullptr,
                 "Whether the anchor point is ignored for the position"}),
            N::def<"SetZ", &Node::setLocalZOrder>({"z", "Sets the order among siblings (higher draws later)"}),
            N::def<"GetZ", &Node::getLocalZOrder, "getZOrder">({nullptr, "The order among siblings"}),
            N::def<"SetGlobalZ", &Node::setGlobalZOrder>({"z", "Sets the order across the whole scene"}),
            N::def<"GetGlobalZ", &Node::getGlobalZOrder>({nullptr, "The order across the whole scene"}),
            N::def<"SetGLZ", &Node::setPositionZ>({"z", "Sets the depth (the z of the 3D position)"}),
            N::def<"GetGLZ", &Node::getPositionZ>({nullptr, "The depth (the z of the 3D position)"}),
            N::def<"SetScaleX", &Node::setScaleX>({"scale", "Sets the horizontal scale"}),
            N::def<"SetScaleY", &Node::setScaleY>({"scale", "Sets the vertical scale"}),
            N::raw<"SetScale", setScale>(
                {"scale: float, scaleY: float = 0, scaleZ: float = 0 -> None",
                 "Scales evenly, or by scale and scaleY when scaleY is given (scaleZ likewise)"}),
            N::raw<"GetScale", getScale>(
                {"withZ: bool = False -> (float, float)",
                 "The (x, y) scale, or (x, y, z) with withZ"}),
            N::def<"SetRotation", &Node::setRotation>({"degrees", "Turns the node clockwise by degrees"}),
            N::def<"GetRotation", &Node::getRotation, "getRotation">({nullptr, "The rotation in degrees"}),
            N::def<"SetRotation3D", &Node::setRotation3D>({"x, y, z", "Sets the rotation about each axis, in degrees"}),
            N::def<"SetRotation3DOld", &Node::setRotation3DOld>(
                {"x, y, z",
                 "Sets the rotation about each axis in the older order"}),
            N::def<"GetRotation3D", &Node::getRotation3D, "getRotation3D">(
                {nullptr,
                 "The rotation about each axis, in degrees"}),
            N::def<"SetRotationAxisAngle", setRotationAxisAngle>(
                {"x, y, z, degrees",
                 "Turns the node by degrees about the axis (x, y, z)"}),
            N::raw<"SetPos", setPos>(
                {"x: float, y: float, z: float = 0 -> None",
                 "Places the node in its parent's coordinates"}),
            N::def<"GetPos", [](Node& n) { return n.getPosition(); }, "getPosition">(
                {nullptr,
                 "The (x, y) position in the parent's coordinates"}),
            N::def<"GetPos3D", &Node::getPosition3D, "getPosition3D">({nullptr, "The (x, y, z) position"}),
            N::def<"SetAnchorPoint", &Node::setAnchorPoint>(
                {"x, y",
                 "Sets the anchor point, from (0, 0) lower left to (1, 1) upper right"}),
            N::def<"GetAnchorPoint", &Node::getAnchorPoint, "getAnchorPoint">({nullptr, "The anchor point"}),
            N::def<"SetContentSize", &Node::setContentSize>({"width, height", "Sets the untransformed size"}),
            N::def<"GetContentSize", &Node::getContentSize, "getContentSize">(
                {nullptr,
                 "The untransformed (width, height)"}),
            N::def<"SetTag", &Node::setTag>({"tag", "Sets the tag GetChildByTag finds"}),
            N::def<"GetTag", &Node::getTag, "getTag">({nullptr, "The tag"}),
            N::def<"BoundingBox", &Node::getBoundingBox, "boundingBox">(
                {nullptr,
                 "The (x, y, width, height) box in the parent's coordinates"}),
            N::def<"ConvertToNodeSpace", &Node::convertToNodeSpace>(
                {"x, y",
                 "A point of the world in the node's coordinates"}),
            N::def<"ConvertToNodeSpaceAR", &Node::convertToNodeSpaceAR>(
                {"x, y",
                 "A point of the world relative to the node's anchor point"}),
            N::def<"ConvertToWorldSpace", &Node::convertToWorldSpace>(
                {"x, y",
                 "A point of the node in world coordinates"}),
            N::def<"ConvertToWorldSpaceAR", &Node::convertToWorldSpaceAR>(
                {"x, y",
                 "A point relative to the anchor point in world coordinates"}),
            N::def<"ConvertToNodeSpace3D", &Node::convertToNodeSpace3D>(
                {"x, y, z",
                 "A 3D point of the world in the node's coordinates"}),
            N::def<"ConvertToWorldSpace3D", &Node::convertToWorldSpace3D>(
                {"x, y, z",
                 "A 3D point of the node in world coordinates"}),
            N::def<"ConvertTouchToNodeSpace", convertTouch>({"touch", "A touch's point in the node's coordinates"}),
            N::def<"ConvertTouchToNodeSpaceAR", convertTouchAR>(
                {"touch",
                 "A touch's point relative to the node's anchor point"}),
            N::raw<"CheckIntersectWithRay", checkIntersectWithRay>(
                {"startX: float, startY: float, startZ: float, endX: float, endY: float, endZ: float, recursive: bool "
                 "= True, returnIfFound: bool = True, type: int = 0, localRectX: float = 0, localRectY: float = 0, "
                 "localRectWidth: float = 0, localRectHeight: float = 0 -> (int, float, float, float)",
                 "Whether the segment from the start point to the end point (world space, points) hits the node, "
                 "up to 1 % past the end: (1, x, y, z) with the world point of the hit, else (0, 0.0, 0.0, 0.0). A "
                 "2D node is tested in its own plane: type 0 its content rectangle (or the local rectangle, in its "
                 "own points, when one is given), type 1 the diamond joining that rectangle's edge midpoints, any "
                 "other type no area of its own. A CSprite3D tests its bounding box in world space (GetAABB), not "
                 "its triangles, whatever the type. With recursive its children are tested too (their content "
                 "rectangles, a 3D sprite's its box); with returnIfFound the first hit found ends the test"}),
            N::raw<"CreatePyCommand", createPyCommand>(
                {"callable: object, interval: float -> CTimerScriptHandler",
                 "Calls callable(node, seconds) every interval seconds while the node runs, for as long as it answers "
                 "True (None or False ends the timer); a bound method does not keep its instance alive. Answers the "
                 "timer"}),
            N::def<"UnscheduleAll", &Node::unscheduleAllCallbacks>({nullptr, "Stops every timer of the node"}),
            N::def<"Cleanup", [](Node& n) { n.cleanup(); }, "cleanup">(
                {nullptr,
                 "Stops the node's actions and timers"}),
            N::def<"SetOpacity", &Node::setOpacity>({"opacity", "Sets the opacity, 0 to 255"}),
            N::def<"GetOpacity", &Node::getOpacity, "getOpacity">({nullptr, "The opacity, 0 to 255"}),
            N::def<"SetColor", &Node::setColor>({"r, g, b", "Tints the node"}),
            N::def<"GetColor", [](Node& n) { return n.getColor(); }, "getColor">({nullptr, "The tint (r, g, b)"}),
            N::raw<"SetCascadeColorEnabled",
                   setCascade<"SetCascadeColorEnabled", &Node::setCascadeColorEnabled, &Node::setDisableParentCascadeColor>>(
                       {"enabled: bool, disableParentCascade: bool = False -> None",
                        "Whether the colour passes down to the children"}),
            N::def<"IsCascadeColorEnabled", &Node::isCascadeColorEnabled, "isCascadeColorEnabled">(
                {nullptr,
                 "Whether the colour passes down to the children"}),
            N::raw<"SetCascadeOpacityEnabled",
                   setCascade<"SetCascadeOpacityEnabled", &Node::setCascadeOpacityEnabled, &Node::setDisableParentCascadeOpacity>>(
                       {"enabled: bool, disableParentCascade: bool = False -> None",
                        "Whether the opacity passes down to the children"}),
            N::def<"IsCascadeOpacityEnabled", &Node::isCascadeOpacityEnabled, "isCascadeOpacityEnabled">(
                {nullptr,
                 "Whether the opacity passes down to the children"}),
            N::def<"GetVisibleRect", &Node::getVisibleRect, "getVisibleRect">(
                {nullptr,
                 "The part of the node on screen"}),
            N::def<"SetSkewX", &Node::setSkewX>({"degrees", "Skews along x"}),
            N::def<"GetSkewX", &Node::getSkewX>({nullptr, "The skew along x"}),
            N::def<"SetSkewY", &Node::setSkewY>({"degrees", "Skews along y"}),
            N::def<"GetSkewY", &Node::getSkewY>({nullptr, "The skew along y"}),
            N::def<"Update", &Node::update>({"seconds", "Runs the node's update step"}),
            N::def<"Visit", visit, "visit">(
                {nullptr,
                 "Draws the node and its children now: between a CRenderTexture's Begin and End into it, where once "
                 "a scene runs only the nodes on the default camera's flag 0 are drawn (before its first frame, "
                 "every node)"}),
            N::def<"SetTouchEnabled", &Node::setTouchEnabled, "setTouchEnabled">(
                {"enabled",
                 "Whether touches reach the node's touch callbacks"}),
            N::def<"IsTouchEnabled", &Node::isTouchEnabled, "isTouchEnabled">(
                {nullptr,
                 "Whether touches reach the node"}),
            N::def<"SetTouchMode", &Node::setTouchMode, "setTouchMode">(
                {"mode",
                 "Sets the touch mode (0 all at once, 1 one by one)"}),
            N::def<"GetTouchMode", &Node::getTouchMode, "getTouchMode">({nullptr, "The touch mode"}),
            N::def<"SetSwallowsTouches", &Node::setSwallowsTouches, "setSwallowsTouches">(
                {"swallows",
                 "Whether a claimed touch stops there"}),
            N::def<"IsSwallowsTouches", &Node::isSwallowsTouches, "isSwallowsTouches">(
                {nullptr,
                 "Whether a claimed touch stops there"}),
            N::raw<"SetIsNoDepthTest", setNoDepthTest>(
                {"value: bool, recursive: bool = False -> None",
                 "Draws without the depth test"}),
            N::raw<"GetCameraMask", getCameraMask>(
                {"bitwise: bool = False -> int",
                 "The lowest camera flag index in the node's camera mask among 0 to 8 (9 when none of them is set), "
                 "or with bitwise the whole mask"}),
            N::raw<"SetCameraMask", setCameraMask>(
                {"value: int, recursive: bool = False, bitwise: bool = False -> None",
                 "Puts the node on the cameras of a flag index, 0 to 15 (others: on no camera), or with bitwise of "
                 "every bit of a mask; with recursive its children too. A new node has index 0, the default "
                 "camera's"}),
            N::def<"SetAutoChildCameraMask", &Node::setAutoChildCameraMask>(
                {"enabled",
                 "Children added later take the node's camera mask"}),
            N::def<"UpdateBillboards", &Node::updateBillboards>(
                {nullptr, "Makes the node, when a billboard, or the billboards under it turn to the camera once more, "
                          "the next time they or the camera move"}),
            N::def<"SetIsStopVisitTreeOnDiffCam", &Node::setStopVisitTreeOnDiffCam>(
                {"stop",
                 "Skips the subtree for cameras that do not see the node"}),
            N::raw<"SetSecondDrawOrder", setSecondDrawOrder>(
                {"order: int, recursive: bool = False -> None",
                 "Sets the second drawing order, 0 to 3"}),
            N::def<"GetShaderState", getShaderState>({nullptr, "A new shader state holding the node's"}),
            N::def<"AddComponent", [](Node& n, Opt<Component*> c) { n.addComponent(c.value); }>(
                {"component",
                 "Adds a component"}),
            N::def<"RemoveComponent", [](Node& n, Opt<Component*> c) { n.removeComponent(c.value); }>(
                {"component",
                 "Removes a component"}),
            N::def<"RemoveAllComponents", &Node::removeAllComponents>({nullptr, "Removes every component"}),
            N::def<"GetComponent", getComponent>({"name", "The component with the name, or None"}),
        },
        {baseSet()});
}

int initNode(PyObject* self, PyObject*, PyObject*) {
    // Python allows __init__ to be called again on the same object, so this check runs before a
    // new Node is created and linked to self. Constructor arguments are not read.
    Python::warnIfInitialised(self);
    return linkCreated(self, Node::create());
}

}  // namespace

// Neither pointer is checked, so callers must pass live nodes, as SetParent and AddChild do
// through requiredNode. For example, z 3 with tag -1 calls addChild(child, 3), and z 3 with tag 5
// calls addChild(child, 3, 5).
void addChildByRule(Node* parent, Node* child, int z, int tag) {
    if (z == kZNotGiven) {
        parent->addChild(child);
        // With no z there is no call here that passes a tag alone, so the tag is set after the
        // child is added. A negative tag leaves the child's present tag as it was.
        if (tag >= 0) child->setTag(tag);
    } else if (tag < 0) {
        parent->addChild(child, z);
    } else {
        parent->addChild(child, z, tag);
    }
}

// engineObject answers null for an object that is not a node or no longer has one behind it, and
// both cases give the same message. Callers return nullptr at once so that Python raises it.
Node* requiredNode(PyObject* object, const char* method) {
    Node* node = engineObject<Node>(object);
    if (!node) PyErr_Format(PyExc_TypeError, "%s: the argument is not a live node", method);
    return node;
}

PyObject* scaleResult(Vec3 scale, PyObject* args, PyObject* kwargs) {
    unsigned char withZ = 0;
    if (!parseArgs(args, kwargs, "|B", {"withZ"}, &withZ)) return nullptr;
    if (withZ) return Py_BuildValue("(fff)", scale.x, scale.y, scale.z);
    return Py_BuildValue("(ff)", scale.x, scale.y);
}

// The local static builds the table on the first call, and C++ runs that step once even with
// several threads. Callers share this one array for the life of the program, so they must not
// write to it; one that needs its own copy uses copyNodeMethodDefs.
const PyMethodDef* nodeSet() {
    static const PyMethodDef* table = buildNodeSet();
    return table;
}

// The destination needs room for every entry plus the terminator, as no size is passed or checked.
int copyNodeMethodDefs(PyMethodDef* destination) {
    int count = 0;
    // The walk ends at the entry with a null name, which is how Python marks the end of a method
    // table.
    for (const PyMethodDef* entry = nodeSet(); entry->ml_name; ++entry) destination[count++] = *entry;
    // The terminator is counted as well, so the answer is the number of slots written, one more
    // than the number of methods.
    destination[count++] = {nullptr, nullptr, 0, nullptr};
    return count;
}

void defineNodeType() {
    // Python's type object wants a pointer to non-const method definitions, hence the cast; the
    // table is still the shared one that other types read.
    defineType(CNodeType, "CNode", const_cast<PyMethodDef*>(nodeSet()), initNode, false, true,
               "CNode()\nAn empty node, to group and move its children");
}

}  // namespace engine::bindings
