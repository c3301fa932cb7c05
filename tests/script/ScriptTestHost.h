#pragma once
// Runs a test with the interpreter started in-process, inside a fresh temporary folder (so
// the engine log and error logs land there), with the script host's modules installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script/PyRef.h"

namespace engine::testing {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements in the test's namespace; a Python error fails the test with its text.
    void run(const std::string& code);
    // Evaluates an expression in the test's namespace (null, with the failure reported, on error).
    Python::PyRef eval(const std::string& expression);
    long evalLong(const std::string& expression);
    std::string evalText(const std::string& expression);  // str() of the value
    // The pending Python error as "Type: message", cleared; empty when none.
    static std::string takeError();
    // Binds a Python object to a name in the test's namespace.
    void bind(const char* name, PyObject* value);

    // Everything written to the engine log so far (the log worker is drained first).
    std::string engineLog();
    static void drainLog();
    static std::string readFile(const std::filesystem::path& path);

    std::filesystem::path folder_;

private:
    std::filesystem::path previous_;
    PyObject* globals_ = nullptr;
};

}  // namespace engine::testing
