// A script's mistake with the chat link, the record file or the ciphers names the script line:
// each call of the table prints its error line, then the stack whose last line is the call's,
// and answers as the reference says.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/SampleGameText.h"

namespace apptest {
namespace {

struct Mistake {
    const char* call;     // a line of the game's Start
    const char* line;     // the error line it prints
    const char* answer;   // what outcome() of the call records
};

const Mistake kMistakes[] = {
    {"im.PacketAddUI(1, 5)", "ERROR:IM PacketAddI size 5 added nothing, expected 1, 2, 4 or 8, py stack:", "None"},
    {"im.PacketAddI(1, 0)", "ERROR:IM PacketAddI size 0 added nothing, expected 1, 2, 4 or 8, py stack:", "None"},
    {"im.SetCryptKey(None)", "ERROR:IM SetCryptKey key is null or hex bits is not enough! found None, expected 8 hex digits, py stack:", "None"},
    {"client.Replay('gone.rec')", "ERROR: Replay file not found: gone.rec, py stack:", "-1"},
    {"rsa.InitPrivateRSA('-----BEGIN PRIVATE KEY-----')", "ERROR:RSACrypto_InitPrivateRSA failed! (27 characters of PEM text, no RSA key in them), py stack:", "False"},
    {"C_sys.StrDesDecrypt('123456789', '94D4436BC3B5B693FEB959B7D4642FCB')", "ERROR:StrDesDecrypt: a key of 9 bytes, expected 8, py stack:", "''"},
    {"C_sys.StrDesEncrypt('', 'abc')", "ERROR:StrDesEncrypt: a key of 0 bytes, expected 8, py stack:", "''"},
};

TEST(LinkAndCipherLinesEndToEnd, EachMistakeNamesItsScriptLineAndAnswersAsDocumented) {
    std::string body = R"(
import C_imnet, C_net, C_sys
import C_object as C
im, client, rsa = C_imnet.CNet(), C_net.CNetClient(), C.CRSACrypto()
def Start():
)";
    for (const Mistake& mistake : kMistakes) body += std::string("    event(outcome(lambda: ") + mistake.call + "))\n";
    body += "def Loop(seconds):\n    return 1\n";
    GameRoot root;
    root.writeGame(body);
    const std::string main = std::string("import init\n") + kEventHelper + kOutcomeHelper + body;  // as written
    const RunResult result = runToCleanEnd(root);
    std::vector<std::string> answers;
    for (const Mistake& mistake : kMistakes) {
        answers.push_back(mistake.answer);
        EXPECT_EQ(stackLineAfter(result.output, mistake.line), scriptLineOf(main, mistake.call))
            << mistake.call << "\n" << result.output;
    }
    EXPECT_EQ(root.events(), answers);
}

}  // namespace
}  // namespace apptest
