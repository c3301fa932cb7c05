// CDownloader from a game's scripts against the test suite's HTTP server: names, resume, the
// 416 restart, failures, the controls on a slow body, a paused download that is dropped and the
// low-speed abort.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Each test gets a fixture object of its own, and with it a fresh server, game root and downloads
// folder, so partial files and request logs never carry over. A test hands its script body to
// runScript, compares the returned events, then checks the files, the engine log or the server's
// request log.
class DownloaderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no script starts without a
        // server.
        ASSERT_TRUE(server_.ready());
        folder_ = fs::path(root_.path()) / "downloads";
        fs::create_directories(folder_);
    }

    // Writes the scripts, runs the program to its end and returns the events; the result goes to
    // the caller for its logs. The two checks are not fatal, so the caller still compares the
    // events and prints the output when a run goes wrong.
    std::vector<std::string> runScript(const std::string& body, RunResult& result) {
        root_.writeScript("init.py", "");
        // The body comes last so that it can use FOLDER and content, and can wrap the prelude's
        // Loop by saving it under another name first. content yields the same i % 251 bytes as the
        // server, which lets a script plant a believable partial file.
        root_.writeScript("main.py", networkPrelude(server_) + "FOLDER = r'" + folder_.string() + "'\n" +
                                         "def content(start, end):\n    return bytes(i % 251 for i in range(start, end))\n" +
                                         body);
        result = root_.run();
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return root_.events();
    }

    // Whether the file holds the server's bytes 0..size.
    bool holdsContent(const std::string& name, size_t size) {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size is compared first, so a truncated file or one with extra bytes fails, and the
        // loop never reads past the end. A file that does not exist reads as empty and fails for
        // any size above 0.
        if (data.size() != size) return false;
        for (size_t i = 0; i < size; ++i)
            if (static_cast<unsigned char>(data[i]) != i % 251) return false;
        return true;
    }

    zqtest::TestHttpServer server_;
    GameRoot root_;
    fs::path folder_;
};

// One downloader runs the steps one after another: each complete or failed callback starts the
// next step, which sets new callbacks bound to its label before it downloads. The events therefore
// come in the order of the steps list, and a reused downloader must take the new callbacks each
// time.
TEST_F(DownloaderEndToEnd, NamesResumeRestartAndFailure) {
    RunResult result;
    // Two partial files are planted before the first step. resume.bin.tmp holds the first 1000 of
    // 60000 bytes, so the transfer should continue from there. done.bin.tmp already holds all 500
    // bytes, so its range starts at the end of the file, which the server answers with 416.
    const auto events = runScript(R"(
import C_object
progress = []
steps = [
    ('query', HTTP + '/file/3000/pack.zip?sig=1', {}),
    ('no extension', HTTP + '/file/100/blob', {}),
    ('reply name', HTTP + '/named/50?name=a.bin', {}),
    ('hostile reply name', HTTP + '/named/60?name=../../evil.bin', {}),
    ('dot-dot reply name', HTTP + '/named/70?name=..', {}),
    ('caller name', HTTP + '/named/80?name=a.bin', {'saveFileName': 'mine.dat'}),
    ('resume', HTTP + '/slow/60000/resume.bin', {}),
    ('416', HTTP + '/file/500/done.bin', {}),
    ('missing', HTTP + '/status/404', {'saveFileName': 'missing.bin'}),
]
def next_step():
    if not steps:
        event('progress totals %r' % sorted(set(t for t, r in progress)))
        event('progress first received above 1000: %r' % (progress[0][1] > 1000))
        event('progress grows %r' % (progress == sorted(progress)))
        finish()
        return
    label, url, options = steps.pop(0)
    def complete(name):
        event('%s complete %r' % (label, name))
        next_step()
    def failed(name, error, code):
        event('%s failed %r %r %r' % (label, name, error, code))
        next_step()
    on_progress = (lambda total, received: progress.append((total, received))) if label == 'resume' else None
    downloader.SetCallbackFunc(complete, failed, on_progress)
    downloader.PerformDownload(url, FOLDER, **options)
def Start():
    global downloader
    downloader = C_object.CDownloader()
    event('idle %r %r %r %r' % (downloader.Pause(), downloader.Resume(), downloader.SetMaxDownloadSpeed(100),
                                downloader.SetMaxDownloadSpeed(0)))
    with open(FOLDER + '/resume.bin.tmp', 'wb') as f:
        f.write(content(0, 1000))
    with open(FOLDER + '/done.bin.tmp', 'wb') as f:
        f.write(content(0, 500))
    next_step()
)",
                                  result);
    // With nothing running, Pause and Resume return -1 and the speed setter returns 0. A reply
    // name of ".." is not used, and the file takes the URL's last part, 70. The progress total is
    // the whole 60000 and not the 59000 still to come, and the received count includes the 1000
    // bytes already on disk.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "idle -1 -1 0 0",
                          "query complete 'pack.zip'",
                          "no extension complete 'download.temp'",
                          "reply name complete 'a.bin'",
                          "hostile reply name complete 'evil.bin'",
                          "dot-dot reply name complete '70'",
                          "caller name complete 'mine.dat'",
                          "resume complete 'resume.bin'",
                          "416 complete 'done.bin'",
                          "missing failed 'missing.bin.tmp' 'The requested URL returned error: 404' 404",
                          "progress totals [60000]",
                          "progress first received above 1000: True",
                          "progress grows True",
                      }))
        << result.output << result.engineLog;
    // The named replies have different sizes (50, 60, 70 and 80), so content saved under another
    // step's name fails the check.
    EXPECT_TRUE(holdsContent("pack.zip", 3000));
    EXPECT_TRUE(holdsContent("download.temp", 100));
    EXPECT_TRUE(holdsContent("a.bin", 50));
    EXPECT_TRUE(holdsContent("evil.bin", 60));
    EXPECT_FALSE(fs::exists(fs::path(root_.path()) / "evil.bin"));
    EXPECT_TRUE(holdsContent("70", 70));
    EXPECT_TRUE(holdsContent("mine.dat", 80));
    // This also checks the join at byte 1000, where the pattern has 247 (1000 - 3 * 251). A body
    // appended from its start would put 0 there.
    EXPECT_TRUE(holdsContent("resume.bin", 60000));
    EXPECT_TRUE(holdsContent("done.bin", 500));
    // The .tmp name belongs to the transfer only; after completion just the final name remains.
    EXPECT_FALSE(fs::exists(folder_ / "pack.zip.tmp"));
    const std::vector<std::string> requests = server_.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "http GET /slow/60000/resume.bin range=bytes=1000-"), 1);
    // done.bin is asked for twice: once from byte 500, which ends in the 416, and once without a
    // range after the partial file is deleted.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "http GET /file/500/done.bin range=bytes=500-"), 1);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "http GET /file/500/done.bin range="), 1);
    // One line means the restart happened once and did not loop.
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR:meet a 416 err,now delete the .tmp file and try download again!")
                  .size(),
              1u);
}

