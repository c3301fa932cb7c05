// The trade-and-chat sample game (sample/games/trade) on an X server of its own, at the default
// frame interval and at four frames a second: its server on the loopback interface takes an
// RSA-sealed DES login over the IM link, sends GBK text, a malformed frame and the market's
// offers; xdotool types Chinese into the chat line; the session's recording is replayed; the
// ping is shown. The game's five mistakes each name the script line or the server, and it goes on.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"
#include "tests/app/SampleGameText.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(ZQ_SOURCE_ROOT) + "/sample/games/trade";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game laid out as a game root: its scripts, its asset maker; Resources/ fills at start.
void layOut(GameRoot& root) {
    for (const auto& entry : fs::directory_iterator(kGame + "/Data"))
        if (entry.path().extension() == ".py")
            root.writeScript(entry.path().filename().string(), readFile(entry.path().string()));
    fs::copy_file(kGame + "/make_assets.py", root.path() + "/make_assets.py");
}

// Types the text into the focused window as a keyboard of those characters would: each on a
// spare keycode of its own, bound before the first key and left bound. (xdotool's type binds a
// spare keycode for each character and unbinds it after the key; Xlib applies the unbinding as
// it reads it, so a program that reads the key after the unbinding, in a slow frame, finds no
// character.)
const char* const kTypist = R"(
import ctypes, sys, time
x, xtest = ctypes.CDLL('libX11.so.6'), ctypes.CDLL('libXtst.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
display = ctypes.c_void_p(x.XOpenDisplay(sys.argv[1].encode()))
first, last, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
x.XDisplayKeycodes(display, ctypes.byref(first), ctypes.byref(last))
count = last.value - first.value + 1
syms = x.XGetKeyboardMapping(display, ctypes.c_ubyte(first.value), count, ctypes.byref(per))
spare = [first.value + c for c in range(count - 1, -1, -1) if not any(syms[c * per.value + i] for i in range(per.value))]
codes = {}
for ch in dict.fromkeys(sys.argv[2]):
    codes[ch] = spare.pop(0)
    x.XChangeKeyboardMapping(display, codes[ch], 1, (ctypes.c_ulong * 1)(0x1000000 + ord(ch)), 1)
x.XSync(display, 0)
time.sleep(0.5)
for ch in sys.argv[2]:
    xtest.XTestFakeKeyEvent(display, codes[ch], 1, 0)
    xtest.XTestFakeKeyEvent(display, codes[ch], 0, 0)
    x.XSync(display, 0)
    time.sleep(0.05)
)";

struct Interval {
    const char* name;
    const char* value;  // ZQ_TRADE_INTERVAL; "" keeps the engine's
    const char* shown;  // what the game prints as its interval
};

void PrintTo(const Interval& interval, std::ostream* out) { *out << interval.name; }

class TradeGameEndToEnd : public ::testing::TestWithParam<Interval> {};

