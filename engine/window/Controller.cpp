/*
 * Turns key presses into controller events. The keyboard listener calls onKey, which finds the
 * engine code in the shared key map and passes the controller key to onAxisEvent or onButtonEvent;
 * these save the old status, store the new one and dispatch an event. Discovery puts a controller
 * in the shared list and announces it, and the destructor announces the disconnection and empties
 * the list.
 */
#include "engine/window/Controller.h"

#include "engine/base/Log.h"
#include "engine/window/InputDispatcher.h"

namespace engine {
namespace {

// The defaults are there from the first use: a script may change entries before any controller
// exists, and that must not leave the sticks and the other buttons unmapped.
std::map<int, int>& keyMap() {
    static std::map<int, int> map = {
        {992, 124},  {993, 127},  {994, 146},  {995, 142},  {996, 26},   {997, 27},   {998, 28},
        {999, 29},   {1004, 133}, {1005, 134}, {1006, 135}, {1007, 144}, {1008, 132}, {1009, 138},
        {1010, 143}, {1011, 130}, {1012, 129}, {1013, 131}, {1014, 125}, {1015, 140}, {1016, 139},
        {1017, 77},  {1018, 73},  {1019, 149}, {1020, 147}, {1021, 59},  {1022, 47},  {1023, 6}};
    return map;
}

// Holds plain pointers. startDiscoveryController adds one only when the list is empty, so there is
// at most one entry.
std::vector<Controller*>& controllers() {
    static std::vector<Controller*> list;
    return list;
}

// The axis a half-axis key drives, and the sign of its half.
int axisOfHalf(int key) { return Controller::kFirstAxis + (key - Controller::kFirstHalfAxis) / 2; }
// Halves come in pairs with the negative one first: 992 and 993 give -1 and +1 on axis 1000, 994
// and 995 the same on axis 1001.
float signOfHalf(int key) { return (key - Controller::kFirstHalfAxis) % 2 == 0 ? -1.0f : 1.0f; }
bool isHalfAxis(int key) { return key >= Controller::kFirstHalfAxis && key < Controller::kFirstAxis; }

}  // namespace

Controller::Controller() {
    // Half-axis keys get no entry here, since onKey turns them into axes before a status is
    // stored.
    for (int key = kFirstAxis; key <= kLastKey; ++key) allKeyStatus_[key] = allKeyPrevStatus_[key] = KeyStatus{};
    eventDispatcher_ = EventDispatcher::getInstance();
    eventDispatcher_->retain();
    connectEvent_ = new EventController(EventController::kConnection, this, 0);
    // This event and the axis event are reused: their key code is overwritten before each
    // dispatch.
    keyEvent_ = new EventController(EventController::kButtonStatusChanged, this, 0);
    axisEvent_ = new EventController(EventController::kAxisStatusChanged, this, 0);
    keyboardListener_ = EventListenerKeyboard::create();
    keyboardListener_->retain();
    // The callbacks capture this, so the listener must be removed before the controller is gone;
    // the destructor does so.
    keyboardListener_->onKeyPressed = [this](int code, Event*) { onKey(code, true); };
    keyboardListener_->onKeyReleased = [this](int code, Event*) { onKey(code, false); };
    eventDispatcher_->addEventListenerWithFixedPriority(keyboardListener_, 1);
}

Controller::~Controller() {
    auto& list = controllers();
    if (!list.empty()) {
        Controller* listed = list.front();
        listed->connectEvent_->setConnectStatus(false);
        // Dispatched while the list entry, the statuses and the events still exist, so a listener
        // can still query the controller.
        eventDispatcher_->dispatchEvent(listed->connectEvent_);
        list.clear();
    }
    eventDispatcher_->removeEventListener(keyboardListener_);
    keyboardListener_->release();
    connectEvent_->release();
    keyEvent_->release();
    axisEvent_->release();
    eventDispatcher_->release();
}

void Controller::startDiscoveryController() {
    logDebug("onConnected %s,%d", "win32_keyboard", 0);
    auto& list = controllers();
    // Listed before the connected event goes out, so that a listener finds it through
    // getAllControllers.
    if (list.empty()) list.push_back(new Controller);
    Controller* first = list.front();
    // A purge (a script restart) took every listener away: the keys feed the controller again.
    if (!first->keyboardListener_->isRegistered())
        first->eventDispatcher_->addEventListenerWithFixedPriority(first->keyboardListener_, 1);
    first->connectEvent_->setConnectStatus(true);
    first->eventDispatcher_->dispatchEvent(first->connectEvent_);
}

void Controller::stopDiscoveryController() {
    auto& list = controllers();
    // The destructor empties the list, so a second call finds nothing to delete.
    if (!list.empty()) delete list.front();
}

const std::vector<Controller*>& Controller::getAllControllers() { return controllers(); }

void Controller::modifyKeyboardKeyCodeMap(const std::map<int, int>& entries) {
    // Entries are added or replaced, never erased. Mapping 1004 to code 59 leaves 1021 on 59 as
    // well, and since onKey stops at the lowest key, 1021 then no longer reacts.
    for (const auto& [key, code] : entries) keyMap()[key] = code;
}

const std::map<int, int>& Controller::keyboardKeyCodeMap() { return keyMap(); }

// The reference is to the live entry and changes with later events; copy it to keep a snapshot.
const KeyStatus& Controller::getKeyStatus(int key) { return allKeyStatus_[key]; }

const KeyStatus& Controller::getPreviousKeyStatus(int key) { return allKeyPrevStatus_[key]; }

void Controller::onButtonEvent(int key, bool isPressed, float value, bool isAnalog) {
    // The old status must be saved before it is overwritten, and both are in place before the
    // dispatch so that a listener can compare them.
    allKeyPrevStatus_[key] = allKeyStatus_[key];
    allKeyStatus_[key] = {isPressed, value, isAnalog};
    keyEvent_->setKeyCode(key);
    eventDispatcher_->dispatchEvent(keyEvent_);
}

void Controller::onAxisEvent(int axis, float value, bool isAnalog) {
    allKeyPrevStatus_[axis] = allKeyStatus_[axis];
    // Only the value and the analog flag change; isPressed keeps what it had.
    KeyStatus& status = allKeyStatus_[axis];
    status.value = value;
    status.isAnalog = isAnalog;
    axisEvent_->setKeyCode(axis);
    eventDispatcher_->dispatchEvent(axisEvent_);
}

// Releasing either half of an axis centres the axis, even while the other half is held.
void Controller::onKey(int engineCode, bool pressed) {
    for (const auto& [key, code] : keyMap()) {
        if (code != engineCode) continue;
        // Code 124 belongs to key 992, so pressing it sends -1 on axis 1000 and releasing it sends
        // 0.
        if (isHalfAxis(key)) onAxisEvent(axisOfHalf(key), pressed ? signOfHalf(key) : 0.0f, true);
        else onButtonEvent(key, pressed, pressed ? 1.0f : 0.0f, false);
        // Returning right after the dispatch also means the loop never steps on through a map that
        // a listener has just changed.
        return;
    }
}

}  // namespace engine