// The script's Loop moves through running, pausing, paused, resumed and stopping, at most one step
// a frame, and always hands on to the prelude's Loop. The 4000000-byte slow body leaves room to
// pause, resume and stop before it could complete.
TEST_F(DownloaderEndToEnd, PauseResumeSpeedAndStopActOnASlowBody) {
    RunResult result;
    // If 3 reports had come when Pause was called, the pause counts as held once there are at
    // least 5 and the last two agree. The size is read only then, and compared after one more
    // report. The "> 0" test matters because size() gives 0 for a missing file, and two zeros
    // would look like an unchanged one.
    const auto events = runScript(R"(
import C_object, os
def size():
    return os.path.getsize(FOLDER + '/slow.bin.tmp') if os.path.exists(FOLDER + '/slow.bin.tmp') else 0
# Each step waits for what the transfer's idle-priority thread has done, not for a time: it
# takes the pause and the resume at its next progress step, which a loaded machine delays.
# Progress reports come every half second; two alike mean no byte came between them, so the
# pause holds (the server sends every 100 ms).
reports = []
step = ['running']
paused = {}
def pause_holds():
    return len(reports) >= paused['mark'] + 2 and reports[-1] == reports[-2]
def failed(name, error, code):
    event('stopped %r %r %r' % (name, error, code))
    event('idle again %r' % downloader.Pause())
    finish()
def Start():
    global downloader
    downloader = C_object.CDownloader()
    downloader.SetCallbackFunc(lambda name: event('completed %r' % name), failed,
                               lambda total, received: reports.append(received))
    downloader.PerformDownload(HTTP + '/slow/4000000/slow.bin', FOLDER)
_loop = Loop
def Loop(t):
    if step[0] == 'running' and size() > 0:
        event('pause %r' % downloader.Pause())
        paused['mark'] = len(reports)
        step[0] = 'pausing'
    elif step[0] == 'pausing' and pause_holds():
        paused['size'] = size()
        paused['mark'] = len(reports)
        step[0] = 'paused'
    elif step[0] == 'paused' and len(reports) > paused['mark']:
        event('unchanged while paused %r' % (size() == paused['size'] and paused['size'] > 0))
        event('resume %r' % downloader.Resume())
        event('speed %r' % downloader.SetMaxDownloadSpeed(1000000))
        step[0] = 'resumed'
    elif step[0] == 'resumed' and size() > paused['size']:
        event('grew after resume True')
        downloader.Stop()
        step[0] = 'stopping'
    return _loop(t)
)",
                                  result);
    // The speed setter returns 1 here, where a transfer is running, against 0 on an idle
    // downloader. Stop is reported through the failure callback, and Pause called inside that
    // callback already returns -1, so the download has ended by the time the script hears of it.
    EXPECT_EQ(events, (std::vector<std::string>{"pause 0", "unchanged while paused True", "resume 0", "speed 1",
                                                "grew after resume True",
                                                "stopped 'slow.bin.tmp' 'Callback aborted' -1", "idle again -1"}))
        << result.output << result.engineLog;
}

