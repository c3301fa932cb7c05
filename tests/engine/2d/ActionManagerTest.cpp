// The action manager: stepping, finishing, pausing, tags and removal during a step.
#include "SceneGraphTestSupport.h"

#include "engine/2d/Action.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/SceneServices.h"

namespace engine::testing {
namespace {

// Steps the action manager by hand and judges it by counters kept in the action, not by anything
// visible. Each test gives actions to a node, calls `update`, then compares the step and stop
// counts with the node's number of running actions. An action reports done once its steps reach
// the limit given to it, and its hook runs inside a step, so a test can change the list in
// mid-update. The test's own reference from `new` keeps the counters readable after the manager
// lets go.
struct CountingAction : FiniteTimeAction {
    int steps = 0, stops = 0, doneAfter;
    std::function<void()> onStep;
    explicit CountingAction(int after) : doneAfter(after) {}
    bool isDone() const override { return steps >= doneAfter; }
    void step(float) override {
        ++steps;
        if (onStep) onStep();
    }
    void stop() override {
        ++stops;
        Action::stop();
    }
};

class Actions : public SceneGraphTest {
protected:
    ActionManager* manager = sceneActionManager();
};

TEST_F(Actions, StepsUntilDoneThenStopsAndDropsTheAction) {
    Node* node = Node::create();
    auto* action = new CountingAction(2);
    node->onEnter();
    node->runAction(action);
    EXPECT_EQ(action->getTarget(), node);
    manager->update(0.1f);
    manager->update(0.1f);
    // With a limit of 2, this third update must neither step the action again nor stop it twice.
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(action->stops, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    action->release();
}

TEST_F(Actions, ANodeThatIsNotRunningKeepsItsActionsWaiting) {
    Node* node = Node::create();
    auto* action = new CountingAction(5);
    node->runAction(action);
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 0);
    node->onEnter();
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 1);
    action->release();
}

TEST_F(Actions, TagsFindAndRemoveAndActionsMayRemoveEachOtherWhileStepping) {
    Node* node = Node::create();
    node->onEnter();
    auto* first = new CountingAction(100);
    auto* second = new CountingAction(100);
    auto* third = new CountingAction(100);
    first->setTag(7), second->setTag(7), third->setTag(8);
    // Runs within the first action's step, before the second has had its turn in the same update,
    // so the second must stay at 0 steps.
    first->onStep = [&] { node->stopAction(second); };
    node->runAction(first);
    node->runAction(second);
    node->runAction(third);
    EXPECT_EQ(node->getActionByTag(8), third);
    manager->update(0.1f);
    EXPECT_EQ(second->steps, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    for (Action* action : {first, second, third}) action->release();
}

}  // namespace
}  // namespace engine::testing
