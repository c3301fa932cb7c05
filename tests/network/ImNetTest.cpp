// C_imnet's CNet from scripts against the test peer's IM framing and cipher.
#include "GamePeer.h"
#include "NetScriptTest.h"
#include "network/ImNetModule.h"
#include "utils/HexText.h"

namespace engine::net::testing {
namespace {

// Fixture that adds a script class Im recording each command as (cmd, result of self.unpack). A
// test can replace im.unpack to choose how payloads are read.
class ImNetTest : public NetScriptTest {
protected:
    void SetUp() override {
        NetScriptTest::SetUp();
        // The module has to be installed before the script below imports it.
        ASSERT_NE(Python::installModule("C_imnet", PyInit_C_imnet), nullptr);
        run(R"(
import C_imnet
class Im(C_imnet.CNet):
    def __init__(self):
        self.got = []
        self.events = []
        self.unpack = lambda im: im.UnpackBinaryString()
    def OnServerCmd(self, cmd):
        self.got.append((cmd, self.unpack(self)))
    def OnError(self):
        self.events.append('error')
)");
    }
    // Leaves the script variable im connected and the peer holding its socket. The script's
    // connected list must be empty on entry, because the wait and the check both expect exactly
    // one entry.
    void connectIm(GamePeer& peer) {
        run("im = Im()\nim.ConnectAsync('127.0.0.1', " + std::to_string(peer.port()) + ", 5, on_connect)");
        ASSERT_TRUE(pollUntil("len(connected) == 1", "im"));
        ASSERT_EQ(evalText("repr(connected)"), "[(1, 'connect success')]");
        ASSERT_TRUE(peer.accept());
    }
};

TEST_F(ImNetTest, SendsLongFormFramesPlainOrEnciphered)
{
    GamePeer peer;
    connectIm(peer);
    // Command 513 is 0x0201. With two length bytes, two command bytes and a four-byte field the
    // frame is 8 bytes, and the length counts itself.
    run("im.PacketPrepare(513)\nim.PacketAddI(1, 4)\nsent = im.PacketSend()");
    EXPECT_EQ(evalLong("sent"), 8);
    ASSERT_TRUE(pollUntil("True", "im"));
    EXPECT_EQ(BytesToHexUpper(peer.receive(8)), "0008020100000001");

    // Every field form, big-endian.
    run("im.PacketPrepare(7)\nim.PacketAddUI(0x0102030405060708, 8)\nim.PacketAddI(-2, 2)\nim.PacketAddI(9, 3)\n"
        "im.PacketAddS('hi')\nim.PacketAddBinaryS(b'\\x00\\x01\\x02', 2)\nim.PacketSend()");
    // The length 0x0016 is 22: 4 of header, 8, 2, then 2+2 for each string. The three-byte integer
    // leaves no bytes behind, and the binary string is cut to the 2 bytes asked for.
    ASSERT_TRUE(pollUntil("True", "im"));
    EXPECT_EQ(BytesToHexUpper(peer.receive(22)), "0016" "0007" "0102030405060708" "FFFE" "00026869" "00020001");

    struct Key {
        const char* text;
        uint8_t bytes[8];
    };
    // Sixteen hex digits fill the eight key bytes; eight digits fill four and leave the rest zero.
    for (const Key& key : {Key{"0123456789ABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
                           Key{"A1B2C3D4", {0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0, 0}}}) {
        run(std::string("im.SetCryptKey('") + key.text + "')\nim.PacketPrepare(3)\nim.PacketAddI(5, 1)\nim.PacketSend()\n"
            "im.PacketSend()");
        ASSERT_TRUE(pollUntil("True", "im"));
        // A new peer cipher starts at position 0, so this also requires SetCryptKey to restart the
        // client's position. The second five-byte frame runs past the end of the eight-byte key.
        ImPeerCipher cipher(key.bytes);
        // The position runs on across frames: both copies decrypt to the same frame.
        EXPECT_EQ(BytesToHexUpper(cipher.decrypt(peer.receive(10))), "00050003050005000305") << key.text;
    }
    // Seven characters are refused: logged, and the cipher is off again.
    run("im.SetCryptKey('ABCDEF0')\nim.PacketPrepare(3)\nim.PacketSend()");
    ASSERT_TRUE(pollUntil("True", "im"));
    EXPECT_EQ(BytesToHexUpper(peer.receive(4)), "00040003");
    EXPECT_NE(engineLog().find("ERROR:IM SetCryptKey key is null or hex bits is not enough!"), std::string::npos);
}

TEST_F(ImNetTest, DeliversAtMostThreeFramesPerCallWithUnsignedResults)
{
    GamePeer peer;
    connectIm(peer);
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    run("im.SetCryptKey('0102030405060708')\n"
        "def unpack(im):\n"
        "    try:\n"
        "        im.UnpackInt(3)\n"
        "    except ValueError as error:\n"
        "        refused = str(error)\n"
        "    return (im.UnpackInt(2), im.UnpackUInt(2), im.UnpackInt(1), im.UnpackString(), refused)\n"
        "im.unpack = unpack\n");
    ImPeerCipher cipher(key);
    std::string frames;
    // The explicit 11 keeps the embedded zero byte, and the split literal stops \x0A from
    // swallowing "abcd" as hex digits. The string claims 10 bytes where only 4 remain.
    for (int i = 0; i < 4; ++i)
        frames += imFrame(static_cast<uint16_t>(0x100 + i), std::string("\xFF\xFE\xFF\xFE\x80\x00\x0A" "abcd", 11));
    peer.sendRaw(cipher.encrypt(frames));
    // Gives all four frames time to arrive, so that the first call is held back by its limit and
    // not by missing data.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run("im.ProcessServerCmd()");
    EXPECT_EQ(evalLong("len(im.got)"), 3);
    run("im.ProcessServerCmd()");
    EXPECT_EQ(evalLong("len(im.got)"), 4);
    // FFFE read as signed is -2, returned as unsigned 32-bit 4294967294; 0x80 likewise becomes
    // 4294967168. The refused three-byte read consumed nothing, and the overlong string ends with
    // the frame.
    EXPECT_EQ(evalText("im.got[0]"),
              "(256, (4294967294, 65534, 4294967168, 'abcd', 'UnpackInt not support 3 bypte decompress!'))");
    EXPECT_EQ(evalText("[cmd for cmd, _ in im.got]"), "[256, 257, 258, 259]");
}

TEST_F(ImNetTest, LengthsBelowFourCloseTheLink)
{
    for (int length : {0, 2, 3}) {
        GamePeer peer;
        connectIm(peer);
        // Eight more bytes follow the length, so the refusal comes from the length itself and not
        // from a frame still incomplete.
        peer.sendRaw(std::string{static_cast<char>(length >> 8), static_cast<char>(length)} + std::string(8, 'z'));
        ASSERT_TRUE(pollUntil("'error' in im.events", "im")) << length;
        EXPECT_EQ(evalText("repr(im.got)"), "[]") << length;
        // The line names the server the frame came from, then the stack of the script's call.
        const std::string head = "ERROR: IM frame from 127.0.0.1:" + std::to_string(peer.port()) + " refused: length " +
                                 std::to_string(length) +
                                 ", expected 4 or more (the whole frame's length), py stack:\n: Recent Traceback:  File ";
        EXPECT_EQ(errors_.back().substr(0, head.size()), head);
        // connectIm waits for exactly one entry in connected, so the list is emptied before the
        // next length.
        run("del im\nconnected.clear()");
    }
}

}  // namespace
}  // namespace engine::net::testing
