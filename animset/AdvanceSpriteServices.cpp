/*
 * Connects the script's advance-sprite functions to AdvanceSpriteCache by installing one hooks
 * object that forwards each call to the cache.
 */
#include "animset/AdvanceSpriteServices.h"

#include <memory>

#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/SpriteFrameCache.h"
#include "script/Callable.h"
#include "script/sys/SysAdvanceSpriteHooks.h"

namespace engine {

namespace {

class AdvanceSpriteHooks : public Python::sys::SysAdvanceSpriteHooks {
public:
    void addConfig(const std::string& name, bool addPlistInfo) override {
        AdvanceSpriteConfigData* config = AdvanceSpriteCache::getInstance()->getConfigData(name);
        // Loading can fail and give null; the plist step is then skipped without a further report.
        if (addPlistInfo && config) SpriteFrameCache::getInstance()->addPlistInfoToCache(config->plistPath);
    }
    void preloadAsync(const std::string& name, PyObject* callable, int value) override {
        // A bound method is held weakly: a script object that goes away is not called.
        auto held = std::make_shared<Python::CallableObject>(callable);
        // The callable is shared because std::function copies its target. It is called after a
        // failed load as well, with the same value, so the script cannot tell the outcome from it.
        AdvanceSpriteCache::getInstance()->addAdvanceSpriteConfigAsync(
            name, [held](int v) { held->call(nullptr, nullptr, "(i)", v); }, value);
    }
    void removeConfig(const std::string& name) override { AdvanceSpriteCache::getInstance()->removeConfigData(name); }
    void clearAllConfigs() override { AdvanceSpriteCache::getInstance()->clearAllConfigData(); }
};

}  // namespace

void installAdvanceSpriteServices() {
    // Static because only its address is handed over, and it has to outlive this call.
    static AdvanceSpriteHooks hooks;
    Python::sys::setSysAdvanceSpriteHooks(&hooks);
}

}  // namespace engine
