#include "engine/base/HashResName.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

// Prefixes of one text of high and low bytes, every group length and a few long ones: values
// the stored files and keys depend on.
TEST(HashResName, EveryGroupLengthKeepsItsValue) {
    const struct { int length; uint32_t hash; } known[] = {
        {0, 0x514FF88Fu}, {1, 0x7A093593u}, {2, 0xC750E268u}, {3, 0x50C7D3C4u}, {4, 0x2637E885u},
        {5, 0x67B66750u}, {6, 0x3E885EC9u}, {7, 0x5269E85Cu}, {8, 0x3BA67C01u}, {9, 0x48F185DAu},
        {10, 0x80A0656Eu}, {11, 0x2572FE53u}, {12, 0x7C3CEC1Bu}, {31, 0xAE92FBF6u}, {32, 0xFC0295CAu},
        {33, 0x74AB5CC7u}, {69, 0x8C6FF28Au}};
    std::string text;
    for (int length = 0; length < 70; ++length) text += char(1 + (length * 97 + 31) % 255);  // never a NUL
    for (const auto& k : known) EXPECT_EQ(HashResName(text.substr(0, size_t(k.length)).c_str()), k.hash) << k.length;
    EXPECT_EQ(HashResName(nullptr), 0x514FF88Fu);
}

// A token borrowed from inside a larger text, given with its length, hashes as the same bytes
// ending in a NUL: every group length, at offsets where more text follows.
TEST(HashResName, ATextWithItsLengthHashesAsTheSameTextEndingInANul) {
    std::string text;
    for (int i = 0; i < 90; ++i) text += char(1 + (i * 131 + 7) % 255);
    for (size_t offset : {0, 1, 3, 10}) {
        for (size_t length = 0; length <= 70; ++length) {
            const std::string own = text.substr(offset, length);
            EXPECT_EQ(HashResName(std::string_view(text).substr(offset, length)), HashResName(own.c_str()))
                << offset << " " << length;
        }
    }
}

}  // namespace
}  // namespace engine
