// Node: its components, kept by a container made on first use.
#include "engine/2d/ComponentContainer.h"
#include "engine/2d/Node.h"

namespace engine {

// Forwards a node's component calls to its container, where a null container means no components.
// Removal by pointer deletes the container once it is empty, while removal by name and
// removeAllComponents leave it in place. That is why the update, enter and exit calls test for an
// empty container as well as a null one.
bool Node::addComponent(Component* component) {
    if (!componentContainer_) componentContainer_ = new ComponentContainer(this);
    return componentContainer_->add(component);
}

bool Node::removeComponent(Component* component) {
    if (!componentContainer_) return false;
    // The result is saved first because the container that produced it may be deleted before the
    // return.
    const bool removed = componentContainer_->remove(component);
    if (componentContainer_->isEmpty()) {
        delete componentContainer_;
        componentContainer_ = nullptr;
    }
    return removed;
}

bool Node::removeComponent(const std::string& name) {
    return componentContainer_ && componentContainer_->remove(name);
}

void Node::removeAllComponents() {
    if (componentContainer_) componentContainer_->removeAll();
}

Component* Node::getComponent(const std::string& name) {
    if (componentContainer_) return componentContainer_->get(name);
    scheduleUpdateWithPriority(0);
    return nullptr;
}

Component* Node::getComponentByKind(std::uint8_t kind) const {
    return componentContainer_ ? componentContainer_->getComponentByKind(kind) : nullptr;
}

void Node::update(float dt) {
    if (componentContainer_ && !componentContainer_->isEmpty()) componentContainer_->visit(dt);
}

void Node::enterComponents() {
    if (componentContainer_ && !componentContainer_->isEmpty()) componentContainer_->onEnter();
}

void Node::exitComponents() {
    if (componentContainer_ && !componentContainer_->isEmpty()) componentContainer_->onExit();
}

void Node::deleteComponents() {
    if (!componentContainer_) return;
    componentContainer_->removeAll();
    delete componentContainer_;
    // With the pointer null, a second call returns at once and a later addComponent builds a new
    // container.
    componentContainer_ = nullptr;
}

}  // namespace engine
