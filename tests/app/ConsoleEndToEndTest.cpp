// What the terminal shows of a game run: each engine line once, error lines and script
// tracebacks (with file and line) on stderr, lines of both streams whole in one pipe, a main.py
// that fails to import, and wrong arguments that name the call they went to.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Counts matches that do not overlap, anywhere in the text and not only as whole lines: callers
// add "\n" where the piece must end its line. The piece must not be empty, because the search
// moves on by its length and would stay at the same place for ever.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// A game root with separate streams whose init is empty and whose main.py is the text given.
RunResult runGame(GameRoot& root, const std::string& main) {
    // The streams are set apart before the run, since the callers check stdoutText and stderrText
    // one against the other. The root is the caller's, so its events and paths can still be read
    // after the run.
    root.separateStreams();
    root.writeScript("init.py", "");
    root.writeScript("main.py", main);
    return root.run();
}

TEST(Console, EachEngineLineReachesTheTerminalOnceAndErrorLinesOnlyStderr) {
    GameRoot root;
    const RunResult result = runGame(root, R"(import C_debug
def Start():
    C_debug.PrintError('a script error line')
def Loop(seconds):
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    // The wanted counts search with the newline, so the line must end there; the counts of zero
    // leave it out, so that even a torn piece of the line on the wrong stream fails the test.
    EXPECT_EQ(occurrences(result.stdoutText, "init:2-0\n"), 1u) << result.stdoutText;
    EXPECT_EQ(occurrences(result.stderrText, "init:2-0"), 0u) << result.stderrText;
    EXPECT_EQ(occurrences(result.stderrText, "a script error line\n"), 1u) << result.stderrText;
    EXPECT_EQ(occurrences(result.stdoutText, "a script error line"), 0u) << result.stdoutText;
    // The engine log keeps both.
    EXPECT_EQ(occurrences(result.engineLog, "init:2-0\n"), 1u);
    EXPECT_EQ(occurrences(result.engineLog, "a script error line\n"), 1u);
}

// With stdout and stderr in one pipe, the scripts' print() lines on both streams and the
// engine's lines on both (error lines on stderr, a dead action's warning on stdout), written at
// once from the game thread and the log worker, each come out whole on a line of their own.
TEST(Console, LinesOfTheScriptsAndTheEngineInOnePipeComeOutWhole) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", R"(import sys
import C_debug
import C_object as C
frames = 0
dead = None
def Start():
    global dead
    dead = C.CScaleTo(0.4, 1.2)  # a dead action: each call on it logs a warning on stdout
def Loop(seconds):
    global frames
    frames += 1
    for i in range(40):
        n = frames * 100 + i
        print('script stdout line %d %s' % (n, 'o' * 40))
        print('script stderr line %d %s' % (n, 'e' * 40), file=sys.stderr)
        C_debug.PrintError('engine error line %d %s' % (n, 'x' * 40))
        dead.GetTag()
    return 1 if frames == 30 else 0
)");
    // The program is started through the shell and not by root.run(), so that 2>&1 puts both
    // streams into the one pipe read here. A hang is cut off after 60 seconds, and timeout's own
    // exit status then fails the check below.
    const std::string command = "cd '" + root.path() + "/bin' && timeout 60 ./zqgame 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    // The pipe is read to its end before pclose: a child writing to a full pipe nobody reads would
    // block, and pclose would wait for it.
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // The status is in wait() form, so it is 0 only for a normal exit; that a signal did not end
    // the shell is asked first, then the exit code is taken out.
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Keyed by the whole line: two lines run together, or one broken in two, become other keys,
    // and the expected line then has a count other than 1.
    std::map<std::string, int> seen;
    int warnings = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        ++seen[line];
        // The warning carries an address that changes from run to run, so its beginning and its
        // ending are matched instead of the full text. The three numbered texts contain "line ",
        // so a warning with one of them mixed into it is not counted.
        if (line.rfind("Warning: Action getTag failed!( 0x", 0) == 0 && line.find(" is inexistence! )") != std::string::npos &&
            line.find("line ") == std::string::npos)
            ++warnings;
    }
    int missing = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        for (int i = 0; i < 40; ++i) {
            // The same number the script computes: frames is raised before its use, so it runs
            // from 1 to 30, and i stays below 100, so no two pairs share a number. Frame 1 gives
            // 100 to 139, frame 30 gives 3000 to 3039.
            const std::string n = std::to_string(frame * 100 + i);
            // Three texts for each of 30 * 40 numbers, 3600 lines in all. seen[line] answers 0 for
            // a line that never came, so a lost line and a doubled one both count as missing.
            for (const std::string& line : {"script stdout line " + n + " " + std::string(40, 'o'),
                                            "script stderr line " + n + " " + std::string(40, 'e'),
                                            "engine error line " + n + " " + std::string(40, 'x')})
                if (seen[line] != 1 && ++missing <= 5) {
                    // Only the first five are written out, to keep a badly mixed run readable;
                    // missing goes on counting the rest for the check after the loops.
                    ADD_FAILURE() << "not whole once: " << line;
                }
        }
    }
    EXPECT_EQ(missing, 0);
    // One GetTag call on the dead action for each pass of the script's inner loop, so 1200
    // warnings.
    EXPECT_EQ(warnings, 30 * 40);
}

