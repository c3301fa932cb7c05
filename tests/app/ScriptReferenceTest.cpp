// docs/reference is what the binding tables of the built program say: the reference tool in
// check mode fails on any difference (a method added, renamed, retyped or redocumented).
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace apptest
