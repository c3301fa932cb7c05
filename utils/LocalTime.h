#pragma once
// Calendar fields read as local time.
#include <ctime>

namespace engine {

// The time stamp of a local date and time (month 1..12), daylight saving decided by the
// system; -1 when it cannot be represented.
std::time_t localTimeToStamp(int year, int month, int day, int hour, int minute, int second);

}  // namespace engine
