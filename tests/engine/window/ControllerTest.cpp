// The keyboard controller: configured keys become axis and button events with their values.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/window/Controller.h"
#include "engine/window/InputDispatcher.h"

namespace engine {
namespace {

// The defaulted comparison lets a test check a whole event list at once, order and values
// included.
struct Seen {
    std::string what;
    int key;
    float value;
    bool operator==(const Seen&) const = default;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks capture the fixture, so TearDown must remove the listener before the
        // fixture goes.
        EventListenerController* listener = EventListenerController::create();
        listener->onConnected = [this](Controller* c, Event*) { seen.push_back({"connected", c->getDeviceId(), 0}); };
        listener->onDisconnected = [this](Controller*, Event*) { seen.push_back({"disconnected", 0, 0}); };
        listener->onKeyDown = [this](Controller*, int key, Event*) { seen.push_back({"down", key, 0}); };
        listener->onKeyUp = [this](Controller*, int key, Event*) { seen.push_back({"up", key, 0}); };
        listener->onAxisEvent = [this](Controller* c, int axis, Event*) {
            // Axis entries carry the value the controller holds at that moment; button entries are
            // recorded with 0.
            seen.push_back({"axis", axis, c->getKeyStatus(axis).value});
        };
        EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
        // Started after the listener is in place, so the connect event is recorded and then
        // cleared. Each test therefore begins with an empty list and a connected controller.
        Controller::startDiscoveryController();
        seen.clear();
    }
    void TearDown() override {
        Controller::stopDiscoveryController();
        EventDispatcher::getInstance()->removeAllEventListeners();
    }
    static void key(int code, bool pressed) {
        auto* event = new EventKeyboard(code, pressed);
        EventDispatcher::getInstance()->dispatchEvent(event);
        // Gives up the creator's reference once the dispatch has returned.
        event->release();
    }
    std::vector<Seen> seen;
};

TEST_F(ControllerTest, DiscoveryMakesOneControllerAndConnectsEveryTime) {
    // SetUp has already started discovery. The second start reports the connection again but adds
    // no second controller.
    Controller::startDiscoveryController();
    ASSERT_EQ(Controller::getAllControllers().size(), 1u);
    EXPECT_EQ(Controller::getAllControllers()[0]->getDeviceName(), "win32_keyboard");
    EXPECT_EQ(seen, (std::vector<Seen>{{"connected", 0, 0}}));
    Controller::stopDiscoveryController();
    EXPECT_EQ(seen.back(), (Seen{"disconnected", 0, 0}));
    EXPECT_TRUE(Controller::getAllControllers().empty());
}

TEST_F(ControllerTest, HalfAxisKeysDriveTheirAxisAndEitherReleaseCentresIt) {
    key(146, true);   // W
    key(146, false);
    key(124, true);   // A
    key(127, true);   // D
    // A is still held here, yet letting go of D sets axis 1000 to 0; the axis does not fall back
    // to -1.
    key(127, false);
    EXPECT_EQ(seen, (std::vector<Seen>{{"axis", 1001, -1}, {"axis", 1001, 0}, {"axis", 1000, -1}, {"axis", 1000, 1},
                                       {"axis", 1000, 0}}));
}

TEST_F(ControllerTest, ButtonsGiveOneDownAndOneUp) {
    key(133, true);  // J
    key(133, false);
    key(6, true);    // escape
    // A key without a mapping leaves no entry, so the list ends with the escape key's down event,
    // 1023.
    key(60, true);   // not mapped
    EXPECT_EQ(seen, (std::vector<Seen>{{"down", 1004, 0}, {"up", 1004, 0}, {"down", 1023, 0}}));
}

TEST_F(ControllerTest, DiscoveryAfterThePurgeFeedsTheKeysAgain) {
    // This removes the fixture's listener too, hence the new one below. Discovery has to be
    // started again, although it was never stopped, before key 133 arrives as 1004.
    EventDispatcher::getInstance()->removeAllEventListeners();
    EventListenerController* listener = EventListenerController::create();
    listener->onKeyDown = [this](Controller*, int key, Event*) { seen.push_back({"down", key, 0}); };
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
    Controller::startDiscoveryController();
    key(133, true);
    EXPECT_EQ(seen, (std::vector<Seen>{{"down", 1004, 0}}));
}

TEST_F(ControllerTest, ModifiedMapSharesAKeyAndTheLowestControllerKeyWins) {
    // Key 124 now belongs to both 992 and 1004. The lower one is served, so pressing it moves axis
    // 1000 and gives no down event for 1004.
    Controller::modifyKeyboardKeyCodeMap({{1004, 124}, {1030, 59}});
    EXPECT_EQ(Controller::keyboardKeyCodeMap().at(1004), 124);
    EXPECT_EQ(Controller::keyboardKeyCodeMap().at(992), 124);
    key(124, true);
    EXPECT_EQ(seen, (std::vector<Seen>{{"axis", 1000, -1}}));
    // The map is shared by all controllers and outlives the test; other tests expect 1004 on key
    // 133.
    Controller::modifyKeyboardKeyCodeMap({{1004, 133}});
}

}  // namespace
}  // namespace engine
