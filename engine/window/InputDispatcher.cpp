/*
 * Keeps event listeners grouped by listener id and delivers events to them in priority order. Each
 * group has a list sorted by fixed priority and an unsorted list of listeners tied to nodes, which
 * orderedListeners ranks by draw order at each dispatch. Dispatching works on a retained copy of
 * the lists, so callbacks may add or remove listeners; usable is asked again before each call to
 * skip those that have dropped out. Touches take a path of their own, with claims per listener.
 * The dispatcher holds one reference to each registered listener, taken in addListener and given
 * back in removeIf.
 */
#include "engine/window/InputDispatcher.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/window/Touch.h"

namespace engine {
namespace {

EventDispatcher* g_instance = nullptr;

EventListener::ListenerID listenerIdOf(const Event& event) {
    switch (event.getType()) {
        case Event::Type::Keyboard: return EventListenerKeyboard::kListenerId;
        case Event::Type::Acceleration: return EventListenerAcceleration::kListenerId;
        case Event::Type::Gyro: return EventListenerGyro::kListenerId;
        case Event::Type::Mouse: return EventListenerMouse::kListenerId;
        case Event::Type::Focus: return EventListenerFocus::kListenerId;
        case Event::Type::Controller: return EventListenerController::kListenerId;
        case Event::Type::HotKey: return EventListenerHotKey::kListenerId;
        // A custom event is looked up by its own name, so each name forms a group in the same map
        // as the built-in kinds.
        case Event::Type::Custom: return static_cast<const EventCustom&>(event).getEventName();
        // dispatchEvent sends touches to dispatchTouchEvent, which looks up its two listener ids
        // itself, so this case is not used for a lookup.
        case Event::Type::Touch: break;
    }
    return "";
}

void releaseAll(const std::vector<EventListener*>& listeners) {
    for (EventListener* listener : listeners) listener->release();
}

void eraseTouch(std::vector<Touch*>& touches, Touch* touch) {
    touches.erase(std::remove(touches.begin(), touches.end(), touch), touches.end());
}

}  // namespace

EventDispatcher* EventDispatcher::create() { return new EventDispatcher; }

EventDispatcher* EventDispatcher::getInstance() {
    if (!g_instance) {
        // Stored before the director is touched, so a call back into getInstance from there finds
        // this instance instead of making a second one.
        g_instance = new EventDispatcher;
        Director* director = Director::getInstance();
        if (!director->getEventDispatcher()) director->setEventDispatcher(g_instance);
    }
    return g_instance;
}

void EventDispatcher::destroyInstance() {
    if (!g_instance) return;
    // The hasInstance test keeps shutdown from creating a new director just to detach from it.
    if (Director::hasInstance() && Director::getInstance()->getEventDispatcher() == g_instance)
        Director::getInstance()->setEventDispatcher(nullptr);
    EventDispatcher* instance = g_instance;
    g_instance = nullptr;
    // Listeners go now and not only in the destructor, since another holder of a reference may
    // keep the dispatcher alive past the release.
    instance->removeIf([](EventListener*) { return true; });
    instance->release();
}

EventDispatcher::~EventDispatcher() { removeIf([](EventListener*) { return true; }); }

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->setRegistered(true);
    Listeners& group = listeners_[listener->getListenerID()];
    if (listener->hasAssociatedNode()) {
        // Appended without sorting: draw order can change from frame to frame, so the order is
        // worked out at dispatch.
        group.sceneGraph.push_back(listener);
        return;
    }
    // upper_bound puts the listener behind others of equal priority, so these run in the order
    // they were added. With -1, 1, 1, 5 present, a new 1 goes in just before the 5.
    auto after = std::upper_bound(group.fixed.begin(), group.fixed.end(), listener,
                                  [](EventListener* a, EventListener* b) { return a->getFixedPriority() < b->getFixedPriority(); });
    group.fixed.insert(after, listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, DirectorNode* node) {
    // A registered listener is refused, since a second entry would call it twice and take a second
    // reference.
    if (!listener || !node || listener->isRegistered()) return;
    if (!listener->checkAvailable()) {
        logError("EventDispatcher: invalid listener %p", static_cast<void*>(listener));
        return;
    }
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->isRegistered()) return;
    // orderedListeners picks fixed listeners below and above 0, with the scene graph in between,
    // so one at 0 would be kept but not called.
    if (fixedPriority == 0) {
        const std::string stack = currentScriptStack();
        logError("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners%s%s",
                 stack.empty() ? "" : ", py stack:\n: ", stack.c_str());
        return;
    }
    if (!listener->checkAvailable()) {
        logError("EventDispatcher: invalid listener %p", static_cast<void*>(listener));
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 places the callback after the scene-graph listeners of the same event.
    if (listener) addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// The shared path of all removals. It visits every group and drops the listeners for which test
// returns true, keeping the others in order. Emptied groups stay in the map, so references to a
// group remain valid.
void EventDispatcher::removeIf(const std::function<bool(EventListener*)>& test) {
    for (auto& [id, group] : listeners_) {
        for (auto* list : {&group.fixed, &group.sceneGraph}) {
            // Every dispatch sweeps for gone nodes: a list with nothing to drop is left untouched.
            if (std::none_of(list->begin(), list->end(), std::cref(test))) continue;
            std::vector<EventListener*> kept;
            for (EventListener* listener : *list) {
                if (!test(listener)) {
                    kept.push_back(listener);
                    continue;
                }
                // The flag is cleared before the release because a running dispatch may still hold
                // this listener in its copy; usable sees the flag there and skips it.
                listener->setRegistered(false);
                listener->release();
            }
            *list = std::move(kept);
        }
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) removeIf([listener](EventListener* l) { return l == listener; });
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    removeIf([type](EventListener* l) { return l->getType() == type; });
}

void EventDispatcher::removeEventListenersForTarget(DirectorNode* node) {
    if (node) removeIf([node](EventListener* l) { return l->getAssociatedNode() == node; });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    removeIf([&eventName](EventListener* l) { return l->getListenerID() == eventName; });
}

void EventDispatcher::removeAllEventListeners() { removeIf([](EventListener*) { return true; }); }

// Affects only listeners tied to exactly this node, not those of its children, and only those
// registered by now. They keep their place and are passed over by usable.
void EventDispatcher::pauseEventListenersForTarget(DirectorNode* node) {
    for (auto& [id, group] : listeners_)
        for (EventListener* listener : group.sceneGraph)
            if (listener->getAssociatedNode() == node) listener->setPaused(true);
}

void EventDispatcher::resumeEventListenersForTarget(DirectorNode* node) {
    for (auto& [id, group] : listeners_)
        for (EventListener* listener : group.sceneGraph)
            if (listener->getAssociatedNode() == node) listener->setPaused(false);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    // Scene-graph listeners are refused since their order comes from drawing, and 0 is refused as
    // in addEventListenerWithFixedPriority.
    if (!listener || !listener->isRegistered() || listener->hasAssociatedNode() || fixedPriority == 0) return;
    // Removal gives up the dispatcher's reference, which may be the last one, so this extra one
    // keeps the listener alive until it is added again. It then stands behind others of the same
    // priority.
    listener->retain();
    removeEventListener(listener);
    listener->setFixedPriority(fixedPriority);
    addListener(listener);
    listener->release();
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerId) const {
    const auto found = listeners_.find(listenerId);
    // Finding the id is not enough, because removeIf leaves empty groups behind.
    return found != listeners_.end() && !(found->second.fixed.empty() && found->second.sceneGraph.empty());
}

// Asked right before each callback, not once per dispatch, because an earlier listener may have
// removed, disabled or paused a later one.
bool EventDispatcher::usable(EventListener* listener) const {
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused() || !listener->checkAvailable())
        return false;
    if (!listener->hasAssociatedNode()) return true;
    DirectorNode* node = listener->getAssociatedNode();
    // A listener tied to a node stays silent when the node is gone or not running.
    return node && node->isRunning();
}

// Builds the call order: negative fixed priorities, then scene-graph listeners with the topmost
// node first, then positive fixed priorities. Each returned listener is retained, and the caller
// must hand the list to releaseAll.
std::vector<EventListener*> EventDispatcher::orderedListeners(const EventListener::ListenerID& listenerId) {
    std::vector<EventListener*> ordered;
    const auto found = listeners_.find(listenerId);
    if (found == listeners_.end()) return ordered;
    const Listeners& group = found->second;
    // Listeners of gone nodes are dropped here: their node can never hear again.
    std::vector<EventListener*> sceneGraph;
    for (EventListener* listener : group.sceneGraph)
        if (listener->getAssociatedNode()) sceneGraph.push_back(listener);
    // Without an order_ source, scene-graph listeners stay in the order they were added.
    if (!sceneGraph.empty() && order_) {
        std::vector<DirectorNode*> drawOrder;
        order_->collectDrawOrder(drawOrder);
        std::unordered_map<DirectorNode*, std::size_t> rank;
        // Ranks start at 1 so that 0 is left for nodes missing from the draw order. If A, B and C
        // are drawn in that order they get 1, 2 and 3; C is heard first and an undrawn node last.
        for (std::size_t i = 0; i < drawOrder.size(); ++i) rank[drawOrder[i]] = i + 1;
        auto rankOf = [&rank](EventListener* l) {
            const auto r = rank.find(l->getAssociatedNode());
            return r == rank.end() ? std::size_t{0} : r->second;
        };
        // The stable sort keeps listeners of the same node in the order they were added.
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&](EventListener* a, EventListener* b) { return rankOf(a) > rankOf(b); });
    }
    for (EventListener* listener : group.fixed)
        if (listener->getFixedPriority() < 0) ordered.push_back(listener);
    ordered.insert(ordered.end(), sceneGraph.begin(), sceneGraph.end());
    for (EventListener* listener : group.fixed)
        if (listener->getFixedPriority() > 0) ordered.push_back(listener);
    for (EventListener* listener : ordered) listener->retain();
    // The sweep covers all groups, not just this id, and rewrites their lists, so it waits until
    // this group has been read.
    removeIf([](EventListener* l) { return l->hasAssociatedNode() && !l->getAssociatedNode(); });
    return ordered;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    // Keeps the event alive if a callback releases it while listeners are still to come.
    event->retain();
    ++dispatchDepth_;
    if (event->getType() == Event::Type::Touch) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
    } else {
        // The list is fixed here: a listener added by a callback first hears the next event.
        const std::vector<EventListener*> ordered = orderedListeners(listenerIdOf(*event));
        for (EventListener* listener : ordered) {
            if (!usable(listener)) continue;
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->onEvent(event);
            if (event->isStopped()) break;
        }
        releaseAll(ordered);
    }
    // A script may keep the event past its dispatch, and the node may go meanwhile.
    event->setCurrentTarget(nullptr);
    --dispatchDepth_;
    event->release();
}

