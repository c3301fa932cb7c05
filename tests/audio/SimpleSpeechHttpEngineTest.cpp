// Voice-message uploads and downloads against the test suite's server: the multipart body byte
// for byte, the server's answers and transport failures as statuses, a waiting upload started
// by the status query once its recording is final, downloads written, failed and restarted, and
// a download on a full disk failed with the file before it kept.
// Every log line of each test is scanned for the URLs' paths and queries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/SimpleSpeechEngine.h"
#include "audio/SimpleSpeechHttpEngine.h"
#include "audio/SpeechAdapter.h"
#include "audio/SpeechRecordWin.h"
#include "audio/LocalSpeechRoute.h"
#include "audio/SpeechServiceSettings.h"
#include "audio/SpeechText.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "network/HttpClient.h"
#include "tests/audio/DirectorRestart.h"
#include "tests/audio/FakeVoiceFunction.h"
#include "tests/audio/LocalRecording.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/CutWrites.h"
#include "tests/support/StepUntil.h"
#include "tests/support/TestHttpServer.h"

namespace {

using engine::SimpleSpeechHttpEngine;

// The explicit length of 16 keeps the leading zero byte: built from the bare literal, that string
// would end before its first character. The 45 bytes hold every value below 32, then a line break
// and dashes that resemble a multipart delimiter, so a body cut at a zero or at a delimiter would
// show.
const std::string kVoiceBytes = std::string("#!AMR\n") + std::string("\0\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17", 16) +
                                "\20\21\22\23\24\25\26\27\30\31\32\33\34\35\36\37\r\n--end";
// Expected twice in an upload of these bytes: as the file name inside the form and as the key
// parameter of the request. The local name, such as m1, appears in neither; just its ending is
// kept.
const std::string kVoiceDigest = "daf342345aa41693cf63ed742f7abd49";

// Server and folder are new for each test, while the engines, the director and the speech settings
// are shared by the process and have to be reset by hand.
class SimpleSpeechHttpEngineTest : public ::testing::Test {
protected:
    // The capture starts last, so whatever the three frames still log from earlier work is not
    // scanned as this test's output.
    void SetUp() override {
        ASSERT_TRUE(server_.ready());
        engine::Director::getInstance();
        engine::setUseVoiceEx(false);
        engine::SimpleSpeechEngine::getInstance()->clear();
        for (int i = 0; i < 3; ++i) engine::getGameScheduler()->update(0);
        ::testing::internal::CaptureStdout();
    }
    // The capture is read after the client is destroyed and an empty job has gone to the log
    // worker; read sooner, it could miss lines still on their way. Replacing the CA file matters
    // too: a certificate left set by one test would let the untrusted case of another succeed.
    void TearDown() override {
        engine::network::HttpClient::destroyInstance();
        engine::setSpeechCAFile("");
        engine::runOnLogWorker([] {});
        const std::string log = ::testing::internal::GetCapturedStdout();
        // These are the pieces the tests put into their URLs, along with the key that an upload
        // adds. Scheme and host are not among them and may be logged.
        for (const char* hidden : {"/answer", "text=", "key=", "/file/", "/status/", "secret"})
            EXPECT_EQ(log.find(hidden), std::string::npos) << hidden << " reached the log:\n" << log;
    }
    static SimpleSpeechHttpEngine& http() { return *SimpleSpeechHttpEngine::getInstance(); }
    // The transfers run at idle priority, which a busy machine starves: on a processor shared
    // with six busy ones a TLS exchange took over 60 s.
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(180)) {
        // Each step is one scheduler frame of zero length, so waiting passes frames but no game
        // time.
        return engine::testing::stepUntil([] { engine::getGameScheduler()->update(0); }, done, deadline);
    }
    // An upload asked for between these two calls has to wait; after the second it may start.
    static void recordUnfinished(const std::string& path) { audiotest::LocalRecording::recordUnfinished(path); }
    static void finishRecording(const std::string& path) { audiotest::LocalRecording::finishRecording(path); }
    // The stream is a temporary, so the file is flushed and closed before its path is returned and
    // can be uploaded at once.
    std::string voice(const std::string& name, const std::string& bytes = kVoiceBytes) {
        const std::string path = folder_.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The URL a script passes: the server's answer travels in the query.
    std::string answering(const std::string& text, const std::string& base = "") {
        // The text goes in as it is and must already be percent-encoded: 0%2Cdone stands for the
        // answer "0,done", while a bare ampersand would end the parameter. The secret parameter is
        // there for the log scan in TearDown.
        return (base.empty() ? server_.http() : base) + "/answer?secret=s1&text=" + text;
    }
    // Anything but 1 ends the wait, so an upload that is still waiting for its recording would
    // give 0 at once. When the deadline passes, the expectation fails and 1 is returned.
    int finishedUpload(const std::string& file) {
        int status = 1;
        EXPECT_TRUE(pumpUntil([&] { return (status = http().getUploadStatus(file)) != 1; }));
        return status;
    }

    // Both members outlive TearDown, so the client is gone before the server stops and the folder
    // is deleted.
    zqtest::TestHttpServer server_;
    audiotest::TempFolder folder_;
};

TEST_F(SimpleSpeechHttpEngineTest, AnUploadPostsTheMultipartFormAndKeepsTheServersUrl) {
    const std::string file = voice("m1.mzqa");
    ASSERT_TRUE(http().upload(file, answering("0%2Chttp%3A%2F%2Fvoice.example%2Fm1")));
    EXPECT_EQ(http().getUploadStatus(file), 1);
    EXPECT_EQ(finishedUpload(file), 100);
    EXPECT_EQ(http().getUploadUrl(file), "http://voice.example/m1");
    // The recording stands in the form raw, without any transfer encoding, so its own line break
    // and dashes must come through unchanged. The last delimiter differs from the others by its
    // two closing dashes.
    const std::string expected =
        "-----------------------------8cb61ab665b7\r\n"
        "Content-Disposition: form-data; name=\"tempFile\"; filename=\"" + kVoiceDigest + ".mzqa\"\r\n"
        "Content-Type: text/plain\r\n"
        "\r\n" + kVoiceBytes + "\r\n"
        "-----------------------------8cb61ab665b7\r\n"
        "Content-Disposition: form-data; name=\"Submit\"\r\n"
        "\r\n"
        "upload\r\n"
        "-----------------------------8cb61ab665b7--\r\n";
    EXPECT_EQ(server_.lastBody(), expected);
    const std::vector<std::string> requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The key is appended to the query the URL already had, and the escapes in that query are
    // neither decoded nor encoded a second time.
    EXPECT_EQ(requests[0], "http POST /answer?secret=s1&text=0%2Chttp%3A%2F%2Fvoice.example%2Fm1&key=" + kVoiceDigest +
                               " range=");
    // Clearing drops the stored URL along with the status; 0 is also what a path without any
    // transfer reports.
    http().clearUploadStatus(file);
    EXPECT_EQ(http().getUploadStatus(file), 0);
    EXPECT_EQ(http().getUploadUrl(file), "");
}

TEST_F(SimpleSpeechHttpEngineTest, ServerAnswersAndTransportFailuresBecomeStatuses) {
    struct Case {
        const char* name;
        std::string url;
        int status;
    };
    // Success needs "0," followed by at least one character. "5,stored" has the wrong code,
    // "0http" lacks the comma and "0," has nothing after it, so these give -1. A failed exchange
    // gives -2, whether the cause is the HTTP status, the connection or the certificate.
    const std::vector<Case> cases = {
        {"another code", answering("5%2Cstored"), -1},
        {"a code without a comma", answering("0http"), -1},
        {"two characters", answering("0%2C"), -1},
        {"a server error", server_.http() + "/status/500?x=1", -2},
        {"no server", "http://127.0.0.1:1/answer?text=0", -2},
        {"an untrusted certificate", answering("0%2Cu", server_.https()), -2},
    };
    int at = 0;
    for (const Case& c : cases) {
        // Statuses are kept by path, so each case needs a file of its own or it would meet the
        // result of the case before.
        const std::string file = voice("case" + std::to_string(at++) + ".mzqa");
        ASSERT_TRUE(http().upload(file, c.url)) << c.name;
        EXPECT_EQ(finishedUpload(file), c.status) << c.name;
    }
}

TEST_F(SimpleSpeechHttpEngineTest, HttpsIsVerifiedAgainstTheConfiguredCertificate) {
    // Set before the first transfer, this one setting serves the upload and the download below.
    // The same server without it is the untrusted case, which ends with -2.
    engine::setSpeechCAFile(server_.certificate());
    const std::string file = voice("tls.mzqa");
    ASSERT_TRUE(http().upload(file, answering("0%2Chttps%3A%2F%2Fv%2F1", server_.https())));
    EXPECT_EQ(finishedUpload(file), 100);
    EXPECT_EQ(http().getUploadUrl(file), "https://v/1");

    const std::string copy = folder_.file("tls-copy.bin");
    ASSERT_TRUE(http().download(copy, server_.https() + "/file/300"));
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(copy) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(copy), 100);
    EXPECT_EQ(std::filesystem::file_size(copy), 300u);
}

