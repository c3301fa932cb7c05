#pragma once
// For behaviour the engine keeps once per process (the first ids handed out, eviction that
// stays on, log settings never switched back, capped reports, the handler table): the body
// runs in a new run of this test program that runs this test alone, so the test gives the same
// result first in a process (as under ctest) or after others (the program run whole, repeated,
// shuffled). The body's failures fail the test, their messages printed by the new run.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace engine::testing {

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
    EXPECT_EXIT(runReportingFailures(body), ::testing::ExitedWithCode(0), "");
}

}  // namespace engine::testing
