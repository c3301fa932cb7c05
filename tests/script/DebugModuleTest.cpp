/*
 * Sends text through the debug output from scripts, from the engine and from a worker thread, and
 * reads it back where it arrives: in the script's error callback, in the log files and in the
 * engine log. Callbacks on the game thread are checked straight after the call, but drainLog() has
 * to run before a log file is read. Text from another thread reaches the callback only when the
 * scheduler is next updated.
 */
#include <cstdio>
#include <thread>

#include "ScriptTestHost.h"
#include "engine/base/Debug.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "script/PythonError.h"
#include "utils/DesText.h"
#include "utils/HexText.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

using DebugModuleTest = ScriptTest;

// Taking any arguments, collect() records the whole tuple, so the tests also see how many
// arguments the callback was given.
const char* kCollector = R"(
import C_debug
got = []
def collect(*args):
    got.append(args)
)";

TEST_F(DebugModuleTest, PrintErrorReachesTheCallbackAndTheErrorLog) {
    run(kCollector);
    run("C_debug.SetErrorCallback(collect)\nC_debug.PrintError('')\nC_debug.PrintError('bare')");
    EXPECT_EQ(evalText("got"), "[('bare',)]");  // no path: the bare text, nothing for ''
    run("del got[:]\nC_debug.SetStdErr('errors.log')\nC_debug.PrintError('with path')");
    logError("from the engine %d", 7);
    drainLog();
    const std::string file = readFile(folder_ / "errors.log");
    // "[%d-%02d-%2d %02d:%02d:%02d]\n" then the text; the engine's own lines carry "Engine: ".
    int year, month, day, hour, minute, second;
    // The width of 63 leaves room for the terminating zero. The seven conversions are the six
    // numbers of the time stamp and the line after the text, which shows that another entry
    // follows.
    char rest[64] = {};
    ASSERT_EQ(std::sscanf(file.c_str(), "[%d-%d-%d %d:%d:%d]\nwith path\n%63[^\n]", &year, &month, &day, &hour,
                          &minute, &second, rest),
              7)
        << file;
    EXPECT_NE(file.find("]\nEngine: from the engine 7\n"), std::string::npos) << file;
    // The list was emptied before these two lines, so the count of 2 means that the engine's own
    // error reached the callback as well as the script's.
    EXPECT_EQ(evalLong("len(got)"), 2);
    EXPECT_NE(evalText("got[0][0]").find("]\nwith path\n"), std::string::npos);
    EXPECT_NE(engineLog().find("with path"), std::string::npos);
    // None removes the callback, so the count stays at 2.
    run("C_debug.SetErrorCallback(None)\nC_debug.PrintError('after')");
    EXPECT_EQ(evalLong("len(got)"), 2);
}

TEST_F(DebugModuleTest, EncipheredErrorLogIsUpperHexDesOfEachLine) {
    run("import C_debug\nC_debug.SetStdErr('secret.log', key='k3y-8byt')\nC_debug.PrintError('hidden text')");
    drainLog();
    // The file is hex digits throughout, without even a line break, and holds the one entry
    // printed above. It can therefore be decoded in one piece.
    const std::string hex = readFile(folder_ / "secret.log");
    ASSERT_FALSE(hex.empty());
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    std::string cipher, plain;
    ASSERT_TRUE(HexToBytes(hex, cipher));
    ASSERT_EQ(DesDecryptBytes(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(), plain, "k3y-8byt", ""), 0);
    EXPECT_NE(plain.find("]\nhidden text\n"), std::string::npos) << plain;
    // The same bytes decrypt with the standard tool.
    std::FILE* binary = std::fopen((folder_ / "secret.bin").c_str(), "wb");
    std::fwrite(cipher.data(), 1, cipher.size(), binary);
    std::fclose(binary);
    const std::string command = "openssl enc -d -des-ecb -K " + BytesToHexUpper("k3y-8byt") +
                                " -provider legacy -provider default -in secret.bin 2>/dev/null";
    // The comparison counts only if the tool ends with status 0, so a machine without openssl or
    // its legacy provider, which holds single DES, passes without it. The command names secret.bin
    // relative to the working directory.
    if (std::FILE* tool = popen(command.c_str(), "r")) {
        char buffer[256];
        const size_t n = std::fread(buffer, 1, sizeof buffer, tool);
        if (pclose(tool) == 0) {
            EXPECT_EQ(std::string(buffer, n), plain);
        }
    }
}