TEST_P(TradeGameEndToEnd, LogsInChatsInChineseRecordsReplaysAndPingsThroughEachMistake) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::string display = server.display();
    GameRoot root;
    layOut(root);
    std::ofstream(root.path() + "/typist.py") << kTypist;
    bool typed = false;
    // The player types once the second login (after the malformed frame) has attached the line.
    const RunResult result = root.run(
        {{"DISPLAY", display}, {"ZQ_TRADE_INTERVAL", GetParam().value}, {"ZQ_TRADE_LINGER", "0.5"}}, {}, 180,
        [&] {
            if (!typed && occurrencesOf(root.outputSoFar(), "chat ready: 1") == 2) {
                typed = true;
                const std::string xdotool = "DISPLAY=" + display + " xdotool search --sync --name '^zqGame$' ";
                const std::string typist = "python3 '" + root.path() + "/typist.py' '" + display + "' '你好ab'";
                EXPECT_EQ(std::system(("(" + xdotool + "windowfocus --sync %1 && " + typist + " && " + xdotool +
                                       "key --window %1 Return) &").c_str()),
                          0);
            }
            return false;
        });
    const std::string& out = result.output;
    ASSERT_FALSE(result.timedOut) << out;
    EXPECT_EQ(result.exitCode, 0) << out;
    EXPECT_NE(out.find(std::string("interval ") + GetParam().shown + "\n"), std::string::npos) << out;

    // The login: the DES token under an RSA-sealed key, read back by the server.
    const std::vector<std::string> tokens = middlesOf(out, "login: sealed key True (128 bytes), token ", "");
    ASSERT_FALSE(tokens.empty()) << out;
    for (const std::string& token : tokens) EXPECT_TRUE(token.size() == 32 && allOf(token, "0123456789ABCDEF")) << token;
    const std::vector<std::string> keys = middlesOf(out, "server: login: session key ", ", token 'trader-7'");
    ASSERT_FALSE(keys.empty()) << out;
    for (const std::string& key : keys) EXPECT_TRUE(key.size() == 8 && allOf(key, "0123456789ABCDEF")) << key;
    // GBK from the server, twice: the malformed frame dropped the first link and the game logged in again.
    EXPECT_EQ(linesContaining(out, "logged in as"),
              (std::vector<std::string>{"logged in as 7001: 欢迎来到长安集市", "logged in as 7001: 欢迎来到长安集市"}));

    // Chinese typed through the window's input path, counted, sent as GBK and heard back.
    EXPECT_EQ(linesContaining(out, "window input:"),
              (std::vector<std::string>{"window input: '你'", "window input: '好'", "window input: 'a'",
                                        "window input: 'b'"}));
    EXPECT_NE(out.find("said '你好ab': 4 characters, 6 GBK bytes, 12 sent\n"), std::string::npos) << out;
    EXPECT_NE(out.find("server: chat line '你好ab' (GBK c4 e3 ba c3 61 62), then 0 bytes: \n"), std::string::npos) << out;
    EXPECT_NE(out.find("heard: 商人: 你好ab\n"), std::string::npos) << out;

    // The market live, recorded command by command, and the recording replayed as the bug report.
    const std::vector<std::string> offers{"offer 101: 丝绸 at 1200", "offer 102: 茶叶 at 350",
                                          "offer 103: 瓷器 at 8800"};
    std::vector<std::string> live, replayed;
    for (const std::string& offer : offers) {
        live.push_back("live " + offer);
        replayed.push_back("replayed " + offer);
    }
    EXPECT_EQ(linesContaining(out, "live offer"), live);
    EXPECT_EQ(linesContaining(out, "replayed offer"), replayed);
    // The engine's plain lines reach the terminal through its log worker, in no fixed place among
    // the script's own lines: each is looked for on its own.
    EXPECT_NE(out.find("replay of ../trade_session.rec: 1\n"), std::string::npos) << out;
    EXPECT_EQ(linesContaining(out, "All Record Cmd num:"), std::vector<std::string>{"All Record Cmd num:4"}) << out;
    const std::size_t closing = out.find("\nreplayed: market closing\n");
    ASSERT_NE(closing, std::string::npos) << out;
    EXPECT_NE(out.find("\nreplay ended\n", closing), std::string::npos) << "the replay ends after its last command\n"
                                                                        << out;
    const std::string recording = readFile(root.path() + "/trade_session.rec");
    // Header: 5, 4-byte lengths, the value 1; then command 5 with its 10 bytes (2 + 4 + GBK 丝绸).
    ASSERT_GE(recording.size(), 11u);
    EXPECT_EQ(recording.substr(0, 11), std::string("\x05\x03\x01\x00\x00\x00\x05\x0a\x00\x00\x00", 11));

    // The ping through the server's echo port: three probes, three replies.
    EXPECT_NE(out.find("server: ping probe 3 echoed\n"), std::string::npos) << out;
    const std::vector<std::string> pings = middlesOf(out, "ping: 127.0.0.1,", ",3");
    ASSERT_EQ(pings.size(), 1u) << out;
    EXPECT_TRUE(allOf(pings[0], "0123456789")) << pings[0];

    // The bug report's picture: each panel's colour, and the file.
    EXPECT_EQ(linesContaining(out, "bug report pixel"),
              (std::vector<std::string>{"bug report pixel status (30, 130, 50)", "bug report pixel ping (30, 130, 50)",
                                        "bug report pixel market (40, 40, 40)", "bug report pixel report (30, 60, 170)",
                                        "bug report pixel chat (20, 30, 60)"}));
    EXPECT_TRUE(fs::exists(root.path() + "/bug_report.png"));
    EXPECT_NE(out.find("trade client: done\n"), std::string::npos) << out;

    // The five mistakes: each names its script line (or its server), and what follows shows the game went on.
    const std::string main = readFile(kGame + "/Data/main.py");
    EXPECT_EQ(stackLineAfter(out, "ERROR:RSACrypto_InitPublicRSA failed! (120 characters of PEM text, no RSA key in them), py stack:"),
              scriptLineOf(main, "if not self.rsa.InitPublicRSA(cut.read()):")) << out;
    EXPECT_NE(out.find("login key read: True\n"), std::string::npos) << out;
    EXPECT_EQ(stackLineAfter(out, "ERROR:IM SetCryptKey key is null or hex bits is not enough! found '7f3a', expected 8 hex digits, py stack:"),
              scriptLineOf(main, "self.chat.SetCryptKey(\"7f3a\")")) << out;
    EXPECT_EQ(occurrencesOf(out, "found '7f3a', expected 8 hex digits"), 2u) << out;  // once a login
    // The link reports the refused frame's error, with the script line of the ProcessServerCmd that
    // read it, at that call, after the server's poll of that frame may have printed.
    {
        const std::string refused = " refused: length 3, expected 4 or more (the whole frame's length), py stack:";
        const std::vector<std::string> ports = middlesOf(out, "ERROR: IM frame from 127.0.0.1:", refused);
        ASSERT_FALSE(ports.empty()) << out;
        EXPECT_TRUE(allOf(ports[0], "0123456789")) << ports[0];
        EXPECT_EQ(stackLineAfter(out, refused), scriptLineOf(main, "link.ProcessServerCmd()")) << out;
        // OnError comes at the next call, after whatever the game printed between the two.
        EXPECT_NE(out.find("chat link lost: logging in again\n", out.find(refused)), std::string::npos) << out;
    }
    EXPECT_EQ(stackLineAfter(out, "ERROR:IM PacketAddI size 3 added nothing, expected 1, 2, 4 or 8, py stack:"),
              scriptLineOf(main, "self.chat.PacketAddI(self.lines_sent, 3)")) << out;
    EXPECT_EQ(stackLineAfter(out, "ERROR: Replay file not found: ../trade_sesion.rec, py stack:"),
              scriptLineOf(main, "self.replay.Replay(\"../trade_sesion.rec\")")) << out;
    EXPECT_NE(out.find("replay of trade_sesion.rec: -1\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Intervals, TradeGameEndToEnd,
                         ::testing::Values(Interval{"Default", "", "0.017"}, Interval{"Slow", "0.25", "0.250"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
