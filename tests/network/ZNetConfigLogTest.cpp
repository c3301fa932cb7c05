// The ZNet settings' clamps and the log routing: levels, callbacks, and the default file
// writer with its timestamp and folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "tests/support/Regex.h"
#include <string>
#include <utility>
#include <vector>

#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "network/ZNetLogManager.h"
#include "tests/support/FreshProcess.h"

namespace ZNet {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Captures the library log and restores a quiet library afterwards.
class ZNetLogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDefaultConfig();
        SetLogLevel(LOG_INFO);
        SetLibraryLogFunc([this](const char* channel, const char* line) { lines.emplace_back(channel, line); });
        SetFileLogFunc([this](const char* file, const char* line) { files.emplace_back(file, line); });
    }
    void TearDown() override {
        SetLibraryLogFunc({});
        SetFileLogFunc({});
        SetAssertFunc({});
        SetLogLevel(LOG_INFO);
        ResetDefaultConfig();
    }
    Lines lines, files;
};

struct ClampCase {
    int key;
    uint32_t value;
    std::vector<std::pair<int, uint32_t>> before;  // settings made first
    uint32_t stored;
    bool logged;
};

TEST_F(ZNetLogCapture, SetConfigClampsAndLogsTheStoredAndGivenValues)
{
    const ClampCase cases[] = {
        {INTERVAL_SES_PING, 40000, {}, 30000, true},
        {INTERVAL_SES_PING, 40000, {{TIMEOUT_SES_DISCONNECT, 50000}}, 10000, false},  // refused: over half
        {INTERVAL_SES_PING, 10, {}, 1000, true},
        {TIMEOUT_SES_DISCONNECT, 1000, {}, 20000, true},
        {TIMEOUT_SES_DISCONNECT, 400000, {}, 300000, true},
        {FLAG_TCP_NODELAY, 5, {}, 1, true},
        {FLAG_TCP_NODELAY, 0, {}, 0, true},
        {LIMIT_SES_RESENDCNT, 0, {}, 1, true},
        {INTERVAL_NET_STAT, 3, {}, 10, true},
        {TIMEOUT_SES_HELLO, 25000, {}, 20000, true},
        {INTERVAL_SES_RTT, 100, {}, 500, true},
        {INTERVAL_SES_STAT, 9999, {}, 10000, true},
        {TIMEOUT_SES_PING, 29, {}, 30, true},
        {FLAG_COMPRESS_TYPE, 7, {}, 2, true},
        {FLAG_CRYPTO_TYPE1, 0xFFFFFFFFu, {}, 1, true},  // unsigned comparison
        {LIMIT_DISCONNECTDATA, 0xFFFFFFFFu, {}, 0xFFFFFFFFu, true},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " value " << c.value);
        ResetDefaultConfig();
        for (auto [key, value] : c.before) SetConfig(key, value);
        lines.clear();
        SetConfig(c.key, c.value);
        EXPECT_EQ(GetConfig(c.key), c.stored);
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u);
            char expected[128];
            std::snprintf(expected, sizeof expected, "[INFO ]set config type %d val %d %d", c.key,
                          static_cast<int>(c.stored), static_cast<int>(c.value));
            EXPECT_EQ(lines[0], std::make_pair(std::string("znet"), std::string(expected)));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(ZNetLogCapture, KeysOutsideTheTableStoreNothingAndLogOneError)
{
    for (int key : {-1, 31, 1000}) {
        lines.clear();
        SetConfig(key, 7);
        EXPECT_EQ(GetConfig(key), 0u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].second.rfind("[ERROR]", 0), 0u) << lines[0].second;
    }
    EXPECT_EQ(GetConfig(LIMIT_SENDBUFF_TCPACCEPTSOCKET), 64000u);
    EXPECT_EQ(GetConfig(FLAG_SESSION_STAT), 1u);
}

TEST_F(ZNetLogCapture, LevelsFilterMessagesAndRefuseOutOfRange)
{
    EXPECT_EQ(SetLogLevel(3), 0);
    SetConfig(TIMEOUT_SES_HELLO, 100);
    EXPECT_TRUE(lines.empty());
    Log(LOG_WARN, "w%d", 1);
    Log(LOG_ERROR, "e");
    Log(LOG_INFO, "hidden");
    EXPECT_EQ(lines, (Lines{{"znet", "[WARN ]w1"}, {"znet", "[ERROR]e"}}));

    for (int bad : {-1, 5, 100}) EXPECT_EQ(SetLogLevel(bad), -1);
    EXPECT_EQ(GetLogLevel(), 3);
    for (int level = 0; level <= 4; ++level) {
        EXPECT_EQ(SetLogLevel(level), 0);
        EXPECT_EQ(GetLogLevel(), level);
    }
    SetLogLevel(LOG_TRACE);
    lines.clear();
    Log(LOG_TRACE, "t");
    Log(LOG_DEBUG, "d");
    EXPECT_EQ(lines, (Lines{{"znet", "[TRACE]t"}, {"znet", "[DEBUG]d"}}));
}

