#pragma once
// Runs code in a forked child with the crash handler installed and reads the dump it leaves.
#include "platform/CrashHandler.h"
#include "platform/EngineVersion.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::platform::test {

struct ChildResult {
    int signal = 0;  // the signal that ended the child, 0 when it exited
    std::string dump;  // the one dump file's text
    std::string dumpName;
};

// Runs body in a forked child with the crash handler installed on folder, waits for
// it (at most 20 s) and reads the dump it left.
template <typename Body>
inline ChildResult runCrashingChild(const std::string& folder, Body body)
{
    pid_t child = fork();
    if (child == 0) {
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);  // the report's stderr copy would clutter the test output
        alarm(20);
        installCrashHandler(folder, kEngineVersion);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ChildResult result;
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".dmp")
            continue;
        result.dumpName = entry.path().filename().string();
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        result.dump = text.str();
    }
    return result;
}

}  // namespace engine::platform::test
