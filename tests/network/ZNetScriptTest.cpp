// Scripts drive CZNetSocket objects against the test server: connect, every packer and
// unpacker, the error texts and exception types, and the library's script callbacks.
#include <gtest/gtest.h>

#include "../script/ScriptTestHost.h"
#include "ZNetPeer.h"
#include "network/RUPPacket.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "network/ZNetModule.h"
#include "script/BuiltinModules.h"
#include "tests/support/StepUntil.h"

namespace ZNet {
namespace {

using testing::ZNetPeer;

class ZNetScriptTest : public engine::testing::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_NE(engine::Python::installModule("C_znet", PyInit_C_znet), nullptr);
        // Library lines stay in the test, not in files of the working folder.
        SetLibraryLogFunc([this](const char*, const char* line) { lines.push_back(line); });
        SetFileLogFunc([](const char*, const char*) {});
        ResetDefaultConfig();
        run(R"(
import C_znet, time
def wait_for(s, done, seconds=20):
    end = time.time() + seconds
    while not done():
        if time.time() > end:
            raise AssertionError('timed out')
        s.Process()
        time.sleep(0.001)
def error_of(call, *args):
    try:
        call(*args)
    except Exception as e:
        return (type(e).__name__, str(e))
    return None
)");
    }
    void TearDown() override {
        run("s = None");
        SetLibraryLogFunc(nullptr);
        SetFileLogFunc(nullptr);
        SetLogFunc(nullptr);
        ScriptTest::TearDown();
    }
    std::vector<std::string> lines;
};

TEST_F(ZNetScriptTest, PackersReachThePeerAndUnpackersReadItsPackets) {
    ZNetPeer peer(ZNetPeer::Options{});
    run("s = C_znet.CZNetSocket()\ns.ConnectTcp('127.0.0.1', " + std::to_string(peer.port()) + ")");
    EXPECT_EQ(evalLong("s.IsConnected()"), 0);
    run("wait_for(s, lambda: s.IsConnected() == 1)");
    run(R"(
s.PacketPrepare(7)
s.PackInt(258, 2)
s.PacketAddI(258, 1)
s.PackInt(-1, 4)
s.PackLong(2**40 + 5, 8)
s.PackString('ab', 4)
s.PacketAddS(b'abcdef', 3)
s.PackBinary(b'\x00\x01\x02', 5)
s.PacketAddBinaryS(bytearray(b'xyz'), 2)
s.PacketSend()
s.SendPacketData(b'\x08raw')
)");
    ASSERT_TRUE(engine::testing::stepUntil([&] { run("s.Process()"); }, [&] { return peer.frameCount() >= 3; }));
    const std::vector<testing::PeerFrame> frames = peer.frames();
    EXPECT_EQ(frames[1].body, std::string("\x07\x02\x01\x02\xFF\xFF\xFF\xFF\x05\x00\x00\x00\x00\x01\x00\x00"
                                          "ab\x00\x00"
                                          "abc"
                                          "\x00\x01\x02\x00\x00"
                                          "xy",
                                          30));
    EXPECT_EQ(frames[2].body, "\x08raw");

    peer.sendFrame(1, std::string("\x09\xFF\xFF\xFF\xFF\xFF\xFF" "ab\0\0" "abcd" "\x01\x00\x00\x00\x00\x00\x00\x80" "bin", 26));
    peer.sendFrame(1, std::string("\x0A", 1));
    peer.sendFrame(1, "");
    run("wait_for(s, lambda: s.RecvPacket() == 9)");
    run("got = [s.GetCmdLen(), s.UnpackInt(2), s.UnpackInt(4), s.UnpackString(4), s.UnpackString(4),"
        " s.UnpackLong(8), s.UnpackBinary(0), s.UnpackString2(0), s.UnpackBinary2(0)]");
    EXPECT_EQ(evalText("got"), "[25, 65535, -1, 'ab', 'abcd', -9223372036854775807, b'bin', '', b'']");
    // The server goes away with a packet still queued: 1 until it is taken, then -2.
    EXPECT_EQ(evalText("s.GetRttList()"), "[300]");
    peer.reset();
    run("wait_for(s, lambda: s.GetRttList() == [])");
    EXPECT_EQ(evalLong("s.IsConnected()"), 1);
    EXPECT_EQ(evalLong("s.RecvPacket()"), 10);
    EXPECT_EQ(evalLong("s.IsConnected()"), 1);
    // An empty frame is a packet without even a command byte.
    EXPECT_EQ(evalLong("s.RecvPacket()"), 0);
    EXPECT_EQ(evalText("error_of(s.GetCmdLen)"), "('RuntimeError', 'packet invalid')");
    EXPECT_EQ(evalText("s.UnpackBinary(0)"), "b''");
    EXPECT_EQ(evalLong("s.IsConnected()"), -2);
    EXPECT_EQ(evalLong("s.RecvPacket()"), -1);
    EXPECT_EQ(evalText("error_of(s.UnpackInt, 1)"), "('RuntimeError', 'no packet')");
    EXPECT_EQ(evalText("error_of(s.ConnectUdp, '127.0.0.1', 1)"), "('RuntimeError', 'ZNetErr: Repeat connect')");
}

