/*
 * Forwards each script-object call to the one installed bridge, and skips it when the bridge or
 * the object pointer is null.
 */
#include "engine/base/ScriptBridge.h"

namespace engine {

namespace {
// Tested and then read again without a lock, so it must not change while another thread is inside
// a script:: function.
ScriptBridge* g_bridge = nullptr;
}

void setScriptBridge(ScriptBridge* bridge) { g_bridge = bridge; }
ScriptBridge* getScriptBridge() { return g_bridge; }

namespace script {

void retainObject(void* object) {
    if (g_bridge && object) g_bridge->retainObject(object);
}

void releaseObject(void* object) {
    if (g_bridge && object) g_bridge->releaseObject(object);
}

long wrapperRefCount(void* wrapper) {
    return g_bridge && wrapper ? g_bridge->wrapperRefCount(wrapper) : 0;
}

void clearWrapperEngineObject(void* wrapper) {
    if (g_bridge && wrapper) g_bridge->clearWrapperEngineObject(wrapper);
}

bool isNone(const void* object) { return g_bridge && object && g_bridge->isNone(object); }

void callAsyncDone(void* wrapper, void* argument) {
    if (g_bridge && wrapper) g_bridge->callAsyncDone(wrapper, argument);
}

}  // namespace script
}  // namespace engine
