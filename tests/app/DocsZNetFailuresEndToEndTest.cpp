// The guide's C_znet failures: a refused connect, a server that never answers the hello and one
// that hangs up print what the page shows, put the page's lines on the error output and leave
// the library's own line in bin/znet.txt.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

TEST_F(DocsExamples, TheZNetFailuresPrintAndReportWhatThePageShows) {
    expectPrintsAsThePageShows("zfail", "send:", "zfail.out");
    std::vector<std::string> lines;
    for (std::string line : linesContaining(output, "C_znet")) {
        // Each server's port as the page writes it.
        const std::size_t host = line.find("127.0.0.1:");
        if (host != std::string::npos) line.replace(host + 10, line.find(' ', host) - host - 10, "<port>");
        lines.push_back(line);
    }
    EXPECT_EQ(lines, pageLines(examples.at("zfail.err"))) << output;
    std::ifstream log(std::filesystem::path(root.path()) / "bin" / "znet.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(occurrencesOf(text, "tcp connect handle failed with error code:(10061) connection refused"), 1u) << text;
}

}  // namespace
}  // namespace apptest