TEST_F(ZNetLogCapture, FileLogsNameTheirFileAndTheFileLogStandsInForAMissingLibraryLog)
{
    FileLog(LOG_WARN, "znet.txt", "resend %d", 3);
    FileLog(LOG_DEBUG, "znet.txt", "below the level");
    FileLogAlways("debug/znet_debug.txt", "network frameratio %d %d %d", 1, 2, 3);
    EXPECT_EQ(files, (Lines{{"znet.txt", "[WARN ]resend 3"},
                            {"debug/znet_debug.txt", "network frameratio 1 2 3"}}));

    SetLibraryLogFunc({});
    Log(LOG_ERROR, "dropped without a library log");
    files.clear();
    SetFileLogFunc([this](const char* file, const char* line) { files.emplace_back(file, line); });
    Log(LOG_ERROR, "now routed");
    EXPECT_EQ(files, (Lines{{"znet", "[ERROR]now routed"}}));
}

TEST_F(ZNetLogCapture, AssertionsReachTheCallbackAndGoOn)
{
    std::vector<std::pair<int, std::string>> asserts;
    SetAssertFunc([&](int condition, const char* message) { asserts.emplace_back(condition, message); });
    testing::internal::CaptureStdout();
    Assert("config not inited %d", 4);
    SetAssertFunc({});
    Assert("no callback");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZNet_Assert config not inited 4\nZNet_Assert no callback\n");
    EXPECT_EQ(asserts, (std::vector<std::pair<int, std::string>>{{0, "config not inited 4"}}));

    SetLastError("Session is ended %s", "now");
    EXPECT_STREQ(GetLastError(), "Session is ended now");
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs in a fresh folder so relative log names land there.
class ZNetLogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("znetlog-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        SetLogFunc({});
        SetLibraryLogFunc({});
        SetFileLogFunc({});
    }
    std::filesystem::path previous, folder;
};

TEST_F(ZNetLogFolder, WriterStampsLinesAndCreatesFoldersOnFirstUse)
{
    ZNetLogManager writer;
    EXPECT_FALSE(std::filesystem::exists("debug"));
    writer.write("debug/znet_debug.txt", "first");
    writer.write("debug/znet_debug.txt", "second");
    writer.write("a\\b/c.txt", "backslash folders");
    EXPECT_TRUE(std::filesystem::is_directory("debug"));
    const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*))");
    std::vector<std::string> bodies;
    for (const std::string& line : readLines("debug/znet_debug.txt")) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, stamp)) << line;
        bodies.push_back(match[1]);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(readLines("a/b/c.txt").size(), 1u);

    // A name that cannot be opened swallows its lines.
    std::filesystem::create_directories("blocked.txt");
    writer.write("blocked.txt", "lost");
    writer.write("blocked.txt", "lost again");
    EXPECT_TRUE(std::filesystem::is_directory("blocked.txt"));
}

void checkDefaultRouting()
{
    InstallDefaultLogRouting();
    SetLogLevel(LOG_INFO);
    SetConfig(FLAG_TCP_NODELAY, 1);
    const std::vector<std::string> written = readLines("znet.txt");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].substr(22), "[INFO ]set config type 29 val 1 1");

    Lines captured;
    SetLogFunc([&](const char* file, const char* line) { captured.emplace_back(file, line); });
    Log(LOG_ERROR, "x");
    FileLog(LOG_ERROR, "debug/znet_debug.txt", "y");
    EXPECT_EQ(captured, (Lines{{"znet.txt", "[ERROR]x"}, {"debug/znet_debug.txt", "[ERROR]y"}}));
    EXPECT_FALSE(std::filesystem::exists("debug"));
    SetLogFunc({});
    Log(LOG_ERROR, "back to the file");
    EXPECT_EQ(readLines("znet.txt").size(), 2u);
    ResetDefaultConfig();
}

TEST_F(ZNetLogFolder, DefaultRoutingPutsLibraryLinesIntoZnetTxtAndHonoursAReplacedWriter)
{
    // The library's writer keeps each file open for the rest of the process once a line went
    // there: a fresh process starts with none open, as a program does.
    engine::testing::inFreshProcess([this] {
        checkDefaultRouting();
        TearDown();
    });
}

}  // namespace
}  // namespace ZNet
