/*
 * Builds the listeners the dispatcher calls and routes an event to a script target or a native
 * callback. Each create runs init, which stores a handler in the base listener; onEvent later runs
 * that handler, which casts the event to the listener's kind and picks the callback. A script
 * target, where the handler looks for one, replaces the native callbacks. Touch listeners store an
 * empty handler, since their callbacks are called from outside. Clones go through create again,
 * because a handler captures the listener it belongs to, and they start without script target,
 * node link or priority.
 */
#include "engine/window/InputListeners.h"

#include "engine/base/Director.h"
#include "engine/base/DirectorLockScope.h"
#include "engine/base/DirectorScene.h"
#include "engine/window/Controller.h"
#include "engine/window/KeyboardCodes.h"
#include "platform/NotAvailable.h"

#include "engine/base/Log.h"

namespace engine {
namespace {

// While this is null, setScriptCallback can only clear a listener's target.
ListenerScriptTargetFactory g_targetFactory = nullptr;

// Takes the interpreter lock for the call when the game thread does not hold it now.
template <class Call>
void underPythonLock(Call&& call) {
    // Without a director there is no lock to take, so the call runs directly.
    if (!Director::hasInstance()) {
        call();
        return;
    }
    DirectorLockScope lock(*Director::getInstance());
    call();
}

// T needs a default constructor and an init reachable from here, which is why the listeners keep
// init public. The result is already autoreleased: a caller that keeps it must retain it.
template <class T, class... Args>
T* createListener(Args&&... args) {
    T* listener = new T;
    if (!listener->init(std::forward<Args>(args)...)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

}  // namespace

void setListenerScriptTargetFactory(ListenerScriptTargetFactory factory) { g_targetFactory = factory; }

EventListener::~EventListener() {
    // Only the weak link is counted; the node itself is never retained by its listener.
    if (nodeLink_) nodeLink_->release();
}

bool EventListener::initListener(Type type, ListenerID listenerId, std::function<void(Event*)> onEvent) {
    type_ = type;
    listenerId_ = std::move(listenerId);
    onEvent_ = std::move(onEvent);
    return true;
}

void EventListener::setScriptCallback(void* object) {
    // A missing factory, a null object or an object the factory refuses all end in a null target,
    // which drops the former one and puts the native callbacks back in charge.
    scriptTarget_ = g_targetFactory && object ? g_targetFactory(object) : nullptr;
}

DirectorNode* EventListener::getAssociatedNode() const {
    return nodeLink_ ? static_cast<DirectorNode*>(nodeLink_->getTarget()) : nullptr;
}

void EventListener::setAssociatedNode(DirectorNode* node) {
    WeakRef* link = node ? node->getWeakRef() : nullptr;
    // Retain before release: setting the same node again may yield the same link, and releasing
    // first could destroy it.
    if (link) link->retain();
    if (nodeLink_) nodeLink_->release();
    nodeLink_ = link;
}

// ---- keyboard ----

EventListenerKeyboard* EventListenerKeyboard::create() { return createListener<EventListenerKeyboard>(); }

bool EventListenerKeyboard::init() {
    return EventListener::initListener(Type::Keyboard, kListenerId, [this](Event* event) {
        auto* key = static_cast<EventKeyboard*>(event);
        if (ListenerScriptTarget* target = getScriptTarget()) {
            // The lock covers only the script call; the native callbacks below run without it.
            underPythonLock([&] { target->callKeyboard(*key, key->isPressed(), key->getKeyCode()); });
            return;
        }
        // A listener may have just one of the two callbacks, so the chosen one can be empty and is
        // tested.
        const auto& callback = key->isPressed() ? onKeyPressed : onKeyReleased;
        if (callback) callback(key->getKeyCode(), event);
    });
}

bool EventListenerKeyboard::checkAvailable() {
    // One callback is enough, so a listener with only onKeyPressed still receives releases and
    // ignores them.
    return getScriptTarget() || onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    EventListenerKeyboard* copy = create();
    if (copy) copy->onKeyPressed = onKeyPressed, copy->onKeyReleased = onKeyReleased;
    return copy;
}

// ---- mouse ----

EventListenerMouse* EventListenerMouse::create() { return createListener<EventListenerMouse>(); }

bool EventListenerMouse::init() {
    return EventListener::initListener(Type::Mouse, kListenerId, [this](Event* event) {
        auto* mouse = static_cast<EventMouse*>(event);
        const int type = mouse->getMouseEventType();
        if (ListenerScriptTarget* target = getScriptTarget()) {
            // Scripts get types 1 to 4; kMouseNone (0) ends here.
            if (type < EventMouse::kMouseDown || type > EventMouse::kMouseScroll) return;
            std::vector<float> values{mouse->getCursorX(), mouse->getCursorY()};
            // A move at (10, 20) passes {10, 20}; a scroll of (0, -1) there passes {10, 20, 0,
            // -1}. The button travels as its own argument, -1 when unset.
            if (type == EventMouse::kMouseScroll) values.insert(values.end(), {mouse->getScrollX(), mouse->getScrollY()});
            target->callMouse(*mouse, type, mouse->getMouseButton(), values);
            return;
        }
        const std::function<void(EventMouse*)>* callback = nullptr;
        switch (type) {
            case EventMouse::kMouseDown: callback = &onMouseDown; break;
            case EventMouse::kMouseUp: callback = &onMouseUp; break;
            case EventMouse::kMouseMove: callback = &onMouseMove; break;
            case EventMouse::kMouseScroll: callback = &onMouseScroll; break;
            // Returning here keeps the null callback pointer from being dereferenced below.
            default: return;
        }
        if (*callback) (*callback)(mouse);
    });
}

EventListenerMouse* EventListenerMouse::clone() {
    EventListenerMouse* copy = create();
    if (copy) {
        copy->onMouseDown = onMouseDown, copy->onMouseUp = onMouseUp;
        copy->onMouseMove = onMouseMove, copy->onMouseScroll = onMouseScroll;
    }
    return copy;
}

// ---- acceleration and gyroscope ----

EventListenerAcceleration* EventListenerAcceleration::create(Callback callback) {
    return createListener<EventListenerAcceleration>(Type::Acceleration, kListenerId, std::move(callback));
}

// Serves both sample kinds: type and listenerId must belong together, and type also selects the
// script call. The cast below fits both, since EventGyro derives from EventAcceleration.
bool EventListenerAcceleration::init(Type type, const char* listenerId, Callback callback) {
    onSample_ = std::move(callback);
    const bool gyro = type == Type::Gyro;
    return EventListener::initListener(type, listenerId, [this, gyro](Event* event) {
        // Unlike the keyboard's, the native callback here also runs under the lock.
        underPythonLock([&] {
            const Acceleration& sample = static_cast<EventAcceleration*>(event)->getSample();
            if (ListenerScriptTarget* target = getScriptTarget()) {
                // Scripts get the axes narrowed to float while the timestamp stays double. Only
                // the gyroscope call passes z: an acceleration sample (0.1, 0.2, 0.9) reaches the
                // script as 0.1 and 0.2, but a native callback sees all three.
                const auto x = static_cast<float>(sample.x), y = static_cast<float>(sample.y);
                if (gyro) target->callGyro(*event, x, y, static_cast<float>(sample.z), sample.timestamp);
                else target->callAcceleration(*event, x, y, sample.timestamp);
            } else if (onSample_) {
                onSample_(sample, event);
            }
        });
    });
}

bool EventListenerAcceleration::checkAvailable() {
    // The base test passes once init has stored the handler, so the second half decides.
    return EventListener::checkAvailable() && (onSample_ || getScriptTarget());
}

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onSample_); }

EventListenerGyro* EventListenerGyro::create(Callback callback) {
    auto* listener = new EventListenerGyro;
    // The result can be ignored because init only passes on initListener's answer, which is true.
    listener->init(Type::Gyro, kListenerId, std::move(callback));
    listener->autorelease();
    return listener;
}

// This create is the gyroscope's own, so the copy keeps the gyroscope type and listener ID.
EventListenerGyro* EventListenerGyro::clone() { return create(onSample_); }

// ---- hot keys ----

EventListenerHotKey* EventListenerHotKey::create() { return createListener<EventListenerHotKey>(); }

// There is no native callback: without a script target the event is dropped.
bool EventListenerHotKey::init() {
    return EventListener::initListener(Type::HotKey, kListenerId, [this](Event* event) {
        auto* hotKey = static_cast<EventHotKey*>(event);
        if (ListenerScriptTarget* target = getScriptTarget())
            target->callHotKey(*hotKey, nameOfId(hotKey->getId()), hotKey->getModifiers(), hotKey->getKeyCode());
    });
}

// The copy has an empty id table and stays unavailable until it gets a script callback of its own.
EventListenerHotKey* EventListenerHotKey::clone() { return create(); }

// X11 has no system-wide hot keys for a plain client: every registration is refused.
bool EventListenerHotKey::registerHotKey(const std::string&, unsigned, unsigned keyCode) {
    (void)hotKeyVirtualKey(static_cast<int>(keyCode));
    // The refusal leaves hotKeys_ as it was.
    platform::reportNotAvailable("system hot keys");
    logError("EventListenerHotKey RegisterHotKey failed!");
    return false;
}

void EventListenerHotKey::unregisterHotKey(const std::string& name) { hotKeys_.erase(name); }

void EventListenerHotKey::unregisterAllHotKeys() { hotKeys_.clear(); }

// Searches by value in name order, so if two names shared an id the alphabetically first would
// win.
std::string EventListenerHotKey::nameOfId(int id) const {
    for (const auto& [name, value] : hotKeys_)
        if (value == id) return name;
    return "";
}

// ---- touches ----

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createListener<EventListenerTouchOneByOne>();
}

