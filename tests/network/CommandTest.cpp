// Outgoing commands in both header forms and the unpackers of received ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/Command.h"
#include "network/NetLog.h"

namespace engine::net {
namespace {

std::string bytesOf(const std::vector<uint8_t>& buffer) { return std::string(buffer.begin(), buffer.end()); }

struct SinkCapture {
    std::vector<std::string> printed, errors;
    SinkCapture() {
        NetClientInitCallbacks({nullptr, nullptr, nullptr, [this](std::string line) { printed.push_back(line); },
                                [this](const std::string& line) { errors.push_back(line); }, nullptr});
    }
    ~SinkCapture() { NetClientInitCallbacks({}); }
};

TEST(ClassicCommand, ShortFormKeepsItsZeroUntilTheCutAt250)
{
    SinkCapture sinks;
    struct Case {
        size_t fields;
        uint8_t length;
        size_t size;
        bool zeroKept;
        bool cutReported;
    };
    for (const Case& c : {Case{0, 1, 3, true, false}, Case{249, 250, 252, true, false}, Case{250, 250, 252, false, true},
                          Case{300, 250, 252, false, true}}) {
        sinks.printed.clear();
        sinks.errors.clear();
        CClientCommand command;
        command.Reset(7);
        command.AddData(std::string(c.fields, 'x').data(), static_cast<uint32_t>(c.fields));
        const std::string packet = bytesOf(command.GetShortPacket());
        ASSERT_EQ(packet.size(), c.size) << c.fields;
        EXPECT_EQ(packet[0], 7);
        EXPECT_EQ(static_cast<uint8_t>(packet[1]), c.length) << c.fields;
        EXPECT_EQ(packet.back() == '\0', c.zeroKept) << c.fields;
        if (c.cutReported) {
            ASSERT_EQ(sinks.printed.size(), 1u);
            EXPECT_EQ(sinks.printed[0], std::string(netMessageText(12)) + " \n");
            ASSERT_EQ(sinks.errors.size(), 1u);
            EXPECT_EQ(sinks.errors[0], std::string(netMessageText(12)) + " cmd:7");
        } else {
            EXPECT_TRUE(sinks.printed.empty());
        }
        // A finished command answers the same bytes again.
        EXPECT_EQ(bytesOf(command.GetShortPacket()), packet);
    }
}

TEST(ClassicCommand, LongFormIsBigEndianAndCutAt65530)
{
    SinkCapture sinks;
    CClientCommand command;
    command.ResetLong(0x0102);
    const std::string payload(70000, 'p');
    command.AddData(payload.data(), 65535);
    command.AddData(payload.data(), 70000 - 65535);
    const std::string packet = bytesOf(command.GetLongPacket());
    ASSERT_EQ(packet.size(), 4u + 65530u);
    EXPECT_EQ(packet.substr(0, 4), std::string("\xFF\xFE\x01\x02", 4));
    EXPECT_EQ(packet.find_first_not_of('p', 4), std::string::npos);
    ASSERT_EQ(sinks.printed.size(), 1u);
    EXPECT_EQ(sinks.printed[0], std::string(netMessageText(13)) + " \n");
}

TEST(ClassicCommand, UnpackersReadLittleEndianAndStopAtTheEnd)
{
    CServerCommand command(1, std::string("\x01\x02", 2));
    EXPECT_EQ(UnpackInt(command, 4), 513);
    EXPECT_TRUE(command.AtEnd());
    EXPECT_EQ(UnpackInt(command, 2), 0);

    CServerCommand bits(1, "\xA5");
    EXPECT_EQ(UnpackBit(bits, 0, 4), 10);
    EXPECT_EQ(bits.readPos, 0);
    EXPECT_EQ(UnpackBit(bits, 4, 4), 5);
    EXPECT_EQ(bits.readPos, 1);
    EXPECT_EQ(UnpackBit(bits, 0, 1), 0);  // nothing left: nothing moves
    EXPECT_EQ(bits.readPos, 1);
    CServerCommand broken(1, "\xFF");
    EXPECT_EQ(UnpackBit(broken, 5, 4), 0);
    EXPECT_EQ(broken.readPos, 0);

    CServerCommand mixed(1, std::string("\xFF\xFF\xFF\xFF\x80hi\0zz\x01\x02\x03\x04", 14));
    EXPECT_EQ(UnpackInt(mixed, 4), -1);
    EXPECT_EQ(UnpackSignedChar(mixed), -128);
    EXPECT_EQ(UnpackText(mixed, 5), "hi");
    EXPECT_EQ(UnpackBinary(mixed, 6), std::string("\x01\x02\x03\x04\0\0", 6));

    CServerCommand wide(1, std::string("\x01\x00\x00\x00\x00\x00\x00\x80", 8));
    EXPECT_EQ(UnpackLong(wide, 8), static_cast<int64_t>(0x8000000000000001ull));
}

}  // namespace
}  // namespace engine::net