// The status goes 0 while the recording is unfinished, 0 once more for the query that starts the
// upload, then 1 and at last 100. Nothing but a query moves it on from waiting, so a caller has to
// keep asking.
TEST_F(SimpleSpeechHttpEngineTest, AWaitingUploadStartsAtTheFirstQueryAfterItsRecordingIsFinal) {
    const std::string recording = folder_.file("waiting.amr");
    recordUnfinished(recording);
    ASSERT_TRUE(http().upload(recording, answering("0%2Cdone")));
    EXPECT_EQ(http().getUploadStatus(recording), 0);
    EXPECT_EQ(http().getUploadStatus(recording), 0) << "still waiting";
    EXPECT_TRUE(server_.requests().empty());
    finishRecording(recording);
    EXPECT_EQ(http().getUploadStatus(recording), 0) << "this query starts it";
    EXPECT_EQ(http().getUploadUrl(recording), "");
    // This wait works because the query above has already started the upload; with the status
    // still at 0 it would return immediately.
    EXPECT_EQ(finishedUpload(recording), 100);
    EXPECT_EQ(http().getUploadUrl(recording), "done");
}

// The upload call accepts an unfinished recording; its file is checked by the first query after it
// is final, and the check's own code becomes the status.
TEST_F(SimpleSpeechHttpEngineTest, AWaitingUploadFailsWithTheFileCheck) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> replace;  // what happens to the file meanwhile
        int status;
    };
    const std::vector<Case> cases = {
        {"ten bytes", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "0123456789"; }, -1005},
        {"gone", [](const std::string& p) { std::filesystem::remove(p); }, -1002},
        {"a folder",
         [](const std::string& p) {
             // A directory cannot be created over an existing file, so the recording has to go
             // first.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         -1003},
    };
    int at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recording = folder_.file("small" + std::to_string(at++) + ".amr");
        recordUnfinished(recording);
        ASSERT_TRUE(http().upload(recording, answering("0%2Cx")));
        // No query may come between finishing and replacing the file, since it would find a good
        // recording and start the upload.
        finishRecording(recording);
        c.replace(recording);
        EXPECT_EQ(http().getUploadStatus(recording), c.status);
        // The second query shows that the failure is kept and the file is not tried again.
        EXPECT_EQ(http().getUploadStatus(recording), c.status);
    }
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(SimpleSpeechHttpEngine::checkFileExist(""), -1001);
}