TEST(Console, AScriptTracebackReachesStderrWithItsFileAndLine) {
    GameRoot root;
    const RunResult result = runGame(root, R"(
def fail():
    return 1 / 0
def Start():
    fail()
def Loop(seconds):
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    const std::string& err = result.stderrText;
    const std::size_t start = err.find("main.py', line 5 ,in 'Start'\n");
    const std::size_t fail = err.find("main.py', line 3 ,in 'fail'\n");
    const std::size_t kind = err.find("ZeroDivisionError'>: division by zero\n");
    // All three must be found before they are compared: npos is the largest value, so a missing
    // last piece would pass the order check as if it came last.
    ASSERT_NE(start, std::string::npos) << err;
    ASSERT_NE(fail, std::string::npos) << err;
    ASSERT_NE(kind, std::string::npos) << err;
    // The outer call comes first, then the inner one, then the error itself.
    EXPECT_LT(start, fail);
    EXPECT_LT(fail, kind);
    EXPECT_NE(err.find("ERROR: error in main.Start!\n"), std::string::npos) << err;
    EXPECT_EQ(result.stdoutText.find("ZeroDivisionError"), std::string::npos) << result.stdoutText;
}

// A main.py that does not import shows why on stderr; the program then ends by itself.
TEST(Console, AMainThatFailsToImportShowsItsErrorOnStderr) {
    // A main.py text and the pieces that must all be found on stderr.
    struct Case {
        const char* main;
        std::vector<std::string> shown;
    };
    // The first text fails while it is compiled, so none of it runs and only the file and line are
    // named. The second compiles and fails when its third line runs, so its traceback has a
    // '<module>' frame.
    const std::vector<Case> cases = {
        {"def Start():\n    pass\ndef Loop(seconds)\n    return 1\n",
         {"SyntaxError'>: expected ':' (main.py, line 3)\n"}},
        {"import C_object\nvalue = 2\nmissing_name + value\n",
         {"main.py', line 3 ,in '<module>'\n", "NameError'>: name 'missing_name' is not defined\n"}},
    };
    for (const Case& c : cases) {
        GameRoot root;
        const RunResult result = runGame(root, c.main);
        ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
        EXPECT_EQ(result.exitCode, 1) << result.stderrText;
        for (const std::string& piece : c.shown) EXPECT_NE(result.stderrText.find(piece), std::string::npos) << result.stderrText;
        // The failure is told twice: a short line on stdout, and on stderr the launch error that
        // repeats it with its reason in brackets.
        EXPECT_NE(result.stdoutText.find("ERROR: Can't load main\n"), std::string::npos) << result.stdoutText;
        EXPECT_NE(result.stderrText.find("ERROR: the launch failed: Can't load main ("), std::string::npos)
            << result.stderrText;
    }
}

// Two ways of refusing arguments: the node's methods raise a TypeError that starts with the
// method's name, while the map's AddBlock and WalkTo raise nothing, answer None and 0, and leave
// the error on stderr with the calling line.
TEST(Console, AWrongArgumentNamesTheMethodWhetherItRaisesOrAnswersAfterPrinting) {
    GameRoot root;
    const RunResult result = runGame(root, std::string(kEventHelper) + R"(import C_object as C
import C_map
def Start():
    node = C.CNode()
    for call in (lambda: node.SetRotation('x'), lambda: node.SetPos('a', 2), lambda: node.GetChildByTag()):
        try:
            call()
        except TypeError as error:
            event('raised %s' % error)
    scene, hero = C.CScene(), C.CNode()
    manager = C_map.CMapSceneManager.GetInstance()
    event('entered %d' % manager.EnterScene(scene, (8, 8), hero))
    world = manager.GetCurrentMap()
    event('AddBlock %r' % (world.AddBlock('x'),))
    event('WalkTo %r' % (world.WalkTo(hero),))
def Loop(seconds):
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "raised SetRotation: argument 1 ('x'): must be real number, not str",
                                 "raised SetPos: argument 1 ('a'): must be real number, not str",
                                 "raised GetChildByTag: function takes exactly 1 argument (0 given)",
                                 "entered 1",
                                 "AddBlock None",
                                 "WalkTo 0",
                             }))
        << result.stderrText;
    const std::string& err = result.stderrText;
    EXPECT_NE(err.find("AddBlock, called at File '"), std::string::npos) << err;
    EXPECT_NE(err.find("main.py', line 17 ,in 'Start': <class 'TypeError'>: function takes exactly 2 arguments (1 given)\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("WalkTo, called at File '"), std::string::npos) << err;
    // Matched only as far as the count of arguments; the rest of the message is left open.
    EXPECT_NE(err.find("main.py', line 18 ,in 'Start': <class 'TypeError'>: function takes at least 6 "),
              std::string::npos)
        << err;
}

// print() is the terminal's and C_debug.Print the engine log's; the start-up's step lines are
// both's, and the log shows init.py running after init:2-3 and main.Start after init:2-4.
TEST(Console, PrintGoesToTheTerminalAndDebugPrintToTheEngineLogAfterItsStartUpStep) {
    // Set up by hand and not with runGame, which would write an empty init.py; here init.py has to
    // log a line of its own.
    GameRoot root;
    root.separateStreams();
    root.writeScript("init.py", "import C_debug\nC_debug.Print('init.py runs')\n");
    root.writeScript("main.py", R"(import C_debug
def Start():
    print('printed by Start')
    C_debug.Print('Start runs')
def Loop(seconds):
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    EXPECT_EQ(occurrences(result.stdoutText, "printed by Start\n"), 1u) << result.stdoutText;
    EXPECT_EQ(occurrences(result.engineLog, "printed by Start"), 0u) << result.engineLog;
    // " runs" is common to both C_debug.Print texts and is not in the print() text, so one search
    // covers both on each stream.
    for (const std::string& text : {result.stdoutText, result.stderrText})
        EXPECT_EQ(occurrences(text, " runs"), 0u) << text;
    const std::vector<std::string> steps = {"init:0-0",   "init:1-1-1", "init:1-2",   "init:1-3",   "init:1-4",
                                            "init:1-5",   "init:1-6",   "init:1-7",   "init:2-0",   "init:2-1",
                                            "init:2-2-2", "init:2-2-3", "init:2-2-4", "init:2-2-5", "init:2-2-6",
                                            "init:2-2-7", "init:2-2-8", "init:2-2-9", "init:2-3",   "init.py runs",
                                            "init:2-4",   "Start runs"};
    // Each search starts where the last match ended, so the steps must come in this order, though
    // other lines may stand between them. A step that is present but too early is reported as not
    // found.
    std::size_t at = 0;
    for (const std::string& line : steps) {
        const std::size_t found = result.engineLog.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << result.engineLog;
        at = found + line.size();
    }
    for (const std::string& line : steps) {
        // Takes the start-up steps only: "init.py runs" has a dot where they have the colon, and
        // like "Start runs" it must not be on stdout.
        if (line.rfind("init:", 0) == 0) {
            EXPECT_EQ(occurrences(result.stdoutText, line + "\n"), 1u) << result.stdoutText;
        }
    }
}

// A constructor that reports its own parse failure: the error, an exception named after the
// type and the stack naming the script line, then a dead object that RunAction refuses and
// whose release is logged with the line that made it.
TEST(Console, AConstructorReportingAWrongArgumentGivesADeadObjectAndNamesTheLine) {
    // The list made is local to Start, so the dead objects are released when Start returns and
    // their release lines are part of this run's output. node is global and live, so RunAction can
    // only be refusing its argument.
    GameRoot root;
    const RunResult result = runGame(root, std::string(kEventHelper) + kOutcomeHelper + R"(import C_object as C
node = C.CNode()
def Start():
    made = [C.CScaleTo(0.4, 1.2),
            C.CClippingNode('stencil'),
            C.CSpriteFrame(1),
            C.CEventListener('kind', None),
            C.CLabelTTF(5)]
    for thing in made:
        event('%s %d' % (type(thing).__name__, thing.GetID()))
    event(outcome(lambda: node.RunAction(made[0])))
    event(outcome(made[0].GetTag))
def Loop(seconds):
    return 1
)");
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    // A dead object still has its Python type but answers 0 as its ID. RunAction raises for it,
    // while GetTag on the dead action itself answers None and logs a warning.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"CScaleTo 0", "CClippingNode 0", "CSpriteFrame 0",
                                                        "CEventListener 0", "CLabelTTF 0",
                                                        "TypeError: RunAction: the argument is not a live action",
                                                        "None"}))
        << result.stderrText;
    // The interpreter prints its error itself, the engine log the rest: each piece is whole,
    // their order across the two is not fixed.
    struct Reported {
        // The label is kept apart from the type because the two can differ: CScaleTo reports
        // itself as ScaleTo, CClippingNode under its full name. The line counts the eight lines of
        // the two helpers in front, so the fourth line of the text above is 12.
        const char* error;
        const char* label;
        const char* line;
        const char* type;
    };
    const std::vector<Reported> reported = {
        {"function takes at least 3 positional arguments (2 given)", "ScaleTo", "12", "CScaleTo"},
        {"argument 1 (w, 'stencil'): must be real number, not str", "CClippingNode", "13", "CClippingNode"},
        {"function takes at least 5 positional arguments (1 given)", "SpriteFrame", "14", "CSpriteFrame"},
        {"argument 1 ('kind'): 'str' object cannot be interpreted as an integer", "EventListener", "15",
         "CEventListener"},
        {"argument 1 must be str, not int", "CLabelTTF", "16", "CLabelTTF"},
    };
    const std::string& err = result.stderrText;
    for (const Reported& r : reported) {
        EXPECT_EQ(occurrences(err, std::string("TypeError: ") + r.error + "\n"), 1u) << r.label << "\n" << err;
        EXPECT_EQ(occurrences(err, std::string("<class 'Exception'>: ") + r.label + "\n"), 1u) << err;
        // The same script line is looked for in two forms: here as the stack writes it, with the
        // path in double quotes, and below as the release line writes it, in single quotes with
        // the function's name quoted too.
        EXPECT_EQ(occurrences(err, std::string("/bin/../Data/main.py\", line ") + r.line + ", in Start\n"), 1u) << err;
        EXPECT_EQ(occurrences(err, std::string("Error: tp_dealloc() c++ instance is null <") + r.type + ">, made at File '" +
                                       root.path() + "/bin/../Data/main.py', line " + r.line + " ,in 'Start'\n"),
                  1u)
            << err;
    }
    // One stack for each of the five constructors, and none for the refused RunAction or the
    // GetTag warning.
    EXPECT_EQ(occurrences(err, "stack:Recent Traceback:  File \""), reported.size()) << err;
    EXPECT_NE(err.find("Data/main.py\", line 12, in Start\n    made = [C.CScaleTo(0.4, 1.2),\n"), std::string::npos)
        << err;
    // Exactly one, from the GetTag call: RunAction turns the dead action away without causing this
    // warning.
    EXPECT_EQ(occurrences(result.stdoutText, "Warning: Action getTag failed!( 0x"), 1u) << result.stdoutText;
    // The engine log keeps the engine's lines, not the interpreter's own.
    EXPECT_EQ(occurrences(result.engineLog, "<class 'Exception'>: ScaleTo\n"), 1u) << result.engineLog;
    EXPECT_EQ(occurrences(result.engineLog, "positional arguments (2 given)"), 0u) << result.engineLog;
}

}  // namespace
}  // namespace apptest
