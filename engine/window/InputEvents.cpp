/*
 * Keeps a custom event's script object referenced.
 */
#include "engine/window/InputEvents.h"

#include "engine/base/ScriptBridge.h"

namespace engine {

EventCustom::~EventCustom() { script::releaseObject(userObject_); }

void EventCustom::setUserObject(void* object) {
    // Retained first, since the same object may be set again.
    script::retainObject(object);
    script::releaseObject(userObject_);
    userObject_ = object;
}

}  // namespace engine
