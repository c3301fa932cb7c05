#pragma once
// A game root in a temporary folder (bin/zqgame, Resources/, Data/) and a run of the real
// program in it, with its output, exit code and engine log.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apptest {

struct RunResult {
    int exitCode = -1;
    bool timedOut = false;
    bool stopped = false;  // killed while running, once the run's until held
    std::string output;     // stdout and stderr (empty with separate streams)
    std::string stdoutText;  // with separate streams
    std::string stderrText;  // with separate streams
    std::string engineLog;  // bin/EngineLog.txt
};

class GameRoot {
public:
    GameRoot();
    ~GameRoot();
    GameRoot(const GameRoot&) = delete;
    GameRoot& operator=(const GameRoot&) = delete;

    void writeScript(const std::string& name, const std::string& text);
    void removeScript(const std::string& name);
    // An empty init.py and a main.py that imports it, defines event() and outcome() (below) and
    // goes on with the body.
    void writeGame(const std::string& mainBody);
    // Later runs keep stdout and stderr apart.
    void separateStreams() { separateStreams_ = true; }
    // Runs bin/zqgame; a run that outlives the timeout is killed. With an until, a run still
    // going once it holds (checked every 20 ms) is killed as well (RunResult::stopped): a game
    // that keeps its window open ends when it has shown what the test waits for. The timeout
    // bounds a hang: a run that takes a second alone took over 60 s on a processor shared with
    // six busy ones.
    RunResult run(const std::map<std::string, std::string>& environment = {},
                  const std::vector<std::string>& arguments = {}, int timeoutSeconds = 120,
                  const std::function<bool()>& until = {});
    // Lines the scripts wrote to ../events.txt (the game root's events.txt).
    std::vector<std::string> events() const;
    // What the running program has written so far: to stdout (and, without separate streams,
    // stderr), to stderr with separate streams, and to bin/EngineLog.txt.
    std::string outputSoFar() const;
    std::string errorsSoFar() const;
    std::string engineLogSoFar() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool separateStreams_ = false;
};

// Runs the game and expects it to end by itself with exit code 0 (a failure shows its output).
RunResult runToCleanEnd(GameRoot& root);

// The lines of the text that hold the needle, in order.
std::vector<std::string> linesContaining(const std::string& text, const std::string& needle);
// How often the needle stands in the text (a multi-line error with its stack, say).
std::size_t occurrencesOf(const std::string& text, const std::string& needle);
// The 1-based line of the script where the text first stands; -1 when it does not.
int scriptLineOf(const std::string& script, const std::string& text);

// Script helper the tests' main.py files start with: event(text) appends a line to events.txt.
extern const char* const kEventHelper;

// outcome(call): the repr of what call() answers, or 'TypeName: message' of what it raises.
extern const char* const kOutcomeHelper;

}  // namespace apptest
