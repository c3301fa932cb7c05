// C_net's CNetClient from scripts against the test peer: the bytes it sends, the frames it
// delivers, its budget, pause, kept commands, seeding and socket take-over.
#include "NetScriptTest.h"
#include "utils/HexText.h"

namespace engine::net::testing {
namespace {

using NetClientTest = NetScriptTest;

std::string hex(const std::string& bytes) { return BytesToHexUpper(bytes); }

TEST_F(NetClientTest, SentCommandsMatchTheShortForm)
{
    GamePeer peer;
    connect(peer);
    run("c.PacketPrepare(5)\n"
        "c.PacketAddI(4660, 2)\n"
        "c.PacketAddI(-1, 1)\n"
        "c.PacketAddS('ab', 4)\n"
        "c.PacketAddS(b'abcdef', 4)\n"
        "c.PacketAddBinaryS(b'\\x00\\x01\\x02', 2)\n"
        "sent = c.PacketSend()\n"
        "data = c.GetPacketData()\n"
        "for_unpack = c.GetPacketDataForUnpack()\n");
    // 16 is the command byte, the length byte and 14 bytes of body: 2+1+4+4+2 for the fields and a
    // closing zero. Short strings are padded with zeros to their width, longer ones cut.
    EXPECT_EQ(evalLong("sent"), 16);
    EXPECT_EQ(evalText("data.hex()"), "3412ff61620000616263640001" "00");
    // The form for unpacking has the command in front but no length byte.
    EXPECT_EQ(evalText("for_unpack.hex()"), "05" "3412ff61620000616263640001" "00");
    ASSERT_TRUE(pollUntil("c.IsSent()"));
    EXPECT_EQ(hex(peer.receive(16)), "050E3412FF61620000616263640001" "00");

    // 300 field bytes: only 250 go out, and both sinks say so.
    run("c.PacketPrepare(9)\nc.PacketAddS('x' * 300, 300)\nsent = c.PacketSend()\nc.NakedSend(b'raw')\n");
    EXPECT_EQ(evalLong("sent"), 252);
    ASSERT_TRUE(pollUntil("c.IsSent()"));
    // 252 bytes of the cut packet and the 3 of NakedSend, which go out without a frame of their
    // own. The length byte FA is 250, and the closing zero is lost with the cut.
    const std::string cut = peer.receive(255);
    ASSERT_EQ(cut.size(), 255u);
    EXPECT_EQ(hex(cut.substr(0, 2)), "09FA");
    EXPECT_EQ(cut.substr(2, 250), std::string(250, 'x'));
    EXPECT_EQ(cut.substr(252), "raw");
    EXPECT_EQ(printed_.back(), std::string(netMessageText(12)) + " \n");
    // The error line ends with the script's stack, down to the line that sent the packet.
    EXPECT_EQ(errors_.back(), std::string(netMessageText(12)) +
                                  " cmd:9, py stack:\n: Recent Traceback:  File \"<string>\", line 3, in <module>\n");
}

TEST_F(NetClientTest, FramesOfEveryLengthFormArriveOnceEachAlsoBytePerPoll)
{
    GamePeer peer;
    connect(peer);
    const std::string big(300, 'b');
    peer.sendRaw(classicFrame("\x01" "short"));
    peer.sendRaw(classicFrame("\x02" + big, 2));
    ASSERT_TRUE(pollUntil("len(c.got) == 2"));
    run("c.SetScriptVersion(1)");
    const std::string huge(70000, 'h');
    peer.sendRaw(classicFrame("\x03" + huge, 3));
    ASSERT_TRUE(pollUntil("len(c.got) == 3"));
    EXPECT_EQ(evalText("repr(c.got[0])"), "(1, b'short')");
    EXPECT_EQ(evalLong("c.got[1][0] == 2 and c.got[1][1] == b'b' * 300"), 1);
    EXPECT_EQ(evalLong("c.got[2][0] == 3 and c.got[2][1] == b'h' * 70000"), 1);

    // One byte per poll: the escaped 3-byte length, then the body, delivered once complete.
    const std::string frame = classicFrame("\x04" + std::string(260, 'q'), 3);
    // After the FF escape the length is little-endian: 05 01 00 is 261, the command byte and 260
    // of payload.
    EXPECT_EQ(hex(frame.substr(0, 4)), "FF050100");
    for (char byte : frame) {
        // Checked before each byte goes out, so an incomplete frame that was delivered early would
        // show here.
        EXPECT_EQ(evalLong("len(c.got)"), 3);
        peer.sendRaw(std::string(1, byte));
        pollOnce();
    }
    ASSERT_TRUE(pollUntil("len(c.got) == 4"));
    EXPECT_EQ(evalLong("c.got[3] == (4, b'q' * 260)"), 1);
    // One more poll shows that the finished frame is not delivered again.
    pollOnce();
    EXPECT_EQ(evalLong("len(c.got)"), 4);
}

TEST_F(NetClientTest, BudgetAndItsResults)
{
    GamePeer peer;
    connect(peer);
    std::string frames;
    for (int i = 0; i < 20; ++i) frames += classicFrame(std::string(1, static_cast<char>(10 + i)) + "p");
    peer.sendRaw(frames);
    // Twenty bodies of two bytes make 40. Delivered commands count two each and the others through
    // the waiting bytes, so the wait does not depend on how many were already handled.
    ASSERT_TRUE(pollUntil("c.GetNotProcessDataBytes() + 2 * len(c.got) >= 40"));
    const int first = static_cast<int>(evalLong("len(c.got)"));
    EXPECT_EQ(first, 8);
    // A result of 2 does not count: a ninth command comes through.
    run("c.answer = {9: 2}\nc.ProcessServerCmd()");
    // The keys of answer fit the count of deliveries and not command numbers: 9 is not among the
    // commands 10 to 29. The ninth delivery is free, so this call passes nine, commands 18 to 26.
    EXPECT_EQ(evalLong("len(c.got)"), 8 + 9);
    // A result of 1 stops at once.
    run("c.answer = {18: 1}\nc.ProcessServerCmd()");
    // The eighteenth delivery is command 27, the first of this call, and its result ends the call
    // with budget left.
    EXPECT_EQ(evalLong("len(c.got)"), 18);
    run("C_sys.SetProcessSvrCmdNumPerFrame(1)\nc.ProcessServerCmd()");
    EXPECT_EQ(evalLong("len(c.got)"), 19);
    EXPECT_EQ(evalText("[cmd for cmd, _ in c.got] == list(range(10, 29))"), "True");
    // The budget is set through C_sys and not on the client, so it is put back to the 8 seen above
    // before other tests run.
    run("C_sys.SetProcessSvrCmdNumPerFrame(8)");
}

TEST_F(NetClientTest, PauseRoutesFramesToTheSpecialCallbackAndKeepsTheRest)
{
    GamePeer peer;
    connect(peer);
    run("def pause_on_first(self, cmd):\n"
        "    if cmd == 1:\n"
        "        self.Pause(1)\n"
        "c.hook = pause_on_first\n");
    std::string frames;
    for (int cmd : {1, 90, 2, 91, 3}) frames += classicFrame(std::string(1, static_cast<char>(cmd)));
    peer.sendRaw(frames);
    // Command 1 pauses from inside its own callback, so the four frames behind it already take the
    // special route.
    ASSERT_TRUE(pollUntil("len(c.special) == 4"));
    EXPECT_EQ(evalText("repr(c.special)"), "[90, 2, 91, 3]");
    EXPECT_EQ(evalText("repr([cmd for cmd, _ in c.got])"), "[1]");
    // The kept ones arrive after the pause, in arrival order.
    run("c.hook = None\nc.Pause(0)\nc.ProcessServerCmd()");
    // 90 and 91 do not return, as the special callback used them up; 2 and 3 were shown to it but
    // also kept.
    EXPECT_EQ(evalText("repr([cmd for cmd, _ in c.got])"), "[1, 2, 3]");
}

TEST_F(NetClientTest, ServerCommandObjectKeepsItsCommandPastTheCallback)
{
    GamePeer peer;
    connect(peer);
    run("kept = []\n"
        "def keep(self, cmd):\n"
        "    kept.append(C_net.CServerCommand(self))\n"
        "    return 0\n"
        "c.hook = keep\n");
    // The explicit 7 keeps the zero byte that ends the string. The body is the command, a
    // little-endian 0x1234, the bit byte A5 and "hi".
    peer.sendRaw(classicFrame(std::string("\x07\x34\x12\xA5" "hi\0", 7)));
    ASSERT_TRUE(pollUntil("len(kept) == 1"));
    run("k = kept[0]");
    EXPECT_EQ(evalLong("k.GetCmd()"), 7);
    // The command byte is not counted: 6 of the 7 body bytes.
    EXPECT_EQ(evalLong("k.GetCmdLen()"), 6);
    EXPECT_EQ(evalLong("k.UnpackInt(2)"), 0x1234);
    // Bits are numbered from the most significant end, so A5 gives A (10) first and then 5.
    EXPECT_EQ(evalText("(k.UnpackBit(0, 4), k.UnpackBit(4, 4))"), "(10, 5)");
    EXPECT_EQ(evalText("repr(k.UnpackString(0))"), "'hi'");
    EXPECT_EQ(evalText("c.IsUnpackEnd()"), "True");
    EXPECT_EQ(evalText("repr(C_net.CServerCommand(None).GetCmdLen())"), "None");
    // A copy to unpack: refused while the current command still has bytes.
    run("c.SetPacketDataForUnpack(b'\\x05\\x00\\x06', cmd=3)");
    EXPECT_EQ(evalText("(c.UnpackInt(1), c.GetUnpackDataRemainSize())"), "(5, 2)");
    EXPECT_EQ(evalLong("c.SetPacketDataForUnpack(b'zz')"), 0);
    // The bytes 00 06 are still the first copy's, little-endian 0x0600 or 1536, which shows that
    // the refused call replaced nothing.
    EXPECT_EQ(evalText("(c.UnpackInt(2), c.IsUnpackEnd())"), "(1536, True)");
}

TEST_F(NetClientTest, SeedSetInsideTheCallbackCiphersFromTheNextFrameOn)
{
    for (const char* form : {"SetSeed", "SetSeed2"}) {
        GamePeer peer;
        connect(peer);
        const uint32_t seed = 0x2468ACE1u;
        // SetSeed2 takes the same seed with its two middle bytes swapped and a constant XORed in,
        // so both forms must end in the same keystream.
        const uint32_t given = std::string(form) == "SetSeed" ? seed : (0x24AC68E1u ^ 0x5AC3E17Bu);
        run(std::string("def seed_on_1(self, cmd):\n"
                        "    if cmd == 1:\n"
                        "        self.") + form + "(" + std::to_string(static_cast<int64_t>(std::string(form) == "SetSeed" ? static_cast<int32_t>(given) : static_cast<int64_t>(given))) + ")\n"
            "c.hook = seed_on_1\n");
        // The seed's frame and a plain one behind it in the same read: the second must be
        // taken with the stream already on, so the peer sends it seeded.
        const std::string plain = classicFrame("\x01" "seed");
        // Seeding changes what frame() produces, so it comes before the second and third frames
        // are built. These must then be sent in the order they were made, since the cipher and the
        // dictionary carry on from one to the next.
        peer.seed(seed);
        const std::string text(600, 'r');
        const std::string second = peer.frame(2, text);
        const std::string third = peer.frame(3, "after", 3);
        peer.sendRaw(plain + second + third);
        ASSERT_TRUE(pollUntil("len(c.got) == 3")) << form << evalText("repr(c.got)");
        EXPECT_EQ(evalLong("c.got[1] == (2, b'r' * 600) and c.got[2] == (3, b'after')"), 1) << form;
        run("c.PacketPrepare(6)\nc.PacketAddS('ok', 2)\nc.PacketSend()");
        ASSERT_TRUE(pollUntil("c.IsSent()"));
        // The client's own packets are enciphered from the seed on too. Deciphered, this is
        // command 6, length 3, "ok" and the closing zero.
        EXPECT_EQ(hex(peer.decipher(peer.receive(5))), "06036F6B00") << form;
        run("c.Disconnect()\nc.ProcessServerCmd()\ndel c");
    }
}

TEST_F(NetClientTest, ReplaceSocketTakesTheOtherClientsConnection)
{
    GamePeer peer;
    connect(peer, "a");
    run("b = Client()");
    // The connection moves as it stands: the peer keeps the same socket and never accepts a second
    // client.
    EXPECT_EQ(evalText("b.ReplaceSocketFromNetClient(a)"), "True");
    EXPECT_EQ(evalText("(a.IsConnected(), b.IsConnected())"), "(False, True)");
    peer.sendRaw(classicFrame("\x21" "moved"));
    ASSERT_TRUE(pollUntil("len(b.got) == 1", "b"));
    EXPECT_EQ(evalText("repr(b.got)"), "[(33, b'moved')]");
    // Processing the old owner as well shows that the frame went to b alone.
    run("a.ProcessServerCmd()");
    EXPECT_EQ(evalText("repr(a.got)"), "[]");
    EXPECT_EQ(evalText("b.ReplaceSocketFromNetClient(None)"), "False");
    EXPECT_NE(engineLog().find("ERROR: SwapNewNetClient: input pyInputNetClient is none!"), std::string::npos);
}

}  // namespace
}  // namespace engine::net::testing