// The dispatcher calls the touch callbacks itself.
bool EventListenerTouchOneByOne::init() { return EventListener::initListener(Type::TouchOneByOne, kListenerId, {}); }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    EventListenerTouchOneByOne* copy = create();
    if (copy) {
        copy->onTouchBegan = onTouchBegan, copy->onTouchMoved = onTouchMoved;
        copy->onTouchEnded = onTouchEnded, copy->onTouchCancelled = onTouchCancelled;
        // Claimed touches are left out: the copy has answered no began, so it must not receive
        // moves or ends of touches the original claimed.
        copy->swallowTouches_ = swallowTouches_;
    }
    return copy;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createListener<EventListenerTouchAllAtOnce>();
}

bool EventListenerTouchAllAtOnce::init() { return EventListener::initListener(Type::TouchAllAtOnce, kListenerId, {}); }

// The base check would answer false here because the stored handler is empty, so the callbacks
// themselves are tested.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    EventListenerTouchAllAtOnce* copy = create();
    if (copy) {
        copy->onTouchesBegan = onTouchesBegan, copy->onTouchesMoved = onTouchesMoved;
        copy->onTouchesEnded = onTouchesEnded, copy->onTouchesCancelled = onTouchesCancelled;
    }
    return copy;
}

// ---- focus ----

