// Node: creation, the child tree, names and order, life cycle, actions and schedules.
#include <algorithm>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/2d/NodeRetained.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/window/InputDispatcher.h"

namespace engine {

namespace {
// Shared by all parents and raised by addChildHelper and reorderChild; sortAllChildren uses the
// numbers to order siblings of equal local Z.
std::uint32_t g_globalOrderOfArrival = 0;
}  // namespace

// 32-bit FNV-1a: xor the byte in, then multiply, wrapping modulo 2^32. Reading the bytes as
// unsigned char keeps values from 0x80 up from being sign-extended, so the "a" result 0xE40C292C
// and those of non-ASCII names do not depend on the platform's char.
std::uint32_t nodeNameHash(const std::string& name) {
    std::uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

Node* Node::create() { return createNode<Node>(); }

namespace {
EventDispatcher* g_chatDispatcher = nullptr;
}  // namespace

void Node::setChatEventDispatcher(EventDispatcher* dispatcher) { g_chatDispatcher = dispatcher; }

// Chosen anew at every call, so the answer changes when the node's flag or the installed chat
// dispatcher does. Both must be set, else the global instance is used.
EventDispatcher* Node::eventDispatcher() const {
    return chatWndNode_ && g_chatDispatcher ? g_chatDispatcher : EventDispatcher::getInstance();
}

// The node owns one reference to its scheduler and one to its action manager until the destructor
// or a setter gives it back. Neither pointer is tested before use elsewhere.
Node::Node() {
    scriptType_ = nodeScriptTypeAtConstruction();
    scheduler_ = sceneScheduler();
    scheduler_->retain();
    actionManager_ = sceneActionManager();
    actionManager_->retain();
}

Node::~Node() {
    if (parent_) {
        logError("ERROR: Node:%s should not have parent in dealloc", name_.c_str());
    }
    if (userObject_) userObject_->release();
    // Children held by others outlive this node, so their back pointers are cleared before
    // anything else is torn down. It also keeps a child that dies in the last loop from logging
    // the parent error.
    for (Node* child : children_) child->parent_ = nullptr;
    deleteComponents();
    // Actions and callbacks are dropped while the references are still held; after the releases
    // below the two objects might be gone.
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    actionManager_->release();
    scheduler_->release();
    eventDispatcher()->removeEventListenersForTarget(this);
    delete additionalTransform_;
    delete retainedRecords_;
    delete inverse_;
    if (canvasRef_) canvasRef_->release();
    for (Node* child : children_) child->release();
}

std::string Node::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<Node | Tag = %d", tag_);
    return text;
}

// The format must contain exactly one %s, which receives the script stack.
void Node::logTreeError(const char* format) {
    const std::string stack = currentScriptStack();
    logError(format, stack.c_str());
}

// ---- adding ----

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, -1, name, false);
}

// Sets the tag and leaves the child's name as it was; the overloads that take or reuse a name
// leave the tag alone.
void Node::addChild(Node* child, int localZOrder, int tag) { addChildHelper(child, localZOrder, tag, {}, true); }

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->name_);
}

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_, child->name_);
}

// A child that already has a parent is refused, not moved: it must be removed from the old one
// first. Refusals leave both nodes unchanged, and a null child is ignored without a log.
void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool useTag) {
    if (!child) return;
    if (child->parent_) {
        logTreeError("ERROR:child already added. It can't be added again,py stack:\n: %s");
        return;
    }
    if (child == this) {
        logTreeError("ERROR:add child is itself. It can't be added again,py stack:\n: %s");
        return;
    }
    // An ancestor as a child would close a cycle that every walk of the tree recurses around.
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
        if (ancestor == child) {
            // With A above B above C, C.addChild(A) passes the parent test because A is a root;
            // the walk from C goes to B, then A, and stops here.
            logTreeError("ERROR:add child is an ancestor. It can't be added,py stack:\n: %s");
            return;
        }
    if (children_.empty()) children_.reserve(4);
    transformUpdated_ = true;
    reorderChildDirty_ = true;
    invalidateRetainedRecords();
    // This is the list's own reference; each path that takes the child out of children_ releases
    // it once.
    child->retain();
    children_.push_back(child);
    child->_setLocalZOrder(localZOrder);
    if (useTag)
        child->setTag(tag);
    else
        child->setName(name);
    // The parent must be set before onEnter below, which reads parent_.
    child->setParent(this);
    if (autoChildCameraMask_) {
        child->setCameraMask(cameraMask_, false);
        child->setAutoChildCameraMask(true);
    }
    child->setSecondDrawOrder(secondDrawOrder_);
    child->orderOfArrival_ = ++g_globalOrderOfArrival;
    if (hasClipRect_) child->setClipRect(clipRect_);
    // Under a parent that is not running the child just waits: the parent's own onEnter will reach
    // it through children_.
    if (running_) {
        child->onEnter();
        if (isTransitionFinished_) child->onEnterTransitionDidFinish();
    }
    if (cascadeColorEnabled_) updateCascadeColor();
    if (cascadeOpacityEnabled_) updateCascadeOpacity();
}

