/*
 * Checks the conversion of Unix seconds to a UTC date and time, field by field, against gmtime_r.
 */
#include "platform/CivilTime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace engine::platform {
namespace {

TEST(CivilTime, MatchesTheCLibraryAcrossCenturiesAndLeapDays)
{
    // 951782400 and 951868799 are the first and last second of 29 February 2000. 4107542399 is the
    // last second of 28 February 2100, a year without a leap day, and -86400 is the start of 31
    // December 1969.
    for (int64_t seconds : {0ll, 951782400ll, 951868799ll, 1709164800ll, 4107542399ll, -86400ll, 1714568829ll}) {
        time_t t = static_cast<time_t>(seconds);
        struct tm expected {};
        gmtime_r(&t, &expected);
        CivilTime got = civilTimeFromSeconds(seconds);
        EXPECT_EQ(got.year, expected.tm_year + 1900) << seconds;
        EXPECT_EQ(got.month, expected.tm_mon + 1) << seconds;
        EXPECT_EQ(got.day, expected.tm_mday) << seconds;
        EXPECT_EQ(got.hour, expected.tm_hour) << seconds;
        EXPECT_EQ(got.minute, expected.tm_min) << seconds;
        EXPECT_EQ(got.second, expected.tm_sec) << seconds;
    }
}

}  // namespace
}  // namespace engine::platform