EventListenerFocus* EventListenerFocus::create() { return createListener<EventListenerFocus>(); }

// Focus changes go to the native callback only; a script target is not consulted.
bool EventListenerFocus::init() {
    return EventListener::initListener(Type::Focus, kListenerId, [this](Event* event) {
        auto* focus = static_cast<EventFocus*>(event);
        if (onFocusChanged) onFocusChanged(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
    });
}

EventListenerFocus* EventListenerFocus::clone() {
    EventListenerFocus* copy = create();
    if (copy) copy->onFocusChanged = onFocusChanged;
    return copy;
}

// ---- controller ----

EventListenerController* EventListenerController::create() { return createListener<EventListenerController>(); }

bool EventListenerController::init() {
    return EventListener::initListener(Type::Controller, kListenerId, [this](Event* event) {
        auto* change = static_cast<EventController*>(event);
        Controller* controller = change->getController();
        const int key = change->getKeyCode();
        switch (change->getControllerEventType()) {
            case EventController::kConnection: {
                const auto& callback = change->isConnected() ? onConnected : onDisconnected;
                if (callback) callback(controller, event);
                break;
            }
            case EventController::kButtonStatusChanged: {
                // The key states are read from the controller, so a button event without one is
                // ignored.
                if (!controller) break;
                const bool now = controller->getKeyStatus(key).isPressed;
                const bool before = controller->getPreviousKeyStatus(key).isPressed;
                // Up before and up now is no change, so nothing is called. Past this line a key
                // that is up must have been down.
                if (now == before && !now) break;
                // Down now and up before gives onKeyDown, up now gives onKeyUp, and down both
                // times gives onKeyRepeat. This relies on the controller holding both the current
                // and the previous state when the event is dispatched.
                const auto& callback = now && !before ? onKeyDown : !now ? onKeyUp : onKeyRepeat;
                if (callback) callback(controller, key, event);
                break;
            }
            case EventController::kAxisStatusChanged:
                if (onAxisEvent) onAxisEvent(controller, key, event);
                break;
        }
    });
}

EventListenerController* EventListenerController::clone() {
    EventListenerController* copy = create();
    if (copy) {
        copy->onConnected = onConnected, copy->onDisconnected = onDisconnected;
        copy->onKeyDown = onKeyDown, copy->onKeyUp = onKeyUp;
        copy->onKeyRepeat = onKeyRepeat, copy->onAxisEvent = onAxisEvent;
    }
    return copy;
}

// ---- custom ----

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, std::function<void(EventCustom*)> callback) {
    return createListener<EventListenerCustom>(eventName, std::move(callback));
}

// The event name becomes the listener ID, which is how the dispatcher matches custom events to
// this listener.
bool EventListenerCustom::init(const std::string& eventName, std::function<void(EventCustom*)> callback) {
    onCustomEvent_ = std::move(callback);
    return EventListener::initListener(Type::Custom, eventName, [this](Event* event) {
        auto* custom = static_cast<EventCustom*>(event);
        if (ListenerScriptTarget* target = getScriptTarget()) target->callCustom(*custom);
        else if (onCustomEvent_) onCustomEvent_(custom);
    });
}

// The name is recovered from the listener ID, where init put it.
EventListenerCustom* EventListenerCustom::clone() { return create(getListenerID(), onCustomEvent_); }

}  // namespace engine
