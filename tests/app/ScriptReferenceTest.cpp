// docs/reference is what the binding tables of the built program say: the reference tool in
// check mode fails on any difference (a method added, renamed, retyped or redocumented). And
// what the entries say holds: each is called as it says it may be (tests/data/reference_entries.py).
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(ScriptReference, DocsMatchTheBindingTablesOfTheProgram) {
    const std::string command =
        std::string("'") + ZQ_SOURCE_ROOT + "/tools/script-reference.sh' '" + ZQGAME_PROGRAM + "' --check 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
}

// Every entry called with its required arguments alone and with each defaulted one by its name
// answers what the entry's result says; an argument, default or result the binding does not
// have is a line naming the entry.
TEST(ScriptReference, EveryEntryTakesTheArgumentsAndAnswersTheResultItNames) {
    GameRoot root;
    root.writeGame(R"(import os
import sys
sys.path.insert(0, ')" ZQ_TEST_DATA R"(')
import reference_entries
# The calls may move the working folder: the lines go to a path fixed before them.
EVENTS = os.path.abspath('../events.txt')
def Start():
    checked = reference_entries.check(os.path.abspath('../progress.txt'))
    with open(EVENTS, 'a') as f:
        f.write(''.join(line + '\n' for line in ['checked %d' % (checked.calls > 5000)] + checked.faults))
def Loop(seconds):
    return 1
)");
    const RunResult result = root.run({{"HOME", root.path()}}, {}, 240);
    ASSERT_FALSE(result.timedOut) << result.output.substr(0, 4000);
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 4000);
    EXPECT_EQ(root.events(), std::vector<std::string>{"checked 1"});
}

}  // namespace
}  // namespace apptest
