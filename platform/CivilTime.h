#pragma once
// Calendar date and time from seconds since 1970 without the C library's time-zone
// code, so the crash handler can name its dump inside a signal handler.
#include <cstdint>

namespace engine::platform {

struct CivilTime {
    int year, month, day, hour, minute, second;
};

CivilTime civilTimeFromSeconds(int64_t secondsSince1970);

// Offset of local time from UTC in seconds now (reads the time zone; not signal-safe).
int64_t currentUtcOffsetSeconds();

}  // namespace engine::platform
