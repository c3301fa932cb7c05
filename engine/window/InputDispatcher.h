#pragma once
// The director's event dispatcher. Listeners are kept per listener ID; an event goes to the
// listeners of its ID in this order: fixed priorities below 0 (ascending), then scene-graph
// listeners from the front-most node to the back-most (the order the scene layer gives; the
// later a node is drawn, the earlier it hears), then fixed priorities above 0 (ascending).
// Disabled or paused listeners, listeners whose node is gone or not running, and listeners
// whose checkAvailable answers false are skipped; stopPropagation ends the round.
//
// Touches: each touch goes to the one-by-one listeners first. A listener whose began answers
// true claims the touch and alone receives its moves, end or cancel; a claiming listener that
// swallows keeps the touch from the listeners after it and from the all-at-once listeners,
// which then receive the touches nobody swallowed.
//
// Listeners added or removed while an event is dispatched take effect for the next event.
#include <map>
#include <string>
#include <vector>

#include "engine/base/DirectorScene.h"
#include "engine/window/InputListeners.h"

namespace engine {

// Gives the scene-graph order of nodes; the scene layer implements it.
class SceneGraphOrder {
public:
    virtual ~SceneGraphOrder() = default;
    // The nodes of the running scene in drawing order (back to front).
    virtual void collectDrawOrder(std::vector<DirectorNode*>& nodes) = 0;
};

class EventDispatcher : public Ref, public DirectorEvents {
public:
    // The director's dispatcher, made on first use and handed to the director.
    static EventDispatcher* getInstance();
    static void destroyInstance();
    // A dispatcher of its own (the chat window's scene), with one reference for the caller.
    static EventDispatcher* create();

    void setSceneGraphOrder(SceneGraphOrder* order) { order_ = order; }

    void addEventListenerWithSceneGraphPriority(EventListener* listener, DirectorNode* node);
    // Priority 0 is the scene graph's: refused with an error line.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName, std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(DirectorNode* node);
    void removeCustomEventListeners(const std::string& eventName);
    void pauseEventListenersForTarget(DirectorNode* node);
    void resumeEventListenersForTarget(DirectorNode* node);
    void setPriority(EventListener* listener, int fixedPriority);
    bool hasEventListener(const EventListener::ListenerID& listenerId) const;

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    void dispatchTouches(int code, const std::vector<Touch*>& touches);
    // True while an event is being handed to listeners.
    bool isDispatching() const { return dispatchDepth_ > 0; }

    // DirectorEvents
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void dispatchCustomEvent(const char* name) override;
    void dispatchKeyPressed(int keyCode) override;
    void removeAllEventListeners() override;

private:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    struct Listeners {
        std::vector<EventListener*> fixed;       // sorted by priority
        std::vector<EventListener*> sceneGraph;  // in adding order
    };

    void addListener(EventListener* listener);
    void removeIf(const std::function<bool(EventListener*)>& test);
    // The listeners of the ID in calling order, each retained (release with releaseAll).
    std::vector<EventListener*> orderedListeners(const EventListener::ListenerID& listenerId);
    bool usable(EventListener* listener) const;
    void dispatchTouchEvent(EventTouch* event);
    void forgetEndedTouches(EventTouch* event);

    std::map<EventListener::ListenerID, Listeners> listeners_;
    SceneGraphOrder* order_ = nullptr;
    bool enabled_ = true;
    int dispatchDepth_ = 0;
};

}  // namespace engine
