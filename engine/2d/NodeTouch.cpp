// Node: its touch listener and the touches it hands to its script.
#include "engine/2d/Node.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputListeners.h"

namespace engine {

namespace {
// One handler serves the touches of all nodes. It may be empty, so each use tests it first.
NodeTouchScriptHandler g_touchHandler;
// The kind tells the handler what its untyped touches pointer is: a Touch for kOneTouch, the
// address of a vector of Touch pointers for kTouchList.
constexpr int kOneTouch = 2, kTouchList = 3;
}  // namespace

void setNodeTouchScriptHandler(NodeTouchScriptHandler handler) { g_touchHandler = std::move(handler); }

// The Node constructor stores this result, so a node built before a handler is set starts with
// type 0 and sendTouchToScript skips it even after one is installed.
int nodeScriptTypeAtConstruction() { return g_touchHandler ? 1 : 0; }

// Phases run 0 began, 1 moved, 2 ended, 3 cancelled. Without a script the result is true, so
// onTouchBegan then answers true; the other callbacks drop the result.
bool Node::sendTouchToScript(int kind, int phase, const void* touches, Event* event) {
    if (scriptType_ != 1 || !g_touchHandler) return true;
    return g_touchHandler(kind, phase, this, touches, event);
}

bool Node::onTouchBegan(Touch* touch, Event* event) { return sendTouchToScript(kOneTouch, 0, touch, event); }
void Node::onTouchMoved(Touch* touch, Event* event) { sendTouchToScript(kOneTouch, 1, touch, event); }
void Node::onTouchEnded(Touch* touch, Event* event) { sendTouchToScript(kOneTouch, 2, touch, event); }
void Node::onTouchCancelled(Touch* touch, Event* event) { sendTouchToScript(kOneTouch, 3, touch, event); }
void Node::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    sendTouchToScript(kTouchList, 0, &touches, event);
}
void Node::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    sendTouchToScript(kTouchList, 1, &touches, event);
}
void Node::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    sendTouchToScript(kTouchList, 2, &touches, event);
}
void Node::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    sendTouchToScript(kTouchList, 3, &touches, event);
}

// The touch mode and swallow flag are read only while the listener is built here, which is why
// their setters have to renew it.
void Node::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = eventDispatcher();
    if (!enabled) {
        if (touchListener_) dispatcher->removeEventListener(touchListener_);
        touchListener_ = nullptr;
        return;
    }
    if (touchListener_) return;
    if (touchMode_ == kTouchModeOneByOne) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallowsTouches_);
        // The lambdas hold a bare this and go through the node's methods, so the listener must not
        // outlive the node; ~Node removes the target's listeners.
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        touchListener_ = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        touchListener_ = listener;
    }
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

// Does nothing while touch is off: the new settings are then picked up by the next
// setTouchEnabled(true).
void Node::renewTouchListener() {
    if (!touchEnabled_) return;
    if (touchListener_) eventDispatcher()->removeEventListener(touchListener_);
    // Both fields must be cleared first, as setTouchEnabled returns early on an unchanged flag and
    // builds no listener while one is still held.
    touchListener_ = nullptr;
    touchEnabled_ = false;
    setTouchEnabled(true);
}

void Node::setTouchMode(int mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    renewTouchListener();
}

void Node::setSwallowsTouches(bool swallow) {
    if (swallow == swallowsTouches_) return;
    swallowsTouches_ = swallow;
    renewTouchListener();
}

}  // namespace engine
