#pragma once
// The director's script targets, held as HeldTarget holds every kept callable.
#include <memory>
#include <string>

#include "bindings/HeldTarget.h"
#include "engine/base/DirectorHook.h"
#include "script/PythonApi.h"

namespace engine::bindings {

class ScriptHook : public DirectorHook {
public:
    // Null for an object that is neither None nor callable; an empty hook for None.
    static std::shared_ptr<ScriptHook> fromTarget(PyObject* target);
    // A weakly held object whose named method is called.
    static std::shared_ptr<ScriptHook> forMethod(PyObject* object, const std::string& method);

    std::optional<std::int64_t> call(std::initializer_list<DirectorHookArg> arguments) override;

private:
    std::unique_ptr<HeldTarget> target_;  // none for None
};

}  // namespace engine::bindings