TEST_F(ZNetScriptTest, ErrorsCarryTheirTextsAndTypes) {
    run(R"(
s = C_znet.CZNetSocket()
e = C_znet.CZNetSocket.__new__(C_znet.CZNetSocket)
cases = []
cases.append(error_of(e.Process))
cases.append(error_of(s.PackInt, 1, 1))
s.SendPacketBegin(7)
cases.append(s.GetPacketData(0))
cases.append(s.GetPacketData(1))
cases.append(s.GetPacketData())
cases.append(error_of(s.PackInt, 1, 5))
cases.append(error_of(s.PackLong, 1, 9))
cases.append(error_of(s.UnpackInt, 1))
s.PackBinary(b'', 509)
s.PackInt(1, 1)
cases.append(error_of(s.PackInt, 1, 1))
cases.append(s.GetPacketData(1))
cases.append(error_of(s.GetPacketData, 0))
cases.append(error_of(s.SendPacketEnd))
cases.append(s.RecvPacket())
s.SetPacketDataForUnpack(b'\xff')
cases.append(error_of(s.UnpackInt, 2))
cases.append(error_of(s.UnpackInt, 1))
s.SetPacketDataForUnpack(b'ab')
cases.append(error_of(s.UnpackString, 3))
cases.append(error_of(s.UnpackBinary, 1))
cases.append(error_of(C_znet.SetClientMaxPackSize, 1048577))
cases.append(error_of(C_znet.SetClientMaxPackSize, -1))
cases.append(error_of(C_znet.SetLogLevel, 5))
cases.append(error_of(C_znet.SetLogFunc, 5))
cases.append(error_of(C_znet.SetAssertFunc, 'x'))
cases.append(error_of(C_znet.SetClientKey, 'ABQ'))
cases.append(error_of(s.SendPacketData, b'x'))
cases.append(s.GetRttList())
cases.append((C_znet.LIMIT_SENDBUFF_TCPACCEPTSOCKET, C_znet.INTERVAL_SES_PING, C_znet.FLAG_SESSION_STAT))
)");
    const std::vector<std::string> expected = {
        "('RuntimeError', 'netObj invalid')",
        "('RuntimeError', 'missing SendPacketBegin')",
        "b''",
        "b'\\x07'",
        "b'\\x07'",
        "('ValueError', 'len error')",
        "('ValueError', 'len error')",
        "('RuntimeError', 'no packet')",
        "('RuntimeError', 'ZNetErr: Pack overflow, current size:511, pack size:1, max size:512')",
        "None",
        "('Exception', 'packet error')",
        "('RuntimeError', 'ZNetErr: Try to send packet but not connected')",
        "-1",
        "('RuntimeError', 'ZNetErr: Unpack overflow, left size:1, unpack size:2')",
        "('RuntimeError', 'ZNetErr: Unpack overflow, left size:0, unpack size:1')",
        "('ValueError', 'read out of bound')",
        "('ValueError', 'read out of bound')",
        "('ValueError', 'pack size invalid')",
        "('ValueError', 'pack size invalid')",
        "('RuntimeError', 'ZNetErr: invalid log level 5')",
        "('RuntimeError', 'func is not callable')",
        "('RuntimeError', 'func is not callable')",
        "('RuntimeError', 'invalid client key')",
        "('RuntimeError', 'ZNetErr: Try to send data but not connected')",
        "[]",
        "(0, 16, 30)",
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(evalText("cases[" + std::to_string(i) + "]"), expected[i]) << "case " << i;
}

TEST_F(ZNetScriptTest, LogCallbacksTakeCallablesAndNoneAndSurviveARaise) {
    run(R"(
got = []
def writer(name, line):
    got.append((name, line))
    raise ValueError('writer broke')
C_znet.SetLogFunc(writer)
C_znet.SetLogLevel(2)
C_znet.SetConfig(C_znet.INTERVAL_SES_PING, 40000)
C_znet.SetConfig(C_znet.LIMIT_SES_RESENDCNT, 0)
asserts = []
C_znet.SetAssertFunc(lambda cond, text: asserts.append((cond, text)))
)");
    // The module's start-up routing sends library lines to the writer, behind the level text.
    InstallDefaultLogRouting();
    run("C_znet.SetConfig(C_znet.INTERVAL_SES_PING, 40000)\nC_znet.SetConfig(C_znet.LIMIT_SES_RESENDCNT, 0)");
    EXPECT_EQ(evalText("got"), "[('znet.txt', '[INFO ]set config type 16 val 30000 40000'), "
                               "('znet.txt', '[INFO ]set config type 23 val 1 0')]");
    Assert("check %d", 3);
    EXPECT_EQ(evalText("asserts"), "[(0, 'check 3')]");
    run("C_znet.SetLogLevel(3)\nC_znet.SetConfig(C_znet.LIMIT_SES_RESENDCNT, 2)\nC_znet.SetAssertFunc(None)");
    EXPECT_EQ(evalLong("len(got)"), 2);
    Assert("after none");
    EXPECT_EQ(evalLong("len(asserts)"), 1);
    EXPECT_EQ(GetConfig(LIMIT_SES_RESENDCNT), 2u);
    run("C_znet.SetLogFunc(None)");
}

}  // namespace
}  // namespace ZNet