// ---- lookup ----

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // The hash only rules out most children cheaply. Names can collide, so the text is still
    // compared.
    const std::uint32_t hash = nodeNameHash(name);
    for (Node* child : children_)
        if (child->hashOfName_ == hash && child->name_ == name) return child;
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match under
// the first child wins over a direct second child of the same name.
Node* Node::getChildByNameRecursive(const std::string& name) const {
    const std::uint32_t hash = nodeNameHash(name);
    for (Node* child : children_) {
        if (child->hashOfName_ == hash && child->name_ == name) return child;
        if (Node* found = child->getChildByNameRecursive(name)) return found;
    }
    return nullptr;
}

bool Node::hasChild(const Node* node) const {
    return std::find(children_.begin(), children_.end(), node) != children_.end();
}

// Name and hash must change together, or the lookups by name would miss this node.
void Node::setName(const std::string& name) {
    name_ = name;
    hashOfName_ = nodeNameHash(name);
}

void Node::setParent(Node* parent) {
    if (parent == parent_) return;
    // Both parents' children change.
    if (parent_) ++parent_->retainEpoch_;
    // The count is part of RetainedRangeKey, so draw records kept under the old value no longer
    // match and the children are visited again.
    if (parent) ++parent->retainEpoch_;
    liveInParent_ = false;
    invalidateRetainedRecords();
    parent_ = parent;
    liveInParent_ = false;
    markTransformDirty();
}

void Node::setUserObject(Ref* object) {
    // Retaining first lets the same object be set again: with one reference left, releasing first
    // would destroy it.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

// Null when the topmost node is not a Scene, as in a detached subtree; a Scene returns itself.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- removing ----

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found != children_.end()) detachChild(child, found - children_.begin(), cleanup);
}

// Takes only the first match in child order; further children with the same tag stay.
void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::unlinkChild(Node* child) {
    child->setParent(nullptr);
    if (hasClipRect_) child->clearClipRect();
    // White and 255 replace the former parent's colour and opacity, so the child no longer shows
    // what it inherited. Nodes whose displayed value already equals their own are skipped.
    if (cascadeColorEnabled_ && !(child->displayedColor_ == child->realColor_))
        child->updateDisplayedColor(Color3B::white());
    if (cascadeOpacityEnabled_ && child->displayedOpacity_ != child->realOpacity_)
        child->updateDisplayedOpacity(255);
}

// The exit hooks run before unlinkChild, so they still see the parent.
void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    if (running_) {
        if (cleanup)
            child->onExitAndCleanup();
        else
            child->onExit();
    }
    unlinkChild(child);
    // The exit hooks may have changed the children: find the child again.
    auto found = std::find(children_.begin(), children_.end(), child);
    // Whoever took the child out of the list also released it; a second release would give back a
    // reference the list no longer owns.
    if (found == children_.end()) return;
    children_.erase(found);
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The hooks then see an empty child list, and whatever they add or remove cannot disturb the
    // loop. Children added meanwhile go into the new list and stay.
    children.swap(children_);
    for (Node* child : children) {
        if (running_)
            child->onExitAndCleanup();
        else
            child->cleanup();
        child->setParent(nullptr);
        if (hasClipRect_) child->clearClipRect();
    }
    // Released in a loop of its own, so every removed child keeps the list's reference until the
    // hooks of all its siblings have run.
    for (Node* child : children) child->release();
}

// Unlike removeChild, it calls no exit hook: destroy() marks the whole subtree and stops its
// actions and callbacks, whether or not this node is running.
void Node::removeChildAndDestroy(Node* child) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    child->destroy();
    unlinkChild(child);
    found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    children_.erase(found);
    child->release();
}

// ---- order ----

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) parent_->reorderChild(this, z);
}

// The child gets a new arrival number even when its Z is unchanged, so it moves behind its equals:
// with A=1 and B=2 at Z 0, reordering A to 0 makes it 3 and the order B, A. setLocalZOrder returns
// early in that case.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    reorderChildDirty_ = true;
    invalidateRetainedRecords();
    child->orderOfArrival_ = ++g_globalOrderOfArrival;
    child->_setLocalZOrder(localZOrder);
}