// Runs in two passes. First each touch is offered alone to the one-by-one listeners, which may
// claim and swallow it; then what is left goes to the all-at-once listeners as a group. Both lists
// are taken before any callback runs.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const std::vector<EventListener*> oneByOne = orderedListeners(EventListenerTouchOneByOne::kListenerId);
    const std::vector<EventListener*> allAtOnce = orderedListeners(EventListenerTouchAllAtOnce::kListenerId);
    // A copy, since swallowed touches are taken out of it while the event keeps its full list.
    std::vector<Touch*> remaining = event->getTouches();
    const int code = event->getEventCode();
    for (Touch* touch : event->getTouches()) {
        if (event->isStopped()) break;
        for (EventListener* base : oneByOne) {
            if (!usable(base)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            event->setCurrentTarget(listener->getAssociatedNode());
            auto& claimed = listener->claimedTouches;
            bool claims = false;
            // A claim is made only at the start, by returning true. Moves, ends and cancels reach
            // only listeners holding a claim on that touch, so one that was disabled at the start
            // does not hear the rest.
            if (code == EventTouch::kBegan) {
                claims = listener->onTouchBegan && listener->onTouchBegan(touch, event);
                // The callback may have removed its own listener, which then must not record a
                // claim.
                if (claims && listener->isRegistered()) claimed.push_back(touch);
            } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                claims = true;
                const auto& callback = code == EventTouch::kMoved   ? listener->onTouchMoved
                                       : code == EventTouch::kEnded ? listener->onTouchEnded
                                                                    : listener->onTouchCancelled;
                // The claim is dropped before the callback runs, so the callback already finds the
                // touch gone from claimedTouches.
                if (code != EventTouch::kMoved) eraseTouch(claimed, touch);
                if (callback) callback(touch, event);
            }
            if (event->isStopped()) break;
            // Swallowing needs a claim as well. With touches 1 and 2, a swallowing listener that
            // claims 1 hides it from later one-by-one listeners, and the second pass receives only
            // 2. A claim without swallowing lets the others hear the touch too.
            if (claims && listener->isSwallowTouches()) {
                eraseTouch(remaining, touch);
                break;
            }
        }
    }
    // If every touch was swallowed or the event stopped, the second pass is skipped.
    if (!event->isStopped() && !remaining.empty()) {
        for (EventListener* base : allAtOnce) {
            if (!usable(base)) continue;
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            event->setCurrentTarget(listener->getAssociatedNode());
            const auto& callback = code == EventTouch::kBegan   ? listener->onTouchesBegan
                                   : code == EventTouch::kMoved ? listener->onTouchesMoved
                                   : code == EventTouch::kEnded ? listener->onTouchesEnded
                                                                : listener->onTouchesCancelled;
            if (callback) callback(remaining, event);
            if (event->isStopped()) break;
        }
    }
    // Also reached when the event was stopped, so claims do not outlive their touches.
    forgetEndedTouches(event);
    releaseAll(oneByOne);
    releaseAll(allAtOnce);
}