TEST_F(SimpleSpeechHttpEngineTest, ADownloadIsWrittenFailsOrRestartsWhenItsStatusWasCleared) {
    const std::string file = folder_.file("down.mzqa");
    ASSERT_TRUE(http().download(file, server_.http() + "/file/1000", 7, 9));
    EXPECT_EQ(http().getDownloadStatus(file), 1);
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(file) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(file), 100);
    std::ifstream written(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1000u);
    // The server's byte at offset i is i modulo 251, so offset 999 holds 246. As 251 is no power
    // of two, a lost or repeated block of 256 bytes would shift the values by 5 and be seen.
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i % 251) << i;

    std::filesystem::remove(file);
    http().clearDownloadStatus(file);
    // No second download call is made: the engine still knows the URL, and the first query after
    // the clearing starts the transfer again while itself returning 0.
    EXPECT_EQ(http().getDownloadStatus(file), 0) << "restarted";
    EXPECT_EQ(http().getDownloadStatus(file), 1);
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(file) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(file), 100);
    EXPECT_EQ(std::filesystem::file_size(file), 1000u);
    // Counted before the next downloads add requests of their own: one for the first transfer, one
    // for the restart.
    EXPECT_EQ(server_.requests().size(), 2u);

    const std::string missing = folder_.file("missing.mzqa");
    ASSERT_TRUE(http().download(missing, server_.http() + "/status/404"));
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(missing) != 1; }));
    // A refused download gives -1001 and leaves no file, whereas one that arrives but cannot be
    // written, as in the missing folder below, gives -1.
    EXPECT_EQ(http().getDownloadStatus(missing), -1001);
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string unwritable = folder_.file("no/such/folder.mzqa");
    ASSERT_TRUE(http().download(unwritable, server_.http() + "/file/20"));
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(unwritable) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(unwritable), -1);
    EXPECT_EQ(http().getDownloadStatus(folder_.file("never.mzqa")), 0);
}