// Sorting waits for this call, so many reorders cost one sort. Pairs of Z and arrival (0,5),
// (-1,7), (0,3) end up as (-1,7), (0,3), (0,5).
void Node::sortAllChildren() {
    if (!reorderChildDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderChildDirty_ = false;
}

void Node::setGlobalZOrder(float z) {
    globalZOrder_ = z;
    invalidateRetainedRecords();
}

void Node::setGlobalZOrderRecursive(float z) {
    setGlobalZOrder(z);
    for (Node* child : children_) child->setGlobalZOrderRecursive(z);
}

void Node::setSecondDrawOrder(int order) {
    // Values outside 0 to 3 become 3, so -1 and 7 both do. The range is tested before the
    // narrowing, which would turn 256 into 0.
    secondDrawOrder_ = static_cast<std::uint8_t>(order >= 0 && order < 4 ? order : 3);
    markTransformDirty();
}

void Node::setSecondDrawOrderRecursive(int order) {
    setSecondDrawOrder(order);
    for (Node* child : children_) child->setSecondDrawOrderRecursive(order);
}

// ---- life cycle ----

void Node::onEnter() {
    if (parent_ && parent_->chatWndNode_ && !chatWndNode_) {
        chatWndNode_ = true;
        renewTouchListener();  // a listener made before entering moves to the chat dispatcher
    }
    enterComponents();
    isTransitionFinished_ = false;
    // The walk uses a copy because a hook may add or remove children, which would invalidate
    // iterators into children_. The other life cycle walks do the same.
    for (Node* child : std::vector<Node*>(children_)) child->onEnter();
    // Starts what runAction and the schedule calls added in a paused state while the node was not
    // running.
    resume();
    running_ = true;
    destroyed_ = false;
}

void Node::onEnterTransitionDidFinish() {
    isTransitionFinished_ = true;
    for (Node* child : std::vector<Node*>(children_)) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (Node* child : std::vector<Node*>(children_)) child->onExitTransitionDidStart();
}

// Actions and callbacks are only paused, so a later onEnter resumes them. The node stops before
// its children, whereas onEnter resumes it after them.
void Node::onExit() {
    exitComponents();
    pause();
    running_ = false;
    for (Node* child : std::vector<Node*>(children_)) child->onExit();
}

// Actions and callbacks are removed for good, but event listeners are merely paused and stay
// registered.
void Node::onExitAndCleanup() {
    eventDispatcher()->pauseEventListenersForTarget(this);
    running_ = false;
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : std::vector<Node*>(children_)) child->onExitAndCleanup();
}

// Leaves running_ and the event listeners as they are, unlike onExitAndCleanup.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : std::vector<Node*>(children_)) child->cleanup();
}

// The mark is not final: onEnter clears destroyed_ again, though the actions and callbacks dropped
// here do not come back.
void Node::destroy() {
    destroyed_ = true;
    running_ = false;
    eventDispatcher()->pauseEventListenersForTarget(this);
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : std::vector<Node*>(children_)) child->destroy();
}

void Node::pause() {
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
    eventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
    eventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- actions and schedules ----

Action* Node::runAction(Action* action) {
    // The last argument adds the action paused when the node is not running; resume() in onEnter
    // sets it going.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) { actionManager_->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }
void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }
void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const { return actionManager_->getNumberOfRunningActionsInTarget(this); }

void Node::scheduleUpdateWithPriority(int priority) { scheduler_->scheduleUpdate(this, priority, !running_); }
void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    scheduler_->schedule(callback, this, interval, !running_, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }
void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(this); }

// Null is ignored, which keeps the pointer usable without a test. Actions under the old manager
// are removed, not carried over.
void Node::setActionManager(ActionManager* manager) {
    if (manager == actionManager_ || !manager) return;
    actionManager_->removeAllActionsFromTarget(this);
    manager->retain();
    actionManager_->release();
    actionManager_ = manager;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_ || !scheduler) return;
    // Callbacks scheduled so far end here and must be scheduled again with the new scheduler.
    scheduler_->unscheduleAllForTarget(this);
    scheduler->retain();
    scheduler_->release();
    scheduler_ = scheduler;
}

// ---- canvas link ----

void Node::connectToCanvas(Node* canvas, bool recursive) {
    // A canvas is never linked to itself, but the recursion still runs, so calling this on the
    // canvas links its descendants. A null canvas clears the links.
    if (canvas != this) {
        WeakRef* link = canvas ? canvas->getWeakRef() : nullptr;
        // The reference is to the link object, not the canvas, so descendants do not keep their
        // canvas alive.
        if (link) link->retain();
        if (canvasRef_) canvasRef_->release();
        canvasRef_ = link;
        invalidateRetainedRecords();
    }
    if (recursive)
        for (Node* child : children_) child->connectToCanvas(canvas, true);
}

Node* Node::getConnectedCanvas() const {
    return canvasRef_ ? static_cast<Node*>(canvasRef_->getTarget()) : nullptr;
}

}  // namespace engine
