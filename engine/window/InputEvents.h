#pragma once
// The events the dispatcher carries: touches, keys, mouse, acceleration and gyroscope samples,
// focus changes, controller changes, hot keys and named custom events. Events are Refs so a
// script may keep the wrapper it was handed; the dispatcher's caller makes one per dispatch
// and releases it afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class DirectorNode;
class Touch;
class Controller;

class Event : public Ref {
public:
    enum class Type { Touch = 0, Keyboard, Acceleration, Mouse, Focus, Controller, Custom, Gyro, HotKey };

    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // Listeners after the current one do not see the event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the scene-graph listener being called, null for fixed-priority listeners and
    // once the dispatch is over.
    DirectorNode* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(DirectorNode* node) { currentTarget_ = node; }

private:
    Type type_;
    bool stopped_ = false;
    DirectorNode* currentTarget_ = nullptr;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(int keyCode, bool pressed) : Event(Type::Keyboard), keyCode_(keyCode), pressed_(pressed) {}
    int getKeyCode() const { return keyCode_; }
    bool isPressed() const { return pressed_; }

private:
    int keyCode_;
    bool pressed_;
};

class EventMouse : public Event {
public:
    enum MouseEventType { kMouseNone = 0, kMouseDown = 1, kMouseUp = 2, kMouseMove = 3, kMouseScroll = 4 };
    static constexpr int kButtonUnset = -1;

    explicit EventMouse(MouseEventType type) : Event(Type::Mouse), mouseType_(type) {}
    MouseEventType getMouseEventType() const { return mouseType_; }
    void setCursorPosition(float x, float y) { cursorX_ = x, cursorY_ = y; }
    float getCursorX() const { return cursorX_; }
    float getCursorY() const { return cursorY_; }
    void setMouseButton(int button) { button_ = button; }
    int getMouseButton() const { return button_; }
    void setScrollData(float x, float y) { scrollX_ = x, scrollY_ = y; }
    float getScrollX() const { return scrollX_; }
    float getScrollY() const { return scrollY_; }

private:
    MouseEventType mouseType_;
    int button_ = kButtonUnset;
    float cursorX_ = 0, cursorY_ = 0, scrollX_ = 0, scrollY_ = 0;
};

class EventTouch : public Event {
public:
    enum EventCode { kBegan = 0, kMoved = 1, kEnded = 2, kCancelled = 3 };

    EventTouch(int code, std::vector<Touch*> touches) : Event(Type::Touch), code_(code), touches_(std::move(touches)) {}
    int getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    int code_;
    std::vector<Touch*> touches_;
};

// Acceleration and gyroscope samples share one layout.
struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& sample, Type type = Type::Acceleration)
        : Event(type), sample_(sample) {}
    const Acceleration& getSample() const { return sample_; }

private:
    Acceleration sample_;
};

class EventGyro : public EventAcceleration {
public:
    explicit EventGyro(const Acceleration& sample) : EventAcceleration(sample, Type::Gyro) {}
};

// Focus moves between two widgets (opaque to the dispatcher).
class EventFocus : public Event {
public:
    EventFocus(void* lost, void* gained) : Event(Type::Focus), lost_(lost), gained_(gained) {}
    void* getWidgetLoseFocus() const { return lost_; }
    void* getWidgetGetFocus() const { return gained_; }

private:
    void* lost_;
    void* gained_;
};

class EventHotKey : public Event {
public:
    EventHotKey(int id, std::uint16_t modifiers, std::uint16_t keyCode)
        : Event(Type::HotKey), id_(id), modifiers_(modifiers), keyCode_(keyCode) {}
    int getId() const { return id_; }
    std::uint16_t getModifiers() const { return modifiers_; }
    std::uint16_t getKeyCode() const { return keyCode_; }

private:
    int id_;
    std::uint16_t modifiers_;
    std::uint16_t keyCode_;
};

class EventController : public Event {
public:
    enum ControllerEventType { kConnection = 0, kButtonStatusChanged = 1, kAxisStatusChanged = 2 };

    EventController(ControllerEventType kind, Controller* controller, int keyCode)
        : Event(Type::Controller), kind_(kind), controller_(controller), keyCode_(keyCode) {}
    ControllerEventType getControllerEventType() const { return kind_; }
    Controller* getController() const { return controller_; }
    int getKeyCode() const { return keyCode_; }
    void setKeyCode(int keyCode) { keyCode_ = keyCode; }
    bool isConnected() const { return connected_; }
    void setConnectStatus(bool connected) { connected_ = connected; }

private:
    ControllerEventType kind_;
    Controller* controller_;
    int keyCode_;
    bool connected_ = false;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::Custom), name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    ~EventCustom() override;
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    // A script object handed to script listeners; the event holds one reference to it.
    void setUserObject(void* object);
    void* getUserObject() const { return userObject_; }

private:
    std::string name_;
    void* userData_;
    void* userObject_ = nullptr;
};

}  // namespace engine
