/*
 * Tests the memory-mapped log file by itself, without the log that writes through it. A file gets
 * its full size when opened, writes move a position forward and are cut at the end, and the file
 * reports itself full once the position is past nine tenths of the size. That report comes early
 * so that the owner can move on to the next rotation name while there is still room. The cases
 * also cover failed opens and the way those names are built.
 */
#include "engine/base/MappedLogFile.h"

#include "LogTestFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

using testing::inFreshProcess;

using MappedLogFileTest = testing::LogTestFolder;

TEST_F(MappedLogFileTest, WritesArePreSizedCutAtTheEndAndFullPastNineTenths) {
    inFreshProcess([&] {
        MappedLogFile file;
        ASSERT_TRUE(file.open("map.txt", 100));
        EXPECT_EQ(std::filesystem::file_size("map.txt"), 100u);
        EXPECT_EQ(file.mappedSize(), 100u);

        const std::string line(90, 'a');
        file.write(line.data(), uint32_t(line.size()));
        EXPECT_FALSE(file.isFull());  // 90 is not past 100 * 9 / 10
        // Three letters plus CR LF move the position from 90 to 95.
        file.writeLine("bcd");        // 5 bytes: passes 90
        EXPECT_TRUE(file.isFull());
        EXPECT_EQ(file.position(), 95u);
        const std::string tail(20, 'z');
        // Only 5 of the 20 bytes fit between 95 and 100; the rest is dropped and the file does not
        // grow.
        file.write(tail.data(), uint32_t(tail.size()));
        EXPECT_EQ(file.position(), 100u);  // clamped to what was written
        file.close();
        EXPECT_FALSE(file.isOpen());

        const std::string bytes = readFile("map.txt");
        ASSERT_EQ(bytes.size(), 100u);
        EXPECT_EQ(bytes.substr(90, 5), "bcd\r\n");
        EXPECT_EQ(bytes.substr(95), std::string(5, 'z'));
    });
}

TEST_F(MappedLogFileTest, TheDefaultCapacityIsFullPast645120Bytes) {
    inFreshProcess([&] {
        MappedLogFile file;
        ASSERT_TRUE(file.open("EngineLog.txt", MappedLogFile::kDefaultSize));
        // 645120 is nine tenths of 716800. Exactly at the mark the file is not yet full; the
        // single byte written next passes it.
        const std::string block(645120, 'x');
        file.write(block.data(), uint32_t(block.size()));
        EXPECT_FALSE(file.isFull());
        file.write("y", 1);
        EXPECT_TRUE(file.isFull());
    });
}

TEST_F(MappedLogFileTest, FailuresLeaveTheFileClosed) {
    inFreshProcess([&] {
        MappedLogFile file;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(file.open("missing/dir/log.txt", 100));
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(file.open("absent.txt", 0));  // size 0 opens an existing file only
        ASSERT_TRUE(file.open("log.txt", 100));
        // A second open on an open object is refused before anything is created: the first file
        // stays open and other.txt never appears.
        EXPECT_FALSE(file.open("other.txt", 100));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "failed opening file \nfailed opening file \nfile already open \n");
        EXPECT_TRUE(file.isOpen());
        EXPECT_FALSE(std::filesystem::exists("other.txt"));
    });
}

TEST_F(MappedLogFileTest, RotationNamesPutACounterBeforeTheExtension) {
    inFreshProcess([&] {
        // The counter goes before the first dot of the file name, so run.log.txt becomes
        // run__temp0.log.txt. The dot in the folder name logs.d does not count, and a name without
        // a dot gets the counter at its end.
        const struct { const char *path, *first, *second, *afterReset; } cases[] = {
            {"EngineLog.txt", "EngineLog__temp0.txt", "EngineLog__temp1.txt", "EngineLog__temp1__temp0.txt"},
            {"logs.d/run.log.txt", "logs.d/run__temp0.log.txt", "logs.d/run__temp1.log.txt",
             "logs.d/run__temp1__temp0.log.txt"},
            {"plain", "plain__temp0", "plain__temp1", "plain__temp1__temp0"},
        };
        for (const auto& c : cases) {
            std::filesystem::create_directories("logs.d");
            MappedLogFile file;
            ASSERT_TRUE(file.open(c.path, 64));
            EXPECT_EQ(file.nextRotationName(), c.first);
            file.close();
            // Closing and opening another file resets neither the base name nor the counter, so
            // the next name is the second one, even though that is the file now open.
            ASSERT_TRUE(file.open(c.second, 64));  // the base name stays the first path
            EXPECT_EQ(file.nextRotationName(), c.second);
            file.resetRotation();
            EXPECT_EQ(file.nextRotationName(), c.afterReset);  // the base is the current path again
        }
    });
}

}  // namespace
}  // namespace engine
