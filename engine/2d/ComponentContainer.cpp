/*
 * Keeps a node's components by name and carries the node's update, enter and exit to them. Adding
 * takes a reference, sets the owner and puts profile components on the director's list; detach()
 * undoes this in reverse. Because component callbacks may change the container, removal empties
 * the map first and visit() works on a copy.
 */
#include "engine/2d/ComponentContainer.h"

#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/ProfileComponent.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

std::string stackText() {
    ComponentScriptHost* host = getComponentScriptHost();
    return host ? host->stackText() : std::string();
}

void setOnDirectorList(Component* component, bool on) {
    // The kind byte is what makes the cast below valid, so kProfile must be used by
    // ProfileComponent objects alone.
    if (component->getKind() != Component::kProfile) return;
    auto* profile = static_cast<ProfileComponent*>(component);
    on ? Director::getInstance()->addUpdateComponent(profile) : Director::getInstance()->removeUpdateComponent(profile);
}

}  // namespace

ComponentContainer::~ComponentContainer() {
    // Components may outlive the container through other references, so their owner is cleared.
    // onRemove() is not called on this path.
    for (auto& [name, component] : components_) {
        setOnDirectorList(component, false);
        component->setOwner(nullptr);
        component->release();
    }
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    // The map key is the name at this moment; a later setName() does not move the entry.
    const std::string name = component->getName();
    const auto found = components_.find(name);
    if (found != components_.end()) {
        logError("ERROR:ComponentContainer already have this kind of component: %s, py stack:\n: %s", name.c_str(),
                 stackText().c_str());
        Component* old = found->second;
        components_.erase(found);
        setOnDirectorList(old, false);
        old->setOwner(nullptr);
        old->release();
    }
    components_[name] = component;
    component->retain();
    component->setOwner(owner_);
    component->onAdd();
    setOnDirectorList(component, true);
    return true;
}

void ComponentContainer::detach(Component* component) {
    setOnDirectorList(component, false);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
}

bool ComponentContainer::remove(const std::string& name) {
    const auto found = components_.find(name);
    if (found == components_.end()) return false;
    Component* component = found->second;
    // Erased before detach(), so onRemove() already finds the name free. The name argument may be
    // the component's own string and must not be read after the release.
    components_.erase(found);
    detach(component);
    return true;
}

// Looks up by the current name, so a component must keep the name it was added under.
bool ComponentContainer::remove(Component* component) { return component && remove(component->getName()); }

void ComponentContainer::removeAll() {
    std::unordered_map<std::string, Component*> taken;
    // onRemove() may add or remove components without disturbing this loop; one added meanwhile
    // goes into the emptied map and stays.
    taken.swap(components_);
    for (auto& [name, component] : taken) detach(component);
    if (owner_) owner_->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (components_.empty()) return;
    // An update may drop the last outside reference to the owner, which is still needed after the
    // loop.
    if (owner_) owner_->retain();
    // A handler may add or remove components: the ones present when the visit began are
    // updated while they are still in the container.
    std::vector<std::pair<std::string, Component*>> plain;
    for (auto& [name, component] : components_)
        if (component->getKind() == Component::kPlain) plain.emplace_back(name, component);
    for (auto& [name, component] : plain) component->retain();
    for (auto& [name, component] : plain) {
        // If A's update removes B, get("B") is null and B is skipped; if it puts another component
        // under that name, the pointers differ and neither is updated in this visit. The reference
        // taken above keeps the old pointer valid for the comparison.
        if (get(name) == component) component->update(delta);
        component->release();
    }
    if (owner_) owner_->release();
}

void ComponentContainer::onEnter() {
    for (auto& [name, component] : components_) component->onEnter();
}

void ComponentContainer::onExit() {
    for (auto& [name, component] : components_) component->onExit();
}

Component* ComponentContainer::get(const std::string& name) const {
    const auto found = components_.find(name);
    return found == components_.end() ? nullptr : found->second;
}

Component* ComponentContainer::getComponentByKind(std::uint8_t kind) const {
    // With several components of one kind, the map's unspecified order decides which is returned.
    for (const auto& [name, component] : components_)
        if (component->getKind() == kind) return component;
    return nullptr;
}

}  // namespace engine