// No file of this process grows past `limit` bytes while it lives: writes past it fail as on a
// full disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &before_);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond
        // the limit returns an error instead, so this has to come before the limit is lowered.
        ignoreSize_ = signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit is lowered; a process without privileges could not raise the hard
        // one again.
        const rlimit size{limit, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &size);
    }
    // Undone in reverse order, so the signal is ignored for as long as the low limit holds.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        signal(SIGXFSZ, ignoreSize_);
    }

private:
    rlimit before_{};
    sighandler_t ignoreSize_;
};

TEST_F(SimpleSpeechHttpEngineTest, ADownloadOnAFullDiskFailsAndKeepsTheFileBefore) {
    const std::string file = voice("kept.mzqa");
    {
        // With 500 bytes allowed, the 1000 of the download cannot fit. The scope closes only after
        // the status has left 1, so the whole write falls under the limit.
        FullDisk full(500);
        ASSERT_TRUE(http().download(file, server_.http() + "/file/1000"));
        ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(file) != 1; }));
    }
    EXPECT_EQ(http().getDownloadStatus(file), -1);
    EXPECT_TRUE(zqtest::holdsBytes(file, kVoiceBytes));
    // No partly written file may stay beside the old one.
    EXPECT_EQ(zqtest::entriesBelow(folder_.path()), std::set<std::string>{"kept.mzqa"});
    http().clearDownloadStatus(file);
    EXPECT_EQ(http().getDownloadStatus(file), 0) << "restarted with room";
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(file) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(file), 100);
    const std::string bytes = zqtest::readBytes(file);
    ASSERT_EQ(bytes.size(), 1000u);
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i % 251) << i;
}

