// The guide's examples of the chat link, a recorded session replayed, the ping, GBK text with
// DES and RSA, and the window's own input, run as they stand on the page.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

TEST_F(DocsExamples, AChatClientSendsAndReadsGbkFramesAndARefusedFrameNamesTheServer) {
    // The run goes on until a printed line starts with "link dropped" or 1200 frames have passed.
    // It also fills output, which the checks below read, so it has to come first.
    expectPrintsAsThePageShows("imchat", "link dropped", "imchat.out");
    EXPECT_EQ(linesContaining(output, "ERROR: IM frame from 127.0.0.1:").size(), 1u) << output;
    // The line names the script line of the ProcessServerCmd that read the frame.
    const std::size_t at = output.find(" refused: length 3, expected 4 or more (the whole frame's length), py stack:\n");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string place =
        "imchat.py\", line " + std::to_string(scriptLineOf(examples.at("Data/imchat.py"), "chat.ProcessServerCmd()")) + ",";
    // Searching from the refusal onwards means a mention of the same script line earlier in the
    // output does not count.
    EXPECT_NE(output.find(place, at), std::string::npos) << place << "\n" << output;
}

TEST_F(DocsExamples, ARecordedSessionIsReplayedThroughOnServerCmd) {
    expectPrintsAsThePageShows("recorder", "replayed: replay ended", "recorder.out");
    // The root still stands after the run, so the recording can be looked for on disk.
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/session.rec"));
}

TEST_F(DocsExamples, ThePingMeasuresAnEchoingPortAndReportsASilentOne) {
    expectPrintsAsThePageShows("pinger", "DONE", "pinger.out");
}

TEST_F(DocsExamples, ATokenIsDesEncipheredAndItsKeySealedWithRsa) {
    // Start and Loop do nothing here: seal prints while it is imported, so sys.stdout has to be
    // replaced before that import.
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import seal
def Start():
    pass
def Loop(seconds):
    return 1
)");
    EXPECT_EQ(events, pageLines(examples.at("seal.out")));
    // Each mistake's line names the example's own line.
    const std::string seal = examples.at("Data/seal.py");
    // Neither text contains ": found ", so run() does not take these lines for file mistakes and
    // expectedMistakes stays empty.
    for (const auto& [line, call] : {std::pair<std::string, std::string>{"ERROR:StrDesEncrypt: a key of 4 bytes, expected 8, py stack:",
                                                                          "print(repr(C_sys.StrDesEncrypt(\"1234\""},
                                     {"ERROR:RSACrypto_InitPublicRSA failed! (100 characters of PEM text, no RSA key in them), py stack:",
                                      "client.InitPublicRSA(public[:100])"}}) {
        // Each search starts at the top of the output, so the two mistakes may come in either
        // order.
        const std::size_t at = output.find(line);
        ASSERT_NE(at, std::string::npos) << output;
        const std::string place = "seal.py\", line " + std::to_string(scriptLineOf(seal, call)) + ",";
        EXPECT_NE(output.find(place, at), std::string::npos) << place << "\n" << output;
    }
}

TEST_F(DocsExamples, TheWindowsOwnInputReachesInterfaceCharInput) {
    // Declared before the run so that the display outlives the game using it.
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    // xdotool is started at frame 10 without being waited for, so Loop keeps running while the
    // keys arrive. Return comes last and prints "key 13", which ends the run; 1200 frames bound it
    // otherwise.
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import subprocess
import C_object as C
frames = 0
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(C.CScene())
    C.CWndInputManager.GetInstance().SetIsOpenWndInput(True)
def Loop(seconds):
    global frames
    frames += 1
    if frames == 10:
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                          'key', '--delay', '30', 'h', 'i', 'Return'])
    return 1 if 'key 13' in printed.lines or frames > 1200 else 0
)",
                                                {{"DISPLAY", server.display()}});
    EXPECT_EQ(events, pageLines(examples.at("interface.out")));
}

}  // namespace
}  // namespace apptest
