// A game that hands C_znet its log and assert callables ends cleanly: the library keeps them
// until the program's statics go, after the interpreter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(ZNetCallbacksEndToEnd, AGameHoldingTheLibrarysCallbacksEndsWithExitCodeZero) {
    GameRoot root;
    root.writeGame(R"(import C_znet
def Start():
    C_znet.SetLogFunc(lambda name, line: None)
    C_znet.SetLogPrintFunc(lambda line: None)
    C_znet.SetAssertFunc(lambda *details: None)
    event('set')
def Loop(seconds):
    return 1
)");
    runToCleanEnd(root);
    EXPECT_EQ(root.events(), std::vector<std::string>{"set"});
}

}  // namespace
}  // namespace apptest
