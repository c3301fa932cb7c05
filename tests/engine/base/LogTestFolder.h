#pragma once
// Runs a test inside a fresh temporary folder, so that the engine log and the named log files
// the test causes land there; the log worker is drained before the folder goes.
#include "engine/base/Debug.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine::testing {

class LogTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "zq-log-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }

    void TearDown() override {
        drainLog();
        Debug::clearErrorCallback();
        Debug::setErrorLog("", nullptr);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Returns once every line posted so far has been written.
    static void drainLog() { runOnLogWorker([] {}); }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Collects what reaches the scripts' error callback (called at once on the game thread).
    void collectErrors() {
        Debug::setErrorCallback([this](const std::string& text, int, void*) { errors_.push_back(text); });
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::vector<std::string> errors_;
};

}  // namespace engine::testing
