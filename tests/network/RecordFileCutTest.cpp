// Record files on a full disk: a head that did not reach the file fails the creation, and a
// scheme-0 record cut short is reported and taken back, so the records before it still replay.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "network/RecordFile.h"
#include "tests/support/CutWrites.h"

namespace engine::net {
namespace {

TEST(RecordFileOnAFullDisk, AHeadThatDidNotFitFailsTheCreation) {
    const struct {
        const char* scheme;
        std::function<bool(const std::string&)> create;
    } cases[] = {
        {"scheme 0", [](const std::string& path) { return CreateScheme0File(path, 7); }},
        {"scheme 1", [](const std::string& path) { return CRecordFile().Open(path, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        zqtest::CutFolder folder;
        const std::string path = folder.path() + "/s.rec";
        // Three bytes of room are too few for either head: scheme 0 writes 6 bytes, and a scheme-1
        // file starts with four characters such as 50RW. The second run on the same path, with 1
        // MiB of room, shows that the failed try does not block a later one.
        EXPECT_FALSE(zqtest::runCutWrite(zqtest::WriteCut::FullDisk, 3, [&] { return c.create(path); }).reportedSuccess);
        EXPECT_TRUE(zqtest::runCutWrite(zqtest::WriteCut::FullDisk, 1 << 20, [&] { return c.create(path); }).reportedSuccess);
    }
}

TEST(RecordFileOnAFullDisk, ASchemeZeroRecordCutShortIsReportedAndTakenBack) {
    zqtest::CutFolder folder;
    const std::string path = folder.path() + "/s0.rec";
    ASSERT_TRUE(CreateScheme0File(path, 42));
    ASSERT_TRUE(AppendScheme0Record(path, 1, "first"));
    ASSERT_TRUE(AppendScheme0Record(path, 2, std::string(100, 'x')));
    const std::string recorded = zqtest::readBytes(path);
    // A record is a command byte, a 4-byte length and the payload. The cuts therefore fall after
    // the command, inside the length, right before the payload, and 45 bytes into its 60.
    for (uint64_t room : {1, 3, 5, 50}) {
        SCOPED_TRACE(room);
        // The limit counts from the start of the file, so the bytes already recorded are added to
        // the room.
        const zqtest::CutOutcome outcome = zqtest::runCutWrite(zqtest::WriteCut::FullDisk, recorded.size() + room, [&] {
            return AppendScheme0Record(path, 3, std::string(60, 'y'));
        });
        EXPECT_FALSE(outcome.reportedSuccess);
        // The next pass depends on this, since it computes its limit from the same recorded size.
        EXPECT_TRUE(zqtest::holdsBytes(path, recorded));
    }
    std::deque<std::unique_ptr<CServerCommand>> commands;
    EXPECT_EQ(ParseScheme0(zqtest::readBytes(path), commands), 42);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]->cmd, 1);
    EXPECT_EQ(commands[0]->payload, "first");
    EXPECT_EQ(commands[1]->cmd, 2);
    EXPECT_EQ(commands[1]->payload, std::string(100, 'x'));
}

}  // namespace
}  // namespace engine::net