// Dropping a downloader has two outcomes: a paused transfer, which no one could resume any more,
// ends as stopped, while a running one carries on to completion. The second download also shows
// that the dropped one does not block later work.
TEST_F(DownloaderEndToEnd, APausedDownloadWhoseDownloaderIsDroppedEndsAsStoppedAndFreesTheWorker) {
    RunResult result;
    // None of the callbacks refers to first or second, so setting those globals to None gives up
    // the script's last reference. The deadline is moved to 30 seconds from the start to leave
    // time for the pause to be seen and for the whole second file.
    const auto events = runScript(R"(
import C_object
# The pause counts as held once two progress reports (every half second) are alike.
reports = []
step = ['running']
mark = [0]
def second_done(name):
    event('second complete %r' % name)
    finish()
def Start():
    global first, second
    first = C_object.CDownloader()
    first.SetCallbackFunc(lambda name: event('first completed %r' % name),
                          lambda name, error, code: event('first stopped %r %r %r' % (name, error, code)),
                          lambda total, received: reports.append(received))
    first.PerformDownload(HTTP + '/slow/4000000/slow.bin', FOLDER)
    second = C_object.CDownloader()
    second.SetCallbackFunc(second_done, lambda name, error, code: event('second failed %r' % error), None)
    _deadline[0] = time.time() + 30
_loop = Loop
def Loop(t):
    global first, second
    if step[0] == 'running' and reports:
        event('pause %r' % first.Pause())
        mark[0] = len(reports)
        step[0] = 'pausing'
    elif step[0] == 'pausing' and len(reports) >= mark[0] + 2 and reports[-1] == reports[-2]:
        first = None
        # A running download that is not paused still completes without a holder.
        second.PerformDownload(HTTP + '/slow/60000/second.bin', FOLDER)
        second = None
        step[0] = 'dropped'
    return _loop(t)
)",
                                  result);
    // The stop of the first download is heard before the second completes, and it reaches the
    // script although its downloader object has been let go.
    EXPECT_EQ(events, (std::vector<std::string>{"pause 0", "first stopped 'slow.bin.tmp' 'Callback aborted' -1",
                                                "second complete 'second.bin'"}))
        << result.output << result.engineLog;
    EXPECT_TRUE(holdsContent("second.bin", 60000));
}

// The body stops arriving without the connection closing, so only the low-speed limit can end the
// transfer. The deadline is moved to 40 seconds because that limit has to run out first.
TEST_F(DownloaderEndToEnd, AStalledBodyEndsThroughTheLowSpeedAbort) {
    RunResult result;
    // Only the first two words of the error are kept, since the rest of libcurl's message carries
    // figures for the speed and the time.
    const auto events = runScript(R"(
import C_object
def failed(name, error, code):
    event('failed %r %r %r' % (name, error.split(' ')[:2], code))
    finish()
def Start():
    global downloader
    downloader = C_object.CDownloader()
    downloader.SetCallbackFunc(lambda name: event('completed'), failed, None)
    downloader.PerformDownload(HTTP + '/stall/5000/stall.bin', FOLDER)
    _deadline[0] = time.time() + 40
)",
                                  result);
    EXPECT_EQ(events, (std::vector<std::string>{"failed 'stall.bin.tmp' ['Operation', 'too'] -1"}))
        << result.output << result.engineLog;
}

