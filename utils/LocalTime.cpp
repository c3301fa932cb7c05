/*
 * Packs calendar fields into a tm and lets mktime do the conversion.
 */
#include "utils/LocalTime.h"

namespace engine {

std::time_t localTimeToStamp(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    // tm counts years from 1900: 2024 becomes 124.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace engine
