#pragma once
// The listener family the dispatcher calls. A listener runs its native callbacks, or, when a
// script target was set (setScriptCallback), calls the script with the listener's argument
// format instead. Script targets come from the script host through ListenerScriptTarget, so
// this layer never sees the interpreter.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/InputEvents.h"

namespace engine {

class WeakRef;

// A script callable held by a listener; the script host implements it (the call formats are
// "(OBi)", "(OsII)", "(Offd)", "(Offfd)", "(OiO)" and "(OO)", the event's wrapper first).
class ListenerScriptTarget {
public:
    virtual ~ListenerScriptTarget() = default;
    virtual void callKeyboard(Event& event, bool pressed, int keyCode) = 0;
    virtual void callHotKey(Event& event, const std::string& name, unsigned modifiers, unsigned keyCode) = 0;
    virtual void callAcceleration(Event& event, float x, float y, double timestamp) = 0;
    virtual void callGyro(Event& event, float x, float y, float z, double timestamp) = 0;
    // values: button, cursor x, cursor y (and scroll x, scroll y for a scroll).
    virtual void callMouse(Event& event, int mouseType, int button, const std::vector<float>& values) = 0;
    virtual void callCustom(EventCustom& event) = 0;
};

// Makes a target for a script object; null for an object that cannot be called.
using ListenerScriptTargetFactory = std::unique_ptr<ListenerScriptTarget> (*)(void* object);
void setListenerScriptTargetFactory(ListenerScriptTargetFactory factory);

class EventListener : public Ref {
public:
    enum class Type {
        Unknown = 0,
        TouchOneByOne = 1,
        TouchAllAtOnce = 2,
        Keyboard = 3,
        Mouse = 4,
        Acceleration = 5,
        Focus = 6,
        Controller = 7,
        Custom = 8,
        Gyro = 9,
        HotKey = 10
    };
    using ListenerID = std::string;

    ~EventListener() override;
    // The dispatcher skips a listener that answers false.
    virtual bool checkAvailable() { return static_cast<bool>(onEvent_); }
    virtual EventListener* clone() = 0;
    // The last release drops the script target before the object is queued.
    void onRelease() override { scriptTarget_.reset(); }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // A bound method is held weakly by its instance, another callable strongly; anything
    // else clears the target.
    void setScriptCallback(void* object);
    ListenerScriptTarget* getScriptTarget() const { return scriptTarget_.get(); }

    Type getType() const { return type_; }
    const ListenerID& getListenerID() const { return listenerId_; }
    void onEvent(Event* event) {
        if (onEvent_) onEvent_(event);
    }

    // Kept by the dispatcher.
    bool isRegistered() const { return registered_; }
    void setRegistered(bool registered) { registered_ = registered; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    int getFixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int priority) { fixedPriority_ = priority; }
    // The node of a scene-graph listener while it lives (null once it is gone or for
    // fixed-priority listeners).
    DirectorNode* getAssociatedNode() const;
    void setAssociatedNode(DirectorNode* node);
    bool hasAssociatedNode() const { return nodeLink_ != nullptr; }

protected:
    EventListener() = default;
    bool initListener(Type type, ListenerID listenerId, std::function<void(Event*)> onEvent);

    std::function<void(Event*)> onEvent_;

private:
    Type type_ = Type::Unknown;
    ListenerID listenerId_;
    std::unique_ptr<ListenerScriptTarget> scriptTarget_;
    WeakRef* nodeLink_ = nullptr;
    int fixedPriority_ = 0;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_keyboard";
    static EventListenerKeyboard* create();
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;

public:
    // Second construction step, used by create.
    bool init();
};

class EventListenerMouse : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_mouse";
    static EventListenerMouse* create();
    bool checkAvailable() override { return true; }
    EventListenerMouse* clone() override;

    std::function<void(EventMouse*)> onMouseDown, onMouseUp, onMouseMove, onMouseScroll;

public:
    // Second construction step, used by create.
    bool init();
};

// The acceleration and gyroscope listeners differ only in their event, ID and script format.
class EventListenerAcceleration : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_acceleration";
    using Callback = std::function<void(const Acceleration&, Event*)>;
    static EventListenerAcceleration* create(Callback callback);
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

public:
    bool init(Type type, const char* listenerId, Callback callback);

protected:
    Callback onSample_;
};

class EventListenerGyro : public EventListenerAcceleration {
public:
    static constexpr const char* kListenerId = "__cc_gyro";
    static EventListenerGyro* create(Callback callback);
    EventListenerGyro* clone() override;
};

// System hot keys: the id table lives here; registration answers as the platform allows.
class EventListenerHotKey : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_hotkey";
    static EventListenerHotKey* create();
    bool checkAvailable() override { return getScriptTarget() != nullptr; }
    EventListenerHotKey* clone() override;

    bool registerHotKey(const std::string& name, unsigned modifiers, unsigned keyCode);
    void unregisterHotKey(const std::string& name);
    void unregisterAllHotKeys();
    const std::map<std::string, int>& getHotKeys() const { return hotKeys_; }
    // The name registered under the id, "" when none.
    std::string nameOfId(int id) const;

public:
    // Second construction step, used by create.
    bool init();
    std::map<std::string, int> hotKeys_;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_touch_one_by_one";
    static EventListenerTouchOneByOne* create();
    bool checkAvailable() override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved, onTouchEnded, onTouchCancelled;

    // Touches whose began this listener answered true (compared only, never dereferenced).
    std::vector<Touch*> claimedTouches;

public:
    // Second construction step, used by create.
    bool init();
    bool swallowTouches_ = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_touch_all_at_once";
    static EventListenerTouchAllAtOnce* create();
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

public:
    // Second construction step, used by create.
    bool init();
};

class EventListenerFocus : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_focus_event";
    static EventListenerFocus* create();
    bool checkAvailable() override { return static_cast<bool>(onFocusChanged); }
    EventListenerFocus* clone() override;

    std::function<void(void* lost, void* gained)> onFocusChanged;

public:
    // Second construction step, used by create.
    bool init();
};

class EventListenerController : public EventListener {
public:
    static constexpr const char* kListenerId = "__cc_controller";
    static EventListenerController* create();
    bool checkAvailable() override { return true; }
    EventListenerController* clone() override;

    std::function<void(Controller*, Event*)> onConnected, onDisconnected;
    std::function<void(Controller*, int key, Event*)> onKeyDown, onKeyUp, onKeyRepeat, onAxisEvent;

public:
    // Second construction step, used by create.
    bool init();
};

// Named custom events: the listener ID is the event name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback = {});
    bool checkAvailable() override { return true; }
    EventListenerCustom* clone() override;

public:
    // Second construction step, used by create.
    bool init(const std::string& eventName, std::function<void(EventCustom*)> callback);

private:
    std::function<void(EventCustom*)> onCustomEvent_;
};

}  // namespace engine