TEST_F(DebugModuleTest, CallbackModesAndReentry) {
    run(kCollector);
    run(R"(
def noisy(text, from_other_thread, extra):
    got.append((from_other_thread, extra))
    C_debug.PrintError('inside')                 # does not reach the callback again
    raise RuntimeError('callback failed')        # printed, not passed on
C_debug.SetErrorCallback(noisy, returnLocs=1)
C_debug.PrintError('first')
)");
    EXPECT_EQ(evalText("got"), "[(0, None)]");
    std::thread worker([] { Debug::print("from a worker", false); });
    worker.join();
    // The callback is Python code and runs on the game thread. Joining the worker first makes sure
    // that its line is already waiting when the update delivers it, with the flag set to 1.
    getGameScheduler()->update(0.0f);  // the worker's line is handed to the game thread
    EXPECT_EQ(evalText("got"), "[(0, None), (1, None)]");
}

TEST_F(DebugModuleTest, PythonErrorsPrintWithTheirTraceback) {
    run(kCollector);
    run(R"(
def tb_kind(text, flag, traceback):
    got.append(type(traceback).__name__)
C_debug.SetErrorCallback(tb_kind, returnLocs=1)
def inner():
    return 1 / 0
def outer():
    return inner()
)");
    ASSERT_EQ(PyRun_String("outer()", Py_eval_input, PyEval_GetBuiltins(), nullptr), nullptr);
    // Cleared so that the error printed below can only come from the direct call to outer.
    PyErr_Clear();
    Python::PyRef code = eval("outer");
    ASSERT_EQ(PyObject_CallNoArgs(code.get()), nullptr);
    Debug::printPythonError();
    EXPECT_FALSE(PyErr_Occurred());
    Debug::printPythonError();  // nothing pending: nothing printed
    EXPECT_EQ(evalText("got"), "['traceback']");
    const std::string log = engineLog();
    EXPECT_NE(log.find("File '<string>', line 8 ,in 'outer'\nFile '<string>', line 6 ,in 'inner'\n"
                       "<class 'ZeroDivisionError'>: division by zero\n"),
              std::string::npos)
        << log;
}

TEST_F(DebugModuleTest, OutputFilesAndSmallFunctions) {
    // The log file writer keeps each named file open for the rest of the process.
    inFreshProcess([this] {
        {
            run(R"(
import C_debug
C_debug.Output('named.log', 'kept %s verbatim')
assert C_debug.WaitInput() == ''
assert C_debug.UsbSocket_IsReady() == 1
assert C_debug.UsbSocket_Initialize() is None
assert C_debug.ShowConsole(True) is None
assert C_debug.ReloadModule('json') == 1
C_debug.Print('printed line')
C_debug.ColorPrint('red', 'coloured', outputStdErr=1)
try:
    C_debug.ReloadModule('no_such_module_at_all')
    raise AssertionError('reloaded')
except ImportError:
    pass
)");
            drainLog();
            // The %s arrives as it was written: the text is not treated as a format string.
            EXPECT_NE(readFile(folder_ / "named.log").find("kept %s verbatim"), std::string::npos);
            const std::string log = engineLog();
            EXPECT_NE(log.find("printed line"), std::string::npos);
            EXPECT_NE(log.find("coloured"), std::string::npos);
        }
        // The inner block has closed by now, so its locals are gone before the fixture is torn
        // down inside the fresh process.
        TearDown();
    });
}

TEST_F(DebugModuleTest, SetStdOutSizesTheMappedLogInKilobytes) {
    run("import C_debug\nC_debug.SetStdOut('mapped.log', isUseMapFile=1, fileSize=2)\nC_debug.Print('x')");
    drainLog();
    // The file takes its full mapped size, 2 * 1024 bytes, although only one short line was
    // printed.
    EXPECT_EQ(std::filesystem::file_size(folder_ / "mapped.log"), 2048u);
}

}  // namespace
}  // namespace engine::testing