// The engine outlives a director, as at a restart: polling of the voice engine's transfers that
// was still on when the director ended goes on at the next director's frames.
TEST_F(SimpleSpeechHttpEngineTest, TheNextDirectorsFramesPollTheVoiceEnginesTransfers) {
    auto* voiceEngine = new audiotest::FakeVoiceFunction;
    engine::SetVoiceEngineFunction(voiceEngine);
    engine::setUseVoiceEx(true);
    // While this is 0 no task counts as finished, so the polling is still on when the director is
    // restarted below.
    voiceEngine->finishedTask = 0;
    const std::string before = folder_.file("before.mzqa"), after = folder_.file("after.mzqa");
    ASSERT_TRUE(http().download(before, server_.http() + "/file/10"));
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(before) != 1; }));
    ASSERT_NE(voiceEngine->calls, std::vector<std::string>{}) << "polled while nothing finished";
    audiotest::restartDirector();
    // Emptied after the restart, so the calls compared below come from the new director's frames.
    voiceEngine->calls.clear();
    voiceEngine->finishedTask = 7;
    ASSERT_TRUE(http().download(after, server_.http() + "/file/10"));
    for (int frame = 0; frame < 3; ++frame) engine::getGameScheduler()->update(0);
    // Three frames have run but one call is recorded: the first poll finds task 7 finished, and
    // the polling stops there.
    EXPECT_EQ(voiceEngine->calls, std::vector<std::string>{"pollLoadTaskEx"}) << "polled until the task finished";
    EXPECT_TRUE(pumpUntil([&] { return http().getDownloadStatus(after) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(after), 100);
    engine::setUseVoiceEx(false);
    engine::SetVoiceEngineFunction(nullptr);
}

TEST_F(SimpleSpeechHttpEngineTest, TheDownloadUrlsLastSegmentIsPercentEncodedAndTheTimeOutIsInMilliseconds) {
    EXPECT_EQ(http().getOutTime(), 60000);
    const std::string file = folder_.file("named.mzqa");
    // The comma and the brackets become %2C, %28 and %29, while the slashes before the last
    // segment stay as they are.
    ASSERT_TRUE(http().download(file, server_.http() + "/file/64/a,b(c)"));
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(file) != 1; }));
    EXPECT_EQ(http().getDownloadStatus(file), 100);
    EXPECT_EQ(server_.requests().back(), "http GET /file/64/a%2Cb%28c%29 range=")
        << "the last segment's reserved characters are encoded";
    // A second of read time-out, against a server that stalls for 30 s after 16 bytes.
    http().setOutTime(1000);
    const std::string stalled = folder_.file("stalled.mzqa");
    ASSERT_TRUE(http().download(stalled, server_.http() + "/stall/100"));
    // The wait of 20 s is shorter than the server's stall of 30 s, so the transfer can only have
    // ended through its own time-out.
    ASSERT_TRUE(pumpUntil([&] { return http().getDownloadStatus(stalled) != 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(http().getDownloadStatus(stalled), -1001);
    // The engine is shared by all tests, so the short time-out would carry over to the next.
    http().setOutTime(SimpleSpeechHttpEngine::kDefaultOutTime);
}

}  // namespace

namespace {

TEST(SpeechText, ReservedCharactersAreEncodedAndLoggedUrlsKeepOnlySchemeAndHost) {
    EXPECT_EQ(engine::URLEncodeReserved("!*'();:@&=+$,/?%#[]~\t"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%7E%09");
    // The space, the two bytes of a UTF-8 letter and the marks - _ . pass unchanged: only reserved
    // characters and the tab are replaced.
    EXPECT_EQ(engine::URLEncodeReserved("a b\xc3\xa9-_.9"), "a b\xc3\xa9-_.9");
    // User and password are dropped but the port is kept. A URL with another scheme, or with none,
    // is shown as nothing at all.
    const std::vector<std::pair<std::string, std::string>> logged = {
        {"https://user:pw@asr.example:443/path?token=t", "https://asr.example:443"},
        {"http://host?key=1", "http://host"},
        {"http://host#frag", "http://host"},
        {"ftp://host/x", ""},
        {"host/x?y", ""},
    };
    for (const auto& [url, shown] : logged) EXPECT_EQ(engine::urlForLog(url), shown) << url;
    // Both kinds of slash separate folders, so the name starts after the last of either.
    EXPECT_EQ(engine::voiceNamePart("a/b\\c.mzqa"), "c.mzqa");
}

}  // namespace
