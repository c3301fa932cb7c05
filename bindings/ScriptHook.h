#pragma once
// The director's script targets, split as every held callable is: a bound method becomes a
// weak reference to its instance plus the method's name (no call once the instance is gone
// or the name no longer answers a bound method), any other callable is held strongly.
#include <memory>
#include <string>

#include "engine/base/DirectorHook.h"
#include "script/PythonApi.h"

namespace engine::bindings {

class ScriptHook : public DirectorHook {
public:
    // Null for an object that is neither None nor callable; an empty hook for None.
    static std::shared_ptr<ScriptHook> fromTarget(PyObject* target);
    // A weakly held object whose named method is called.
    static std::shared_ptr<ScriptHook> forMethod(PyObject* object, const std::string& method);
    ~ScriptHook() override;

    std::optional<std::int64_t> call(std::initializer_list<DirectorHookArg> arguments) override;

private:
    PyObject* target_ = nullptr;  // a weak reference when name_ is set
    std::string name_;
};

}  // namespace engine::bindings
