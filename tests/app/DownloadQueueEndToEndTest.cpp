// C_sys's download queue from a game's scripts against the test suite's HTTP server.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(DownloadQueueEndToEnd, AFailureEndsTheQueueAndEachQueueKeepsItsOwnCallbacks) {
    zqtest::TestHttpServer server;
    ASSERT_TRUE(server.ready());
    GameRoot root;
    const fs::path folder = fs::path(root.path()) / "patches";
    fs::create_directories(folder);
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
    for (const std::string& line : root.events()) (line[0] == 'a' ? a : b).push_back(line);
    EXPECT_EQ(a, (std::vector<std::string>{
                     "a finish 'first.bin'",
                     "a failed 'download.temp' 'The requested URL returned error: 500' 500",
                     "a progress below 1 until the end True",
                     "a last progress is 1 False",
                     "a all done",
                 }))
        << result.output << result.engineLog;
    ASSERT_EQ(b.size(), 6u) << result.output << result.engineLog;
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
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "http GET /file/10/third.bin range="), 0);
}

}  // namespace
}  // namespace apptest
