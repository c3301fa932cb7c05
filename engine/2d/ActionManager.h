#pragma once
// The kit's action manager: keeps the running actions of every target and steps them once per
// frame (update). Each target's actions run in the order they were added; a finished action
// is stopped and dropped. Actions and targets are retained while listed. Actions may add or
// remove actions (their own included) while they are stepped.
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Starts the action on the target; a paused target keeps it waiting.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element {
        Node* target;
        std::vector<Action*> actions;  // null slots are removed after the step that made them
        bool paused = false;
    };
    using ElementList = std::list<Element>;

    Element* find(const Node* target) const;
    // Drops the action at the index (released and nulled; erased when not stepping).
    void removeAt(Element& element, std::size_t index);
    void compact(ElementList::iterator element);

    ElementList elements_;
    std::unordered_map<const Node*, ElementList::iterator> index_;
    bool stepping_ = false;
};

}  // namespace engine