// An ended touch is forgotten by every listener, also by those that did not hear its end,
// so a later touch at the same address is never taken for it.
void EventDispatcher::forgetEndedTouches(EventTouch* event) {
    if (event->getEventCode() != EventTouch::kEnded && event->getEventCode() != EventTouch::kCancelled) return;
    const auto found = listeners_.find(EventListenerTouchOneByOne::kListenerId);
    if (found == listeners_.end()) return;
    // Goes through the registered lists and not the ordered copy or usable, so paused and disabled
    // listeners lose their claims too.
    for (auto* list : {&found->second.fixed, &found->second.sceneGraph})
        for (EventListener* listener : *list)
            for (Touch* touch : event->getTouches())
                eraseTouch(static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches, touch);
}

void EventDispatcher::dispatchTouches(int code, const std::vector<Touch*>& touches) {
    // No event is created for an empty list, so listeners do not get a touch event without
    // touches.
    if (touches.empty()) return;
    auto* event = new EventTouch(code, touches);
    dispatchEvent(event);
    event->release();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    auto* event = new EventCustom(eventName, userData);
    dispatchEvent(event);
    event->release();
}

void EventDispatcher::dispatchCustomEvent(const char* name) {
    // std::string must not be built from a null pointer, hence the test. The director goes along
    // as the user data.
    dispatchCustomEvent(std::string(name ? name : ""), Director::getInstance());
}

void EventDispatcher::dispatchKeyPressed(int keyCode) {
    // Sends the press only; no release event follows from here.
    auto* event = new EventKeyboard(keyCode, true);
    dispatchEvent(event);
    event->release();
}

}  // namespace engine
