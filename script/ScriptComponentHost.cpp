/*
 * Connects engine components to their script handlers. A handler target is first turned into a
 * held reference, strong or weak; when the component fires, the target is resolved and called with
 * the component's wrapper and one argument. Component events take another path, through the event
 * dispatch of PythonEngine. Wrappers can be made only once the wrapper type function has been set.
 */
#include "script/ScriptComponentHost.h"

#include "engine/2d/Component.h"
#include "script/Call.h"
#include "script/PyRef.h"
#include "script/PythonEngine.h"
#include "script/PythonError.h"
#include "script/RefObject.h"
#include "script/StackTrace.h"

namespace engine::Python {
namespace {

ComponentWrapperType g_typeOf = nullptr;

struct ComponentEventData {
    Component* component;
    int action;
};
constexpr int kScriptEventComponent = 8;

PyRef wrapperOf(Component& component) {
    if (auto* existing = static_cast<PyObject*>(component.getPyObject())) return PyRef::borrow(existing);
    // Without the type function the handler still runs, but gets None in place of the component.
    if (!g_typeOf) return PyRef::borrow(Py_None);
    PyRef wrapper = PyRef::steal(wrapEngineObject(&component, g_typeOf(component), true));
    if (!wrapper) Debug::printPythonError();
    return wrapper;
}

// A handler name is called only while it names a bound method or a built-in method.
bool callableAttribute(PyObject* attribute) { return PyMethod_Check(attribute) || PyCFunction_Check(attribute); }

class PythonComponentHost : public ComponentScriptHost {
public:
    int scriptType() override { return PythonEngine::getInstance()->scriptKind(); }

    void* holdTarget(void* object, bool weakly) override {
        auto* target = static_cast<PyObject*>(object);
        // Either way the caller receives a new reference; null means that the target does not
        // allow weak references.
        if (!weakly) return Py_NewRef(target);
        PyObject* weak = PyWeakref_NewRef(target, nullptr);
        if (!weak) Debug::printPythonError();
        return weak;
    }

    void callHandler(Component& component, void* target, const std::string& methodName, void* argument) override {
        // Owning the resolved object keeps a weakly held target alive while its handler runs. None
        // means that it has already died.
        PyRef resolved = PyRef::borrow(resolveWeakRef(static_cast<PyObject*>(target)));
        if (!resolved || resolved.get() == Py_None) return;
        PyRef wrapper = wrapperOf(component);
        if (!wrapper) return;
        PyRef arguments = PyRef::steal(Py_BuildValue("(OO)", wrapper.get(), argument ? argument : Py_None));
        if (!arguments) {
            Debug::printPythonError();
            return;
        }
        // With an empty method name the target itself is called.
        PyRef callee = resolved;
        if (!methodName.empty()) {
            callee = PyRef::steal(PyObject_GetAttrString(resolved.get(), methodName.c_str()));
            if (!callee || !callableAttribute(callee.get())) {
                PyErr_Clear();
                return;
            }
        }
        PyRef result = PyRef::steal(PyObject_CallObject(callee.get(), arguments.get()));
        Debug::printPythonError();
    }

    void sendComponentEvent(Component& component, int action) override {
        // Both structs live in this stack frame, so the pointers are good only until sendEvent
        // returns.
        ComponentEventData data{&component, action};
        ScriptEvent event{kScriptEventComponent, &data};
        PythonEngine::getInstance()->sendEvent(&event);
    }

    std::string stackText() override { return GetCurStackTrace(); }
};

}  // namespace

void setComponentWrapperType(ComponentWrapperType typeOf) { g_typeOf = typeOf; }

void installComponentScriptHost() {
    static PythonComponentHost host;
    setComponentScriptHost(&host);
}

}  // namespace engine::Python
