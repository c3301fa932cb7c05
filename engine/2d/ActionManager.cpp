#include "engine/2d/ActionManager.h"

#include <algorithm>

#include "engine/2d/Action.h"
#include "engine/2d/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto found = index_.find(target);
    return found == index_.end() ? nullptr : &*found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        target->retain();
        elements_.push_back(Element{target, {}, paused});
        index_[target] = std::prev(elements_.end());
        element = &elements_.back();
    }
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) return;
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element& element, std::size_t index) {
    Action* action = element.actions[index];
    element.actions[index] = nullptr;
    action->release();
    if (!stepping_) compact(index_.at(element.target));
}

void ActionManager::compact(ElementList::iterator element) {
    auto& actions = element->actions;
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    if (!actions.empty()) return;
    Node* target = element->target;
    index_.erase(target);
    elements_.erase(element);
    target->release();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (const Element& element : elements_) targets.push_back(element.target);
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions[i];
        if (!action) continue;
        element->actions[i] = nullptr;
        action->release();
    }
    if (!stepping_) compact(index_.at(target));
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    auto found = std::find(element->actions.begin(), element->actions.end(), action);
    if (found != element->actions.end()) removeAt(*element, found - element->actions.begin());
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i)
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeAt(*element, i);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    const bool wasStepping = stepping_;
    stepping_ = true;  // null the slots first, compact once
    for (std::size_t i = 0; i < element->actions.size(); ++i)
        if (element->actions[i] && element->actions[i]->getTag() == tag) removeAt(*element, i);
    stepping_ = wasStepping;
    if (!stepping_) compact(index_.at(target));
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (Action* action : element->actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    if (!element) return 0;
    return std::count_if(element->actions.begin(), element->actions.end(), [](Action* a) { return a != nullptr; });
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* element = find(target);
    return element && element->paused;
}

void ActionManager::update(float dt) {
    stepping_ = true;
    // Elements added while stepping are appended and stepped in this pass too.
    for (auto element = elements_.begin(); element != elements_.end(); ++element) {
        if (element->paused) continue;
        for (std::size_t i = 0; i < element->actions.size(); ++i) {
            Action* action = element->actions[i];
            if (!action) continue;
            action->retain();
            action->stepOnce(dt);
            if (element->actions[i] == action && action->isDone()) {
                action->stop();
                element->actions[i] = nullptr;
                action->release();
            }
            action->release();
        }
    }
    stepping_ = false;
    for (auto element = elements_.begin(); element != elements_.end();) {
        auto next = std::next(element);
        compact(element);
        element = next;
    }
}

}  // namespace engine