// The callbacks as the reference gives them (complete: the bare name; failed: the temporary
// name, the reason and the HTTP status, -1 when none came back), and the failure line beside them
// naming the URL and the status.
TEST_F(DownloaderEndToEnd, AFailedDownloadNamesItsUrlAndStatusBesideTheCallback) {
    RunResult result;
    // The closed port is known only at run time, so the script sends the address as its first
    // event for the expectations below. The connect time differs from run to run, so "after 3 ms"
    // is rewritten to "after N ms". saveFileName is given only for the URLs that do not end in
    // .bin.
    const auto events = runScript(std::string(kClosedPortScript) + R"(
import C_object, re
CLOSED = 'http://127.0.0.1:%d' % CLOSED_PORT
event('closed ' + CLOSED)
steps = [HTTP + '/status/404?key=secret', HTTP + '/status/500', CLOSED + '/gone.bin', HTTP + '/file/20/fine.bin']
def next_step():
    if not steps:
        finish()
        return
    url = steps.pop(0)
    downloader.SetCallbackFunc(lambda name: (event('complete %r' % name), next_step()),
                               lambda name, error, code: (event('failed %r %r %r' % (name, re.sub(r'after \d+ ms', 'after N ms', error),
                                                                                code)), next_step()),
                               None)
    downloader.PerformDownload(url, FOLDER, **({} if url.endswith('.bin') else {'saveFileName': 'status.bin'}))
def Start():
    global downloader
    downloader = C_object.CDownloader()
    next_step()
)",
                                  result);
    // events[0] is read next, so the count has to be right before going on.
    ASSERT_EQ(events.size(), 5u) << result.output << result.engineLog;
    const std::string closed = events[0].substr(7);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "closed " + closed,
                          "failed 'status.bin.tmp' 'The requested URL returned error: 404' 404",
                          "failed 'status.bin.tmp' 'The requested URL returned error: 500' 500",
                          "failed 'gone.bin.tmp' \"Failed to connect to 127.0.0.1 port " +
                              closed.substr(closed.rfind(':') + 1) + " after N ms: Couldn't connect to server\" -1",
                          "complete 'fine.bin'",
                      }))
        << result.output << result.engineLog;
    // The log names the URL without its query: /status/404?key=secret must appear as /status/404.
    // Its reason is the general text for the error, while the callback gets the detailed one.
    const struct {
        std::string url, reason, status;
    } failures[] = {
        {server_.http() + "/status/404", "HTTP response code said error", "404"},
        {server_.http() + "/status/500", "HTTP response code said error", "500"},
        {closed + "/gone.bin", "Couldn't connect to server", "-1"},
    };
    for (const auto& failure : failures) {
        const std::string line =
            "ERROR:download failed: " + failure.reason + ", url: " + failure.url + ", HTTP status: " + failure.status;
        // Comparing with a list of one whole line asks for three things at once: the line is
        // there, it appears once, and nothing stands before or after it.
        EXPECT_EQ(linesContaining(result.engineLog, line), std::vector<std::string>{line}) << result.engineLog;
    }
    // Three failures give three lines, so fine.bin, which completes, adds none.
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR:download failed: ").size(), 3u) << result.engineLog;
}

// StartDownloadSDK must return before it calls anything back: the list is still empty right after
// the call, and the callbacks are seen from a later Loop.
TEST_F(DownloaderEndToEnd, TheDownloadServiceReportsEveryFileFailedAtOnce) {
    RunResult result;
    // This Loop replaces the prelude's without calling it, and ends the program itself by
    // returning 1 in the first frame that finds an entry in calls.
    const auto events = runScript(R"(
import C_object
calls = []
def Start():
    D = C_object.CDownloader
    event('version %r' % D.GetDownloadSDKVersion())
    items = [('one.pak', 'u1', 'm1', '1'), ('two.pak', 'u2', 'm2', '2')]
    D.StartDownloadSDK(items, lambda: calls.append('complete'), lambda pairs: calls.append(pairs),
                       lambda *a: calls.append('progress'), onStartMergeCallback=lambda: calls.append('merge'))
    event('at once %r' % calls)
def Loop(t):
    if calls:
        event('later %r' % calls)
        return 1
    return 0
)",
                                  result);
    // The failure callback gets one list with a pair of file name and reason for each item. Merge
    // and complete follow even though every file failed, and progress is never called.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "version '-1'", "at once []",
                          "later [[('one.pak', 'Win32 is not support!'), ('two.pak', 'Win32 is not support!')], "
                          "'merge', 'complete']"}))
        << result.output << result.engineLog;
    // The warning is written once for the whole request, not once for each of the two files.
    EXPECT_EQ(linesContaining(result.engineLog, "Warning: Win32 is not support!").size(), 1u);
}

}  // namespace
}  // namespace apptest
