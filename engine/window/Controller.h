#pragma once
// The keyboard as a game controller: one controller, "win32_keyboard" with id 0, turns the
// keys of a process-wide key map into stick-axis and button events. Controller keys 1000 to
// 1003 are the stick axes, 1004 to 1023 the buttons, 992 to 999 the negative and positive
// halves of the four axes. Game thread only.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/window/InputEvents.h"

namespace engine {

class EventDispatcher;
class EventListenerKeyboard;

struct KeyStatus {
    bool isPressed = false;
    float value = 0;
    bool isAnalog = false;
};

class Controller {
public:
    static constexpr int kFirstAxis = 1000;
    static constexpr int kLastKey = 1023;
    static constexpr int kFirstHalfAxis = 992;

    Controller();
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Makes the keyboard controller once; every call dispatches its connected event.
    static void startDiscoveryController();
    static const std::vector<Controller*>& getAllControllers();
    // Forgets the controller (its destructor dispatches the disconnection).
    static void stopDiscoveryController();
    // Adds or replaces entries of the key map (controller key to engine key code).
    static void modifyKeyboardKeyCodeMap(const std::map<int, int>& entries);
    // Ordered by controller key: when several keys share an engine key code the lowest wins.
    static const std::map<int, int>& keyboardKeyCodeMap();

    const std::string& getDeviceName() const { return deviceName_; }
    int getDeviceId() const { return deviceId_; }
    int getTag() const { return controllerTag_; }
    void setTag(int tag) { controllerTag_ = tag; }
    // A key not yet seen is added as not pressed.
    const KeyStatus& getKeyStatus(int key);
    const KeyStatus& getPreviousKeyStatus(int key);

    void onButtonEvent(int key, bool isPressed, float value, bool isAnalog);
    void onAxisEvent(int axis, float value, bool isAnalog);

private:
    void onKey(int engineCode, bool pressed);

    std::unordered_map<int, KeyStatus> allKeyStatus_;
    std::unordered_map<int, KeyStatus> allKeyPrevStatus_;
    std::string deviceName_ = "win32_keyboard";
    int deviceId_ = 0;
    int controllerTag_ = -1;
    EventDispatcher* eventDispatcher_ = nullptr;
    EventController* connectEvent_ = nullptr;
    EventController* keyEvent_ = nullptr;
    EventController* axisEvent_ = nullptr;
    EventListenerKeyboard* keyboardListener_ = nullptr;
};

}  // namespace engine
