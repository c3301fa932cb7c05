#pragma once
// Components: small objects attached to a node by name. A kind byte decides who updates them
// (0 plain: the owner's update; 1 profile: the director, once per frame; 3 inverse
// kinematics: a 3D sprite's visit, after its bones). A component may
// carry a script handler (a target, an optional method name and an argument) that it calls
// with itself and the argument; the script host answers those calls through
// ComponentScriptHost, so this layer never sees the interpreter.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Component;

class ComponentScriptHost {
public:
    virtual ~ComponentScriptHost() = default;
    // The script engine's type (1 for the Python engine).
    virtual int scriptType() = 0;
    // A held reference for the handler target: weak for a method name, strong otherwise.
    virtual void* holdTarget(void* object, bool weakly) = 0;
    // Calls the handler with (component wrapper, argument); a dead weak target calls nothing.
    virtual void callHandler(Component& component, void* target, const std::string& methodName, void* argument) = 0;
    // The component script event: action 0 enter, 1 exit, 2 add, 3 remove, 4 update.
    virtual void sendComponentEvent(Component& component, int action) = 0;
    // The current script stack for error lines.
    virtual std::string stackText() = 0;
};
void setComponentScriptHost(ComponentScriptHost* host);
ComponentScriptHost* getComponentScriptHost();

class Component : public Ref {
public:
    enum Kind : std::uint8_t { kPlain = 0, kProfile = 1, kInverseKinematics = 3 };

    static Component* create();
    ~Component() override;

    virtual bool init() { return true; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual void setOwner(Node* owner) { owner_ = owner; }
    virtual void update(float delta);
    virtual bool serialize(void*) { return true; }
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

    Node* getOwner() const { return owner_; }
    bool isEnabled() const { return enabled_; }
    std::uint8_t getKind() const { return kind_; }
    int getScriptType() const { return scriptType_; }
    const std::string& getMethodName() const { return methodName_; }
    void* getTarget() const { return target_; }
    void* getArgument() const { return argument_; }

    void setScriptHandler(void* target, const std::string& methodName, void* argument);
    void callScriptHandler();

protected:
    Component();
    explicit Component(Kind kind);
    void sendScriptEvent(int action);

private:
    Node* owner_ = nullptr;
    std::string name_;
    Kind kind_;
    std::string methodName_;
    void* target_ = nullptr;
    void* argument_ = nullptr;
    bool enabled_ = true;
    int scriptType_ = 0;
};

}  // namespace engine
