#pragma once
// What the 2D animation subsystem gives C_sys's advance-sprite functions. Until it is
// installed they accept their arguments and change nothing.
#include <string>

#include "script/PythonApi.h"

namespace engine::Python::sys {

class SysAdvanceSpriteHooks {
public:
    virtual ~SysAdvanceSpriteHooks() = default;
    virtual void addConfig(const std::string& name, bool addPlistInfo) = 0;
    // The callable is called with (value) once the configuration and its frames are loaded.
    virtual void preloadAsync(const std::string& name, PyObject* callable, int value) = 0;
    virtual void removeConfig(const std::string& name) = 0;
    virtual void clearAllConfigs() = 0;
};

// Not owned; null removes them.
void setSysAdvanceSpriteHooks(SysAdvanceSpriteHooks* hooks);
SysAdvanceSpriteHooks* sysAdvanceSpriteHooks();

}  // namespace engine::Python::sys
