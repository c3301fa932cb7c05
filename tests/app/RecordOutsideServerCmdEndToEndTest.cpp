// WriteRecordFile outside OnServerCmd while recording writes nothing, answers None and says so
// with the script line of the call; the record file keeps its header alone.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/SampleGameText.h"

namespace apptest {
namespace {

TEST(RecordOutsideServerCmdEndToEnd, WritesNothingAndNamesTheScriptLine) {
    const std::string body = R"(
import C_net
client = C_net.CNetClient()
def Start():
    event('recording %s' % client.CreateRecordFile('../session.rec', 7))
    event('written %s' % outcome(lambda: client.WriteRecordFile()))
    client.StopRecord()
def Loop(seconds):
    return 1
)";
    GameRoot root;
    root.writeGame(body);
    const std::string main = std::string("import init\n") + kEventHelper + kOutcomeHelper + body;  // as written
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"recording True", "written None"}));
    EXPECT_EQ(stackLineAfter(result.output, "ERROR: WriteRecordFile: no server command is being handled, nothing "
                                            "written (call it in OnServerCmd), py stack:"),
              scriptLineOf(main, "client.WriteRecordFile()"))
        << result.output;
    std::ifstream file(std::filesystem::path(root.path()) / "session.rec", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), std::string("\x05\x03\x07\x00\x00\x00", 6));
}

}  // namespace
}  // namespace apptest
