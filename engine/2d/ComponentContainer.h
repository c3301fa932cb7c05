#pragma once
// A node's components by name; the container holds one reference per entry. The owner
// visits it from its update (plain components only) and forwards its enter and exit.
#include <string>
#include <unordered_map>

#include "engine/2d/Component.h"

namespace engine {

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner) : owner_(owner) {}
    ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // A component of the same name is replaced (logged; its onRemove is not called).
    bool add(Component* component);
    bool remove(const std::string& name);
    bool remove(Component* component);
    // Also ends the owner's update schedule.
    void removeAll();
    void visit(float delta);
    void onEnter();
    void onExit();
    Component* get(const std::string& name) const;
    Component* getComponentByKind(std::uint8_t kind) const;
    bool isEmpty() const { return components_.empty(); }

private:
    void detach(Component* component);

    std::unordered_map<std::string, Component*> components_;
    Node* owner_;
};

}  // namespace engine
