// C_sys's download queue from a game's scripts against the test suite's HTTP server.
#include <signal.h>

#include <filesystem>
#include <set>
#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"
#include "tests/support/CutWrites.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The game root's download folder, made empty.
fs::path patchesFolder(const GameRoot& root) {
    // The folder sits directly under the game root, so a name that climbed out of it by one step
    // would land beside bin/ and Data/, where a test can look for it.
    const fs::path folder = fs::path(root.path()) / "patches";
    fs::create_directories(folder);
    return folder;
}

// Two queues run at once in one program, each with four closures bound to its own label and
// progress list, so a callback handed to the wrong queue would show up under the wrong label.
// Queue a fails at its second entry: its third must never be asked for, yet its all-done callback
// still runs. The program finishes only when both labels are in the ended list, whichever queue
// gets there first.
TEST(DownloadQueueEndToEnd, AFailureEndsTheQueueAndEachQueueKeepsItsOwnCallbacks) {
    zqtest::TestHttpServer server;
    ASSERT_TRUE(server.ready());
    GameRoot root;
    const fs::path folder = patchesFolder(root);
    root.writeScript("init.py", "");
    root.writeScript("main.py", networkPrelude(server) + "FOLDER = r'" + folder.string() + R"('
import C_sys
ended = []
def queue(label):
    progress = []
    def file_done(name):
        event('%s finish %r' % (label, name))
    def failed(name, error, code):
        event('%s failed %r %r %r' % (label, name, error, code))
    def all_done():
        event('%s progress below 1 until the end %r' % (label, all(p < 1 for p in progress[:-1])))
        event('%s last progress is 1 %r' % (label, bool(progress) and progress[-1] == 1.0))
        event('%s all done' % label)
        ended.append(label)
        if len(ended) == 2:
            finish()
    return file_done, all_done, failed, lambda value: progress.append(value)
def Start():
    a = queue('a')
    C_sys.DownLoadByQueue([HTTP + '/slow/30000/first.bin', HTTP + '/status/500', HTTP + '/file/10/third.bin'],
                          a[0], a[1], a[2], a[3], FOLDER)
    b = queue('b')
    C_sys.DownLoadByQueue([HTTP + '/slow/20000/patch.zip?x=1', HTTP + '/named/40?name=../../named.bin',
                           HTTP + '/file/30/plain'], b[0], b[1], b[2], b[3], FOLDER,
                          fileNameList=['', '', ''], headerList=['X-Queue: b', ''])
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    std::vector<std::string> a, b;
    // The queues' events may interleave in any order, so they are split by the label's first
    // letter; the order within one queue is kept and can be compared exactly.
    for (const std::string& line : root.events()) (line[0] == 'a' ? a : b).push_back(line);
    // The failing URL ends in 500, which has no extension, so the failure carries the name
    // download.temp. The last progress value stays below 1 because the queue ended before its
    // third file.
    EXPECT_EQ(a, (std::vector<std::string>{
                     "a finish 'first.bin'",
                     "a failed 'download.temp' 'The requested URL returned error: 500' 500",
                     "a progress below 1 until the end True",
                     "a last progress is 1 False",
                     "a all done",
                 }))
        << result.output << result.engineLog;
    // The checks below index up to b[4], so a short list has to stop the test here.
    ASSERT_EQ(b.size(), 6u) << result.output << result.engineLog;
    // Empty fileNameList entries leave the naming to the URL or the reply: the query is cut from
    // patch.zip?x=1, the folders are cut from the reply's ../../named.bin, and plain, having no
    // extension, becomes download.temp.
    EXPECT_EQ(b[0], "b finish 'patch.zip'");
    EXPECT_EQ(b[1], "b finish 'named.bin'");
    EXPECT_EQ(b[2], "b finish 'download.temp'");
    EXPECT_EQ(b[3], "b progress below 1 until the end True");
    EXPECT_EQ(b[4], "b last progress is 1 True");
    EXPECT_TRUE(fs::exists(folder / "first.bin"));
    EXPECT_TRUE(fs::exists(folder / "patch.zip"));
    EXPECT_TRUE(fs::exists(folder / "named.bin"));
    EXPECT_FALSE(fs::exists(fs::path(root.path()) / "named.bin"));
    EXPECT_FALSE(fs::exists(folder / "third.bin"));
    const std::vector<std::string> requests = server.requests();
    // A missing third.bin could also mean a failed transfer; the server's request log shows that
    // it was never asked for.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "http GET /file/10/third.bin range="), 0);
}

// Body bytes i % 251, as the test server sends them.
std::string served(size_t size) {
    // The pattern repeats every 251 bytes, not every 256, so data shifted by a power-of-two block
    // does not match: byte 251 is 0 again, but byte 256 is 5.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Callbacks shared by the two tests below. They call event and finish, which the script text
// placed before them has to provide.
const char* const kQueueCallbacks = R"(
import C_sys
def file_done(name):
    event('finish %r' % name)
def failed(name, error, code):
    event('failed %r %d' % (name, code))
def all_done():
    event('all done')
    finish()
)";

// The first queue fetches port.bin from a host name that cannot resolve, so it must go to the ip
// fallback and still use the URL's port, then meets a body that is cut short. Its all-done
// callback starts a second queue whose file cannot be written in full.
TEST(DownloadQueueEndToEnd, ACutBodyOrAFullDiskKeepsTheGoodFileAndAHostWithAPortKeepsItOnTheFallback) {
    zqtest::TestHttpServer server;
    ASSERT_TRUE(server.ready());
    GameRoot root;
    const fs::path folder = patchesFolder(root);
    // Earlier files under the final names let the test see whether a failed transfer replaces or
    // truncates them.
    for (const char* name : {"cut.bin", "big.bin"}) zqtest::writeBytes(folder / name, std::string("the good ") + name);
    RunResult result;
    // A file size limit stands in for the full disk: 100000 bytes against a body of 300000. Only
    // the soft limit is lowered, so the script may raise it again before all_done writes its
    // event. SIGXFSZ is ignored because its default action would kill the program, while an
    // ignored signal lets the write return an error.
    const std::vector<std::string> events = runNetworkScript(root, server, "FOLDER = r'" + folder.string() + "'\n" +
        "PORT = " + std::to_string(server.httpPort()) + "\n" + kQueueCallbacks + R"(
import resource
import signal
def full_disk(on):
    resource.setrlimit(resource.RLIMIT_FSIZE, (100000 if on else resource.RLIM_INFINITY, resource.RLIM_INFINITY))
def cut_done():
    event('all done')
    full_disk(True)
    C_sys.DownLoadByQueue([HTTP + '/file/300000/big.bin'], file_done, lambda: (full_disk(False), all_done()),
                          failed, None, FOLDER)
def Start():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    C_sys.DownLoadByQueue(['http://no-such-host.invalid:%d/file/5000/port.bin' % PORT, HTTP + '/cut/40000/cut.bin'],
                          file_done, cut_done, failed, None, FOLDER, ip='127.0.0.1')
)", result);
    // The first "all done" comes from cut_done, which goes on to the second queue; the second
    // comes from all_done, which ends the program.
    EXPECT_EQ(events, (std::vector<std::string>{"finish 'port.bin'", "failed 'cut.bin' -1", "all done",
                                                "failed 'big.bin' -1", "all done"}))
        << result.output << result.engineLog;
    EXPECT_TRUE(zqtest::holdsBytes(folder / "port.bin", served(5000)));
    EXPECT_TRUE(zqtest::holdsBytes(folder / "cut.bin", "the good cut.bin"));
    EXPECT_TRUE(zqtest::holdsBytes(folder / "big.bin", "the good big.bin"));
    // Failed transfers must clear their working files too, not just spare the good ones.
    EXPECT_TRUE(zqtest::workingFilesIn(folder).empty());
}

// The script kills itself from inside the progress callback, so no cleanup can run and the folder
// shows what a sudden end leaves behind.
TEST(DownloadQueueEndToEnd, AProgramKilledDuringATransferLeavesTheGoodFile) {
    zqtest::TestHttpServer server;
    ASSERT_TRUE(server.ready());
    // Killed at the first progress report past each fraction of the slow body.
    for (const char* fraction : {"0.2", "0.5", "0.8"}) {
        SCOPED_TRACE(fraction);
        GameRoot root;
        const fs::path folder = patchesFolder(root);
        zqtest::writeBytes(folder / "slow.bin", "the good slow.bin");
        root.writeScript("init.py", "");
        root.writeScript("main.py", networkPrelude(server) + "FOLDER = r'" + folder.string() + "'\n" + kQueueCallbacks +
                                        "FRACTION = " + fraction + R"(
import os
import signal
def progress(value):
    event('progress')
    if value >= FRACTION:
        os.kill(os.getpid(), signal.SIGKILL)
def Start():
    C_sys.DownLoadByQueue([HTTP + '/slow/200000/slow.bin'], file_done, all_done, failed, progress, FOLDER)
)");
        const RunResult result = root.run();
        ASSERT_FALSE(result.timedOut) << result.output;
        // 137 is the shell's way of reporting SIGKILL. A transfer that ran to its end would call
        // finish instead and give another code.
        EXPECT_EQ(result.exitCode, 128 + SIGKILL) << result.output << result.engineLog;
        // At least one progress event shows that the kill came after the transfer had begun.
        EXPECT_FALSE(root.events().empty());
        EXPECT_TRUE(zqtest::holdsBytes(folder / "slow.bin", "the good slow.bin"));
        // The killed program may leave its working file, never anything under another name.
        std::set<std::string> left = zqtest::entriesBelow(folder);
        for (const std::string& working : zqtest::workingFilesIn(folder)) left.erase(working);
        EXPECT_EQ(left, (std::set<std::string>{"slow.bin"}));
    }
}

}  // namespace
}  // namespace apptest
