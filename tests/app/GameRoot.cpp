/*
 * Lays out a throwaway game folder, runs the program in it as a child process and hands back what
 * it wrote. Output travels through files in that folder rather than pipes, so the readers also
 * work while the child runs, and run's until callback can call them between polls. A later run on
 * the same root truncates output.txt, while events.txt is only appended to, so events() also
 * returns the lines of earlier runs.
 */
#include "tests/app/GameRoot.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace apptest {

namespace fs = std::filesystem;

// The file is opened and closed for each event, so a line is in it once event returns and stays
// there if the game is killed later.
const char* const kEventHelper =
    "def event(text):\n"
    "    with open('../events.txt', 'a') as f:\n"
    "        f.write(str(text) + '\\n')\n";

const char* const kOutcomeHelper =
    "def outcome(call):\n"
    "    try:\n"
    "        return repr(call())\n"
    "    except Exception as error:\n"
    "        return '%s: %s' % (type(error).__name__, error)\n";

namespace {
// A file that does not exist reads as an empty string, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

GameRoot::GameRoot() {
    std::string pattern = (fs::temp_directory_path() / "zqgame-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
    fs::create_directories(fs::path(path_) / "bin");
    fs::create_directories(fs::path(path_) / "Resources");
    fs::create_directories(fs::path(path_) / "Data");
    fs::copy_file(ZQGAME_PROGRAM, fs::path(path_) / "bin" / "zqgame");
}

GameRoot::~GameRoot() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

void GameRoot::writeScript(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(path_) / "Data" / name) << text;
}

void GameRoot::removeScript(const std::string& name) { fs::remove(fs::path(path_) / "Data" / name); }

void GameRoot::writeGame(const std::string& mainBody) {
    writeScript("init.py", "");
    writeScript("main.py", std::string("import init\n") + kEventHelper + kOutcomeHelper + mainBody);
}

RunResult GameRoot::run(const std::map<std::string, std::string>& environment,
                        const std::vector<std::string>& arguments, int timeoutSeconds,
                        const std::function<bool()>& until) {
    const std::string program = (fs::path(path_) / "bin" / "zqgame").string();
    const std::string outputPath = (fs::path(path_) / "output.txt").string();
    const std::string errorPath = (fs::path(path_) / "errors.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        // A test that crashes or is killed must not leave its game running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        // Without separate streams both descriptors share one open file and its offset, so stdout
        // and stderr follow each other instead of overwriting.
        dup2(separateStreams_ ? open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : out, 2);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the parent, and the run reports exit code 127.
        _exit(127);
    }
    RunResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        // The child's end is looked at first, then until, then the deadline: a run whose until
        // holds past the deadline counts as stopped, not as timed out.
        result.stopped = until && until();
        result.timedOut = !result.stopped && std::chrono::steady_clock::now() > deadline;
        if (result.stopped || result.timedOut) {
            kill(child, SIGKILL);
            // Blocks until the killed child is gone, so it no longer writes when its files are
            // read below.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A crash by signal 11 reads as 139 (128 + 11); a run killed here keeps -1.
    if (!result.timedOut && !result.stopped) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (separateStreams_) {
        result.stdoutText = outputSoFar();
        result.stderrText = errorsSoFar();
    } else {
        result.output = outputSoFar();
    }
    result.engineLog = engineLogSoFar();
    return result;
}

std::string GameRoot::outputSoFar() const { return readFile(fs::path(path_) / "output.txt"); }

std::string GameRoot::errorsSoFar() const { return readFile(fs::path(path_) / "errors.txt"); }

std::string GameRoot::engineLogSoFar() const { return readFile(fs::path(path_) / "bin" / "EngineLog.txt"); }

std::vector<std::string> GameRoot::events() const {
    std::vector<std::string> lines;
    std::istringstream text(readFile(fs::path(path_) / "events.txt"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

RunResult runToCleanEnd(GameRoot& root) {
    const RunResult result = root.run();
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    return result;
}

std::vector<std::string> linesContaining(const std::string& text, const std::string& needle) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) lines.push_back(line);
    return lines;
}

std::size_t occurrencesOf(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    // Moving on by one character counts overlapping finds: "aa" stands twice in "aaa".
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

int scriptLineOf(const std::string& script, const std::string& text) {
    const std::size_t at = script.find(text);
    return at == std::string::npos ? -1 : 1 + static_cast<int>(std::count(script.begin(), script.begin() + at, '\n'));
}

}  // namespace apptest
