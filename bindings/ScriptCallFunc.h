#pragma once
// The script side of the call action: a callable, or a method looked up by name on a weakly
// held object, called with up to ten stored arguments. Built from what a script hands to
// CCallFunc: a bound method gives its instance and function name, a bound built-in its self
// and name, any other callable itself (held strongly). A target that cannot be weakly
// referenced leaves the call empty: it calls nothing.
#include <memory>
#include <string>

#include "engine/2d/ActionInstant.h"
#include "script/PythonApi.h"

namespace engine::bindings {

class ScriptCallFunc : public ActionScriptCall {
public:
    // Null when the object is not callable.
    static std::shared_ptr<ScriptCallFunc> fromCallable(PyObject* callable, PyObject* arguments);
    ~ScriptCallFunc() override;

    void execute() override;
    void executeWithNode(Ref* node) override;
    // Called with first (None for null) ahead of the stored arguments.
    void executeWithArgument(PyObject* first);

private:
    // What to call now (new reference), or null.
    PyObject* resolve() const;
    void callWith(PyObject* arguments);

    PyObject* target_ = nullptr;     // a weak reference when methodName_ is set
    PyObject* arguments_ = nullptr;  // a tuple, or null
    std::string methodName_;
};

}  // namespace engine::bindings
