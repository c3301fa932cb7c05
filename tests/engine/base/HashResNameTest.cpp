#include "engine/base/HashResName.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(HashResName, KnownValues) {
    EXPECT_EQ(HashResName(""), 0x514FF88Fu);
    EXPECT_EQ(HashResName("abc"), 0x10E668B5u);
}

TEST(HashResName, OnlyBytesBeforeTheNulAreMixed) {
    const char padded[] = {'a', 'b', 'c', '\0', 'x', 'y'};
    EXPECT_EQ(HashResName(padded), HashResName("abc"));
    // A full group ends the text exactly: no empty partial group is mixed.
    EXPECT_NE(HashResName("abcd"), HashResName("abc"));
    EXPECT_NE(HashResName("abcd"), HashResName("abcde"));
    EXPECT_NE(HashResName("EngineLog.txt"), HashResName("enginelog.txt"));
}

}  // namespace
}  // namespace engine
