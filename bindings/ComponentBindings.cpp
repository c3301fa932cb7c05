/*
 * Exposes engine components to Python as four wrapper types. Their method tables are layered: the
 * base set feeds the component set, which feeds the profile set, and each type adds its own
 * entries on top. defineComponentTypes fills the types and then registers componentWrapperType,
 * through which the script layer picks the wrapper type matching a component's C++ class.
 */
#include "bindings/ComponentBindings.h"

#include "bindings/NodeBindings.h"
#include "effects/Effect3D.h"
#include "effects/EmitterRes.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProfileComponent.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/ScriptComponentHost.h"
#include "sprite3d/SkeletonIKComponent.h"
#include "sprite3d/Sprite3D.h"

namespace engine::bindings {
namespace {

using Godot::SkeletonIKComponent;
using Eff3D::Effect3DProfileComponent;

// These type objects live as long as the program, because componentWrapperType hands out their
// addresses. They stay blank until defineComponentTypes fills them.
PyTypeObject g_component = blankTypeObject("CComponent", 0);
PyTypeObject g_profile = blankTypeObject("CProfileComponent", 0);
PyTypeObject g_effectProfile = blankTypeObject("CEffect3DProfileComponent", 0);
PyTypeObject g_inverseKinematics = blankTypeObject("CSkeletonIKComponent", 0);

using C = Methods<Component, "Component">;
using P = Methods<ProfileComponent, "ProfileComponent">;
using E = Methods<Effect3DProfileComponent, "Effect3DProfileComponent">;
using K = Methods<SkeletonIKComponent, "SkeletonIKComponent">;

// An owner queued for deletion gives the component up.
Out getOwner(Component& component) {
    Node* owner = component.getOwner();
    if (owner && owner->isPendingDelete()) {
        // Detaching here means a later call finds no owner at all. The local pointer is cleared as
        // well, so the script gets None and not a wrapper for a node that is about to go, and the
        // component is not touched again after its removal.
        owner->removeComponent(&component);
        owner = nullptr;
    }
    return found(owner, &CNodeType);
}

// A bound method (of a script instance or a built-in object) is held as its receiver and
// name, any other callable as itself; anything else keeps the handler there is.
void setCallback(Component& component, PyObject* handler, PyObject* argument) {
    // A value that cannot be called is ignored without an error, so SetCallback(None, x) leaves
    // the earlier handler and its argument in place and does not clear them.
    if (!PyCallable_Check(handler)) return;
    PyObject* receiver = nullptr;
    std::string name;
    // Python makes a new bound method object each time obj.tick is read, so a weak hold on that
    // object would lapse almost at once. Splitting it into obj and "tick" ties the callback to the
    // receiver's lifetime instead.
    if (Python::splitBoundMethod(handler, Python::BoundKinds::MethodsAndBuiltins, receiver, name))
        component.setScriptHandler(receiver, name, argument);
    else
        component.setScriptHandler(handler, "", argument);
}

// Declared with positional arguments, none of them read.
template <auto Read>
PyObject* unsignedTime(ProfileComponent& component, PyObject*, PyObject*) {
    // The getter is a template argument, so one body serves both the update and the render time.
    // The result goes out as an unsigned Python int and is never negative.
    return PyLong_FromUnsignedLong((component.*Read)());
}

// Builds one dict per entry of emitterStats, taking the last measured value of each statistic. A
// component without emitters gives an empty list, not None.
PyObject* emitterInfo(Effect3DProfileComponent& component) {
    Python::PyRef list = Python::PyRef::steal(PyList_New(0));
    if (!list) return nullptr;
    for (const auto& [res, stats] : component.emitterStats()) {
        // Py_BuildValue reads its values by format letter alone, so the casts must agree with the
        // format: k takes an unsigned long and h a short, whose range ends at 32767. The filename
        // is copied into a Python string during the call, so the pointer from c_str need not live
        // longer. That copy decodes UTF-8, and a name that is not valid UTF-8 makes the entry
        // null.
        Python::PyRef entry = Python::PyRef::steal(Py_BuildValue(
            "{s:i,s:s,s:k,s:k,s:h}", "type", res->m_Type, "filename", res->OwnerName().c_str(), "profileTime",
            static_cast<unsigned long>(stats.profileTime.last), "profileTimeInRT",
            static_cast<unsigned long>(stats.profileTimeInRT.last), "particleCount",
            static_cast<short>(stats.particleCount.last)));
        // One failed entry fails the whole call with Python's error set, and the PyRef holders
        // release the partial list. PyList_Append takes its own reference, so the one held by
        // entry can lapse at the end of each turn.
        if (!entry || PyList_Append(list.get(), entry.get()) < 0) return nullptr;
    }
    // Gives the list's reference to the caller; returning get() instead would leave the caller
    // with a list already released by the holder.
    return list.release();
}

PyObject* start(SkeletonIKComponent& component, PyObject*, PyObject*) {
    component.start();
    Py_RETURN_NONE;
}

// The engine's stop is empty.
PyObject* stop(SkeletonIKComponent&, PyObject*, PyObject*) { Py_RETURN_NONE; }

// The factory that initWith runs for each of the four types, with T choosing the engine class. It
// reads neither of its arguments.
template <class T>
T* createComponent(PyObject*, PyObject*) {
    return T::create();
}

const PyMethodDef* componentSet() {
    // Built on the first call and kept, so the types that include this set share one table. Being
    // a local static, it is ready whenever another set asks for it, whatever order the types are
    // defined in.
    static const PyMethodDef* set = buildTable(
        {
            C::def<"SetName", [](Component& c, std::string name) { c.setName(name); }>(
                {"name", "Sets the name the owner finds the component by"}),
            C::def<"GetOwner", getOwner>({nullptr, "The node the component is attached to, or None"}),
            C::def<"SetCallback", setCallback>(
                {"callback, argument",
                 "Calls callback(component, argument) at each update of the component (a bound method is held "
                 "weakly); anything not callable keeps the callback there is"}),
        },
        {baseSet()});
    return set;
}

const PyMethodDef* profileSet() {
    // Starts from componentSet, so a profile type also has SetName, GetOwner and SetCallback. The
    // effect profile type builds on this set in turn and adds only GetEmitterInfo.
    static const PyMethodDef* set = buildTable(
        {
            P::raw<"GetProfileTime", unsignedTime<&ProfileComponent::getLastUpdateTime>>(
                {"-> int", "The time the owner's last update took, in microseconds"}),
            P::raw<"GetProfileTimeInRT", unsignedTime<&ProfileComponent::getLastRenderTime>>(
                {"-> int", "The time the owner's last drawing took on the render thread, in microseconds"}),
        },
        {componentSet()});
    return set;
}

}  // namespace

// Tests run from the derived class to its base, and the first match wins. An
// Effect3DProfileComponent is also a ProfileComponent, so testing the base first would give it the
// plain profile wrapper, without GetEmitterInfo. A new component type belongs above the tests for
// its bases.
PyTypeObject* componentWrapperType(Component& component) {
    if (dynamic_cast<SkeletonIKComponent*>(&component)) return &g_inverseKinematics;
    if (dynamic_cast<Effect3DProfileComponent*>(&component)) return &g_effectProfile;
    if (dynamic_cast<ProfileComponent*>(&component)) return &g_profile;
    return &g_component;
}

void defineComponentTypes() {
    // The type adds no methods of its own: the empty entry list yields a table holding just the
    // shared set.
    defineType(g_component, "CComponent", buildTable({}, {componentSet()}), initWith<createComponent<Component>>,
               false, true,
               "CComponent()\n"
               "A component to attach to a node with AddComponent");
    defineType(g_profile, "CProfileComponent", buildTable({}, {profileSet()}),
               initWith<createComponent<ProfileComponent>>, false, true,
               "CProfileComponent()\n"
               "A component that measures the time its owner's update and drawing take");
    defineType(g_effectProfile, "CEffect3DProfileComponent",
               buildTable({E::def<"GetEmitterInfo", emitterInfo>(
                   {nullptr,
                    "One dict per 3D effect emitter of the owner: type, filename, profileTime, "
                    "profileTimeInRT, particleCount (a list)"})}, {profileSet()}),
               initWith<createComponent<Effect3DProfileComponent>>, false, true,
               "CEffect3DProfileComponent()\n"
               "A profile component that also reports its owner's 3D effect emitters");
    // Builds on componentSet and not profileSet, so this type has owner, name and callback but no
    // timing methods.
    defineType(g_inverseKinematics, "CSkeletonIKComponent",
               buildTable(
                   {
                       K::def<"SetRootBoneName", &SkeletonIKComponent::setRootBoneName>(
                           {"name", "Sets the bone the chain starts at"}),
                       K::def<"SetTipBoneName", &SkeletonIKComponent::setTipBoneName>(
                           {"name", "Sets the bone at the chain's tip, the one brought to the target"}),
                       K::def<"SetSprite3D", [](SkeletonIKComponent& k, Opt<Sprite3D*> s) { k.setSprite3D(s.value); }>(
                           {"sprite", "Sets the CSprite3D whose bones are moved"}),
                       K::def<"SetTarget", [](SkeletonIKComponent& k, Opt<Node*> node) { k.setTarget(node.value); }>(
                           {"node", "Sets the node whose position the tip reaches for"}),
                       K::def<"SetMaxIterations", &SkeletonIKComponent::setMaxIterations>(
                           {"iterations", "Sets how many solving steps a frame may take at most"}),
                       K::def<"SetMinDistance", &SkeletonIKComponent::setMinDistance>(
                           {"distance", "Sets how near the tip must come to the target to stop solving"}),
                       K::def<"SetWorldUpVector", &SkeletonIKComponent::setWorldUpVector>(
                           {"x, y, z", "Sets the world's up direction for turning the bones"}),
                       K::raw<"Start", start>({"-> None", "Starts moving the chain towards the target"}),
                       K::raw<"Stop", stop>({"-> None", "Does nothing (the chain keeps its pose)"}),
                   },
                   {componentSet()}),
               initWith<createComponent<SkeletonIKComponent>>, false, true,
               "CSkeletonIKComponent()\n"
               "A component that bends a bone chain of a CSprite3D so its tip reaches a target");
    // Registered last, once all four type objects are filled, because the function answers with
    // their addresses.
    Python::setComponentWrapperType(componentWrapperType);
}

}  // namespace engine::bindings
