/*
 * Holds the state of a touch and the table through which touches are shared. A touch gets its data
 * from setTouchInfo, and the location getters return what the latest call left behind.
 */
#pragma once
// One touch point in design coordinates (origin top left), and the process-wide table of the
// 15 touch slots shared by every view.
#include <array>
#include <cstdint>
#include <map>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    enum Mode : std::uint8_t { kPlain = 0, kRightButton = 1, kMiddleButton = 2, kSimulated = 3 };

    explicit Touch(std::uint8_t fromChatWindow = 0) : fromChatWindow_(fromChatWindow) {}
    // The first call sets start, previous and current alike, so the first movement is zero. After
    // (10, 20) and then (13, 24), previous and start are both (10, 20); later calls move only
    // previous and current.
    void setTouchInfo(int id, float x, float y, float force = 0, float maxForce = 0);

    int getId() const { return id_; }
    dmath::Vec2 getLocationInView() const { return point_; }
    dmath::Vec2 getPreviousLocationInView() const { return previous_; }
    dmath::Vec2 getStartLocationInView() const { return start_; }
    float getCurrentForce() const { return force_; }
    float getMaxForce() const { return maxForce_; }
    std::uint8_t getMode() const { return mode_; }
    void setMode(std::uint8_t mode) { mode_ = mode; }
    std::uint8_t isFromChatWindow() const { return fromChatWindow_; }

private:
    int id_ = 0;
    // Nothing in this class sets it back, so a new start point needs a new object.
    bool startPointCaptured_ = false;
    std::uint8_t fromChatWindow_;
    dmath::Vec2 start_, point_, previous_;
    float force_ = 0, maxForce_ = 0;
    std::uint8_t mode_ = kPlain;
};

// Slots are raw pointers, null at first; the table itself neither adds nor releases references.
struct TouchTable {
    static constexpr int kSlots = 15;
    std::array<Touch*, kSlots> slots{};
    std::uint32_t mask = 0;
    std::map<int, int> indexOfId;
};

TouchTable& touchTable();

}  // namespace engine
