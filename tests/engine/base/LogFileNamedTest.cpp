/*
 * Writes named log files through the CLogFile singleton and reads them back to check their exact
 * contents. Writes go through the log worker, and each test body runs in a fresh process, so files
 * opened by one test are not still open in the next.
 */
#include "engine/base/LogFileNamed.h"

#include "engine/base/HashResName.h"

#include "LogTestFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace engine {
namespace {

using testing::inFreshProcess;

using Common::Detail::CLogFile;
using LogFileNamedTest = testing::LogTestFolder;

// The task captures both strings by reference and callers read the file straight afterwards, so
// this depends on runOnLogWorker returning only once the task has run.
void printNamed(const std::string& name, const std::string& text) {
    runOnLogWorker([&] { CLogFile::getInstance().printf(name.c_str(), "%s", text.c_str()); });
}

// Two file names with one HashResName, found by a birthday search.
std::pair<std::string, std::string> collidingNames() {
    // Ends for certain, as a 32-bit hash must repeat; a repeat is likely after roughly 80,000
    // names.
    std::unordered_map<uint32_t, std::string> seen;
    for (unsigned i = 0;; ++i) {
        std::string name = "n" + std::to_string(i) + ".log";
        auto [at, fresh] = seen.emplace(HashResName(name.c_str()), name);
        if (!fresh) return {at->second, name};
    }
}

TEST_F(LogFileNamedTest, AFileIsTruncatedAtItsFirstWriteAndThenAppended) {
    inFreshProcess([&] {
        { std::ofstream("net.log") << "from an earlier run\n"; }
        printNamed("net.log", "one %d");  // verbatim: never used as a format
        printNamed("net.log", "two");
        EXPECT_EQ(readFile("net.log"), "one %d\ntwo\n");

        printNamed("missing/dir.log", "lost");
        EXPECT_FALSE(std::filesystem::exists("missing"));
    });
}

TEST_F(LogFileNamedTest, NamesWithOneHashKeepTheirOwnFiles) {
    inFreshProcess([&] {
        const auto [first, second] = collidingNames();
        ASSERT_EQ(HashResName(first.c_str()), HashResName(second.c_str()));
        printNamed(first, "to the first");
        printNamed(second, "to the second");
        // Going back to the first name must append, not truncate again.
        printNamed(first, "first again");
        EXPECT_EQ(readFile(first), "to the first\nfirst again\n");
        EXPECT_EQ(readFile(second), "to the second\n");
        runOnLogWorker([] { CLogFile::getInstance().closeAll(); });
    });
}

}  // namespace
}  // namespace engine
