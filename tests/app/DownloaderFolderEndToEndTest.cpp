// CDownloader.PerformDownload into a folder that cannot take the file: the error output names the
// file, the folder and why, with the script line of the call; the failure callback is as before.
// And a relative folder is taken from the program's working folder, the game root's bin/.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(DownloaderFolderEndToEnd, AFolderThatCannotTakeTheFileIsNamedWithTheReasonAndTheScriptLine) {
    zqtest::TestHttpServer server;
    ASSERT_TRUE(server.ready());
    GameRoot root;
    const fs::path base = fs::path(root.path()) / "downloads";
    fs::create_directories(base);
    std::ofstream(base / "afile") << "x";
    const std::string body = "BASE = r'" + base.string() + R"('
import C_object
steps = [('missing', BASE + '/missing'), ('under a file', BASE + '/afile/sub'), ('a file', BASE + '/afile')]
def next_step():
    if not steps:
        finish()
        return
    label, folder = steps.pop(0)
    def failed(name, error, code):
        event('%s failed %r %r %r' % (label, name, error, code))
        next_step()
    downloader.SetCallbackFunc(lambda name: event('%s complete' % label), failed, None)
    downloader.PerformDownload(HTTP + '/file/100/a.bin', folder)
def Start():
    global downloader
    downloader = C_object.CDownloader()
    next_step()
)";
    root.separateStreams();
    RunResult result;
    const auto events = runNetworkScript(root, server, body, result);
    const std::string writeError = "'Failure writing output to destination' -1";
    EXPECT_EQ(events, (std::vector<std::string>{"missing failed 'a.bin.tmp' " + writeError,
                                                "under a file failed 'a.bin.tmp' " + writeError,
                                                "a file failed 'a.bin.tmp' " + writeError}))
        << result.stderrText;
    const std::string script = networkPrelude(server) + body;
    const std::string call = "downloader.PerformDownload(HTTP + '/file/100/a.bin', folder)";
    const std::string place = ", url: " + server.http() + "/file/100/a.bin, py stack:\n: Recent Traceback:";
    // The stack ends with the line that called.
    const std::string caller = "File \"" + root.path() + "/bin/../Data/main.py\", line " +
                               std::to_string(scriptLineOf(script, call)) + ", in next_step\n    " + call + "\n\n";
    const std::string b = base.string();
    for (const std::string& line :
         {"ERROR:download failed: cannot write " + b + "/missing/a.bin.tmp: the folder " + b + "/missing does not exist",
          "ERROR:download failed: cannot write " + b + "/afile/sub/a.bin.tmp: the folder " + b +
              "/afile/sub does not exist: " + b + "/afile is a file",
          "ERROR:download failed: cannot write " + b + "/afile/a.bin.tmp: " + b + "/afile is not a folder"}) {
        const size_t at = result.stderrText.find(line + place);
        ASSERT_NE(at, std::string::npos) << line + place << "\nin\n" << result.stderrText;
        EXPECT_EQ(result.stderrText.find(caller, at), result.stderrText.find("\n\n", at) - caller.size() + 2)
            << caller << "\nin\n" << result.stderrText;
    }
    EXPECT_EQ(linesContaining(result.stdoutText, "Failure writing output"), std::vector<std::string>{})
        << result.stdoutText;
    // The transfer's end is a progress line: the engine log only.
    EXPECT_EQ(linesContaining(result.stdoutText, "afterAsyncLoad"), std::vector<std::string>{}) << result.stdoutText;
    EXPECT_EQ(linesContaining(result.engineLog, "Downloader::afterAsyncLoad!").size(), 3u) << result.engineLog;
}

// A relative folder is relative to the working folder the program runs in, the game root's bin/
// (where a game's scripts also open their files), so '../downloads' is <game root>/downloads.
TEST(DownloaderFolderEndToEnd, ARelativeFolderIsTakenFromTheBinFolder) {
    zqtest::TestHttpServer server;
    ASSERT_TRUE(server.ready());
    GameRoot root;
    fs::create_directories(fs::path(root.path()) / "downloads");
    RunResult result;
    const auto events = runNetworkScript(root, server, R"(
import C_object, os
def Start():
    global downloader
    event('working folder %s' % os.path.basename(os.getcwd()))
    downloader = C_object.CDownloader()
    def complete(name):
        event('complete %r, there: %r' % (name, os.path.exists('../downloads/' + name)))
        finish()
    downloader.SetCallbackFunc(complete, lambda *args: (event('failed %r' % (args,)), finish()), None)
    downloader.PerformDownload(HTTP + '/file/100/level.bin', '../downloads')
)",
                                         result);
    EXPECT_EQ(events, (std::vector<std::string>{"working folder bin", "complete 'level.bin', there: True"}))
        << result.output;
    EXPECT_EQ(fs::file_size(fs::path(root.path()) / "downloads" / "level.bin"), 100u);
}

}  // namespace
}  // namespace apptest
