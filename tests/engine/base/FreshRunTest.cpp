// A test's new run ends without the test's teardown: what it makes in the temporary folder goes
// with it all the same, also in a program run whole and repeated.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

std::filesystem::path madeByTheRunOf(pid_t waitingProgram) {
    return std::filesystem::temp_directory_path() / ("zq-made-by-run-of-" + std::to_string(waitingProgram));
}

TEST(FreshRun, WhatTheNewRunMakesInTheTemporaryFolderGoesWithIt) {
    inFreshProcess([] {
        const std::filesystem::path made = madeByTheRunOf(::getppid());
        ASSERT_TRUE(std::filesystem::create_directories(made / "inner"));
        EXPECT_TRUE(std::filesystem::is_directory(made));
    });
    const std::filesystem::path leftover = madeByTheRunOf(::getpid());
    EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
    EXPECT_FALSE(std::filesystem::exists(freshRunFolder(::getpid())));
    std::error_code error;
    std::filesystem::remove_all(leftover, error);
}

}  // namespace
}  // namespace engine::testing
