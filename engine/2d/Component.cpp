/*
 * Connects a component's life-cycle and update calls to the installed script host. Two routes
 * exist: events sent by action number, and a handler set through setScriptHandler(); update() uses
 * both, the event first. Without a host neither does anything.
 */
#include "engine/2d/Component.h"

#include "engine/base/ScriptBridge.h"

namespace engine {
namespace {
ComponentScriptHost* g_host = nullptr;
}  // namespace

void setComponentScriptHost(ComponentScriptHost* host) { g_host = host; }
ComponentScriptHost* getComponentScriptHost() { return g_host; }

Component::Component() : Component(kPlain) {}

// The type is read once, so a component built before the host is installed keeps 0 and sends no
// events afterwards.
Component::Component(Kind kind) : kind_(kind), scriptType_(g_host ? g_host->scriptType() : 0) {}

Component* Component::create() {
    auto* component = new Component;
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

Component::~Component() {
    script::releaseObject(target_);
    script::releaseObject(argument_);
}

void Component::setScriptHandler(void* target, const std::string& methodName, void* argument) {
    methodName_ = methodName;
    // The new target is held before the old one is released, so setting the same target again
    // cannot drop its last reference. The argument below follows the same order.
    void* held = g_host && target ? g_host->holdTarget(target, !methodName.empty()) : nullptr;
    script::releaseObject(target_);
    target_ = held;
    script::retainObject(argument);
    script::releaseObject(argument_);
    argument_ = argument;
}

void Component::callScriptHandler() {
    if (target_ && g_host) g_host->callHandler(*this, target_, methodName_, argument_);
}

void Component::sendScriptEvent(int action) {
    if (scriptType_ == 1 && g_host) g_host->sendComponentEvent(*this, action);
}

void Component::update(float) {
    sendScriptEvent(4);
    callScriptHandler();
}

void Component::onEnter() { sendScriptEvent(0); }
void Component::onExit() { sendScriptEvent(1); }
void Component::onAdd() { sendScriptEvent(2); }
void Component::onRemove() { sendScriptEvent(3); }

}  // namespace engine
