#pragma once
// For behaviour the engine keeps once per process (the first ids handed out, eviction that
// stays on, log settings never switched back, capped reports, the handler table): the body
// runs in a new run of this test program that runs this test alone, so the test gives the same
// result first in a process (as under ctest) or after others (the program run whole, repeated,
// shuffled). The body's failures fail the test, their messages printed by the new run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace engine::testing {

// The temporary folder of the new run a program waits for: the run ends without its test's
// teardown, so the waiting program makes the folder before the run and removes it after.
inline std::filesystem::path freshRunFolder(pid_t waitingProgram) {
    return std::filesystem::temp_directory_path() / ("zq-fresh-" + std::to_string(waitingProgram));
}

namespace detail {

inline bool isDeathTestRun() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return line.find("--gtest_internal_run_death_test") != std::string::npos;
}

// A new run takes its folder as its temporary folder at its start, before any thread runs or any
// test makes files.
inline const bool kFreshRunUsesItsFolder = [] {
    std::error_code error;
    const std::filesystem::path folder = isDeathTestRun() ? freshRunFolder(::getppid()) : "";
    return !folder.empty() && std::filesystem::is_directory(folder, error) &&
           ::setenv("TMPDIR", folder.c_str(), 1) == 0;
}();

}  // namespace detail

// In the new run: the body, its failures written to stderr (the new run's own report is not
// shown, its stderr is), and the exit status.
[[noreturn]] inline void runReportingFailures(const std::function<void()>& body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(nullptr);
    std::_Exit(failed ? 1 : 0);
}

inline void inFreshProcess(const std::function<void()>& body) {
    // "threadsafe" starts the program again rather than forking this process with its state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = freshRunFolder(::getpid());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    EXPECT_EXIT(runReportingFailures(body), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(folder, error);
}

}  // namespace engine::testing
