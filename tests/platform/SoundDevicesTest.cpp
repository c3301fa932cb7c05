/*
 * Checks that sound card names are picked out of a Linux card listing and that WmiQuery prints
 * them, one line per card.
 */
#include "platform/SoundDevices.h"

#include <gtest/gtest.h>

namespace engine::platform {
namespace {

TEST(SoundDevices, CardsListingGivesTheLongNamesInOrder) {
    const char* cards =
        " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
        "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
        " 1 [Device         ]: USB-Audio - USB Audio Device  \n"
        "                      C-Media USB Audio Device at usb-0000:00:14.0-2, full speed\n"
        "--- no soundcards ---\n";
    // The name is what follows " - " on a numbered line, with trailing spaces cut. The hyphen
    // inside "HDA-Intel" does not split, and the indented lines and the closing notice give no
    // entry.
    EXPECT_EQ(parseSoundCards(cards), (std::vector<std::string>{"HDA Intel PCH", "USB Audio Device"}));
    EXPECT_TRUE(parseSoundCards("--- no soundcards ---\n").empty());
    EXPECT_TRUE(parseSoundCards("").empty());
}

TEST(SoundDevices, QueryPrintsEveryCardOfTheSoundDeviceClassOnly) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(GlobalFunc::WmiQuery("Win32_SoundDevice", "Name"));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Built from the machine's own cards, so the test also holds where there are none: the query
    // then prints nothing but still returns true.
    std::string expected;
    for (const std::string& name : soundDeviceNames()) expected += "Win32_SoundDevice Name:" + name + "\n";
    EXPECT_EQ(printed, expected);

    // An unknown class, or an unknown property of the known class, returns false and prints
    // nothing.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GlobalFunc::WmiQuery("Win32_Processor", "Name"));
    EXPECT_FALSE(GlobalFunc::WmiQuery("Win32_SoundDevice", "Status"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace engine::platform
