/*
 * Checks figures read from the running machine, values derived from environment variables, the
 * once-only report of a missing facility and the number folded from a drive serial. Machine
 * figures differ from host to host, so they are compared by sign and relation, while tables with
 * fixed results cover the conversions. The environment belongs to the whole process, so the tests
 * set or clear the variables they depend on before they call.
 */
#include "platform/DeviceNames.h"
#include "platform/MachineInfo.h"
#include "platform/NetInfo.h"
#include "platform/NotAvailable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace engine::platform {
namespace {

TEST(MachineInfo, MemoryDiskAndProcessFiguresAreReal)
{
    EXPECT_GT(totalMemoryBytes(), availableMemoryBytes());
    EXPECT_GT(availableMemoryBytes(), 0u);
    EXPECT_GT(processResidentBytes(), 0u);
    uint64_t freeBytes = 0, totalBytes = 0;
    ASSERT_TRUE(diskSpace("/", freeBytes, totalBytes));
    EXPECT_GT(totalBytes, 0u);
    EXPECT_LE(freeBytes, totalBytes);
    EXPECT_FALSE(diskSpace("/no/such/folder", freeBytes, totalBytes));
    EXPECT_GE(processorCount(), 1);
    EXPECT_FALSE(hostName().empty());
    EXPECT_GT(kernelVersion().first, 2);
    EXPECT_NE(systemDescription().find("Linux"), std::string::npos);
}

TEST(MachineInfo, LocaleLanguageAndCountry)
{
    struct Case {
        const char* lang;
        const char* language;
        const char* country;
    };
    // The encoding and the @ modifier are dropped, "C" counts as US English, and a language
    // without a country gives an empty country.
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh", "CN"}, {"zh_HK.UTF-8@x", "zh", "HK"}, {"de_DE", "de", "DE"},
        {"C", "en", "US"},           {"C.UTF-8", "en", "US"},       {"fr", "fr", ""},
    };
    // Both variables take precedence over LANG in POSIX, so a value from the developer's shell
    // could decide the result.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(localeLanguage(), c.language) << c.lang;
        EXPECT_EQ(localeCountry(), c.country) << c.lang;
    }
}

TEST(MachineInfo, AppDataFolderEndsWithASlash)
{
    // The value has no trailing slash, so the function must add it; without the variable it falls
    // back to a folder under HOME.
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(localAppDataFolder(), "/data/home/");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(localAppDataFolder(), "/home/player/.local/share/");
}

TEST(MachineInfo, DeviceClassesOutsideTheTableAreEmpty)
{
    EXPECT_TRUE(deviceNames(0).empty());
    EXPECT_TRUE(deviceNames(9).empty());
    // Class 8 lists one entry per processor, and 0 and 9 lie just outside the table.
    EXPECT_EQ(deviceNames(8).size(), static_cast<size_t>(processorCount()));
}

// The sink lambda captures nothing, so it collects its lines here.
std::vector<std::string> g_lines;

TEST(NotAvailable, ReportsEachFacilityOnce)
{
    setNotAvailableSink([](const char* line) { g_lines.push_back(line); });
    EXPECT_FALSE(reportNotAvailable("the tray icon"));
    EXPECT_FALSE(reportNotAvailable("the tray icon"));
    EXPECT_FALSE(reportNotAvailable("clipboard bitmaps"));
    setNotAvailableSink(nullptr);
    // Three calls give two lines, because the second report of the tray icon is silent, though it
    // still returns false.
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "the tray icon is not available on this platform");
}

}  // namespace
}  // namespace engine::platform

namespace engine::platform {
namespace {

TEST(MachineInfo, DriveSerialsFoldWithTheVendorDigit)
{
    // Each character shifts the sum by one decimal place and adds its value: "AB-12" runs 10, 111,
    // 1111, 11112. The vendor digit goes in front of eight places, 3 for IBM giving 300011112; 4
    // is Maxtor, 5 is WDC and 6 anything else. The "\x80" literal is split because the hex escape
    // would otherwise swallow A, B and C.
    struct Case {
        const char* serial;
        const char* model;
        uint32_t id;
    } cases[] = {
        {"AB-12", "IBM-DTLA-307030", 300011112},  // 10, 11, '-' skipped, 1, 2
        {"ab-12", "Maxtor 6Y080L0", 400011112},
        {"WD-WCAV12345678", "WDC WD5000AAKS", 512345678},  // "AV12345678": the leading 131 falls off
        {"AV12345678", "MAXTOR STM3", 412345678},
        {"A 1", "ST1000DM003", 600001001},  // a space folds as 0
        {"", "SAMSUNG", 600000000},
        {"\x80" "ABC", "WDC X", 500000000},
        {"10-20", "", 600001020},  // "0" adds nothing but still shifts
        // 25 characters: the signed fold would be -50,965,451 here.
        {"ZZZZZZZZZZZZZZZZZZZZZZZZZ", "", 658586165},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driveId(c.serial, c.model), c.id) << c.serial << " / " << c.model;
    EXPECT_EQ(foldDriveSerial("WD-WCAV12345678"), foldDriveSerial("AV12345678"));
    // With 6 as the highest vendor digit and eight digits of serial, no id can exceed 699999999.
    EXPECT_LE(hardDriveId(), 699999999u);
    EXPECT_EQ(hardDriveId(), hardDriveId());
    std::string product = hardDriveProductId();
    EXPECT_LE(product.size(), 41u);
    for (char ch : product)
        EXPECT_FALSE(islower(static_cast<unsigned char>(ch))) << product;
}

}  // namespace
}  // namespace engine::platform
