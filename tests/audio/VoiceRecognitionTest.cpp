// Speech recognition against the test suite's server: the token fetched, cached (mode 0600) and
// used, its age deciding a new fetch, error 3401, JSON replies with escapes, the recognition URL
// setting, the dictation service's lines, 16 kHz conversions and a failed one, and the front's
// statuses. Every log line of each test is scanned for credentials, tokens and queries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/NuanceEngine.h"
#include "audio/SimpleVoiceRecognitionEngine.h"
#include "audio/SpeechAdapter.h"
#include "audio/VoiceFile.h"
#include "audio/VoiceRecognitionEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "files/FileUtils.h"
#include "network/HttpClient.h"
#include "tests/audio/DirectorRestart.h"
#include "tests/audio/LocalRecording.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/StepUntil.h"
#include "tests/support/TestHttpServer.h"

namespace {

using engine::SimpleVoiceRecognitionEngine;
using engine::VoiceRecognitionEngine;

std::string percent(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

const std::string kReply =
    R"({"corpus_no":"6","err_msg":"success.","err_no":0,"result":["\u4f60\u597d\ud83d\ude00","x"],"sn":"1"})";
const std::string kReplyText = "\xe4\xbd\xa0\xe5\xa5\xbd\xf0\x9f\x98\x80";

class VoiceRecognitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ready());
        engine::Director::getInstance();
        engine::setUseVoiceEx(false);
        engine::FileUtils::getInstance()->setWritablePath(folder_.path() + "/");
        ::testing::internal::CaptureStdout();
    }
    void TearDown() override {
        SimpleVoiceRecognitionEngine::purgeInstance();
        SimpleVoiceRecognitionEngine::setVrSelect(0);
        SimpleVoiceRecognitionEngine::setVrType(0);
        engine::network::HttpClient::destroyInstance();
        engine::runOnLogWorker([] {});
        const std::string log = ::testing::internal::GetCapturedStdout();
        for (const char* hidden : {"/answer", "token=", "appKey=", "client_secret", "tok-1", "cached-token",
                                   "hT4kWq8ZrM2sXb6NpVc0LyJe3FaUgD7o", "QwXe7TmBvKs2LpZcYh9RjNfD", "3a7c5e8b1d4f6028",
                                   "31.b0e4a9f2c5d7"})
            EXPECT_EQ(log.find(hidden), std::string::npos) << hidden << " reached the log:\n" << log;
    }
    static bool pumpUntil(const std::function<bool()>& done) {
        return engine::testing::stepUntil([] { engine::getGameScheduler()->update(0); }, done);
    }
    static VoiceRecognitionEngine& token() { return *VoiceRecognitionEngine::getInstance(); }
    static SimpleVoiceRecognitionEngine& front() { return *SimpleVoiceRecognitionEngine::getInstance(); }
    // A URL whose answer is the text; what the engine appends lands in a throw-away parameter.
    std::string answering(const std::string& text) const { return server_.http() + "/answer?text=" + percent(text) + "&x="; }
    std::string voice(const std::string& name) {
        const auto pcm = audiotest::WaveBuilder::sine16(160 * 20, 9000);
        const std::string path = folder_.file(name);
        EXPECT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), path), 0);
        return path;
    }
    void writeCache(long age) {
        std::filesystem::create_directories(folder_.file("ini"));
        std::ofstream(VoiceRecognitionEngine::tokenCachePath()) << (std::time(nullptr) - age) << " cached-token";
    }
    int finished(const std::string& file) {
        int status = engine::kVRStarted;
        EXPECT_TRUE(pumpUntil([&] { return (status = front().getVRStatus(file)) != engine::kVRStarted; }));
        return status;
    }
    std::size_t count(const std::string& text) const { return requestsHolding(text).size(); }
    std::vector<std::string> requestsHolding(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : server_.requests())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }

    zqtest::TestHttpServer server_;
    audiotest::TempFolder folder_;
};

TEST_F(VoiceRecognitionTest, ATokenIsFetchedKeptPrivatelyAndUsedAndTheReplysEscapesBecomeUtf8) {
    token().setClientUrl(answering(R"({"access_token":"tok-1","expires_in":3})"));
    token().setUrl(answering(kReply));
    const std::string file = voice("hello.mzqa");
    EXPECT_EQ(front().startVR(file, 8000), 1) << "the token is requested first";
    EXPECT_EQ(front().getVRStatus(file), engine::kVRStarted);
    EXPECT_EQ(finished(file), engine::kVRRecognised);
    EXPECT_EQ(front().getVRResult(file), kReplyText);

    const std::vector<std::string> tokenRequests = requestsHolding("&client_id=QwXe7TmBvKs2LpZcYh9RjNfD&client_secret=");
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].rfind("http GET ", 0), 0u);
    ASSERT_EQ(requestsHolding("?lan=zh&cuid=1928fzypdp&token=tok-1").size(), 1u);
    EXPECT_EQ(server_.lastBody().rfind("#!AMR\n", 0), 0u) << "the voice file's AMR payload is sent";

    struct stat info {};
    ASSERT_EQ(::stat(VoiceRecognitionEngine::tokenCachePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream cache(VoiceRecognitionEngine::tokenCachePath());
    long when = 0;
    std::string kept;
    cache >> when >> kept;
    EXPECT_EQ(kept, "tok-1");
    EXPECT_LE(std::abs(when - static_cast<long>(std::time(nullptr))), 5);
}

TEST_F(VoiceRecognitionTest, TheCachedTokensAgeDecidesAFreshFetch) {
    struct Case {
        long age;
        int start;
        std::size_t tokenRequests;
    };
    const long day = 24 * 3600;
    for (const Case& c : {Case{19 * day, 0, 0}, Case{21 * day, 4, 1}, Case{-2 * day, 4, 1}}) {
        SCOPED_TRACE(c.age / day);
        writeCache(c.age);
        token().setClientUrl(answering(R"({"access_token":"tok-1"})"));
        token().setUrl(answering(kReply));
        const std::string file = voice("aged.mzqa");
        const std::size_t fetched = count("client_id="), sent = count("cuid="),
                          used = count(c.tokenRequests ? "token=tok-1" : "token=cached-token");
        EXPECT_EQ(token().startVR(file, 8000), c.start);
        ASSERT_TRUE(pumpUntil([&] { return count("cuid=") > sent; }));
        EXPECT_EQ(count("client_id=") - fetched, c.tokenRequests);
        EXPECT_EQ(count(c.tokenRequests ? "token=tok-1" : "token=cached-token") - used, 1u);
        SimpleVoiceRecognitionEngine::purgeInstance();
        engine::network::HttpClient::destroyInstance();
        std::filesystem::remove_all(folder_.file("ini"));
    }
    token().setTokenTime(0);
    token().setClientUrl(server_.http() + "/status/500?x=");
    EXPECT_EQ(token().startVR(voice("zero.mzqa"), 8000), 3);
    ASSERT_TRUE(pumpUntil([&] { return token().getTokenState() == VoiceRecognitionEngine::kTokenNeeded; }));
}

TEST_F(VoiceRecognitionTest, ErrorsFailTheFileAnd3401FetchesTheTokenAgain) {
    token().setTokenTime(-1);  // a token that never expires
    token().setUrl(answering(R"({"err_no":3401,"err_msg":"token invalid","result":[]})"));
    const std::string file = voice("expired.mzqa");
    EXPECT_EQ(front().startVR(file, 8000), 0);
    EXPECT_EQ(finished(file), engine::kVRFailed);
    EXPECT_EQ(front().getVRResult(file), "");
    EXPECT_EQ(token().getTokenState(), VoiceRecognitionEngine::kTokenNeeded);
    token().setClientUrl(server_.http() + "/status/404?x=");
    EXPECT_EQ(token().startVR(file, 8000), 1);
    ASSERT_TRUE(pumpUntil([] { return token().getTokenState() == VoiceRecognitionEngine::kTokenNeeded; }));

    struct Case {
        const char* name;
        std::string url;
    };
    int at = 0;
    for (const Case& c : {Case{"a server error", server_.http() + "/status/500?x="},
                          Case{"not JSON", answering("0,ok,,,")},
                          Case{"no result", answering(R"({"err_no":0,"err_msg":"success."})")}}) {
        SCOPED_TRACE(c.name);
        token().setTokenTime(-1);
        token().setUrl(c.url);
        const std::string other = voice("case" + std::to_string(at++) + ".mzqa");
        front().startVR(other, 8000);
        const int status = finished(other);
        EXPECT_EQ(front().getVRResult(other), "");
        EXPECT_EQ(status, std::string(c.name) == "a server error" ? engine::kVRFailed : engine::kVRRecognised)
            << "a reply without an error number reports success with no text";
    }
    EXPECT_EQ(front().removeVR(file), 0);
    EXPECT_EQ(front().getVRStatus(file), engine::kVRNoEntry);
}

TEST_F(VoiceRecognitionTest, WithARecognitionUrlNoTokenIsAskedAndTheReplyFormCanBeRaw) {
    const std::string url = answering(kReply);
    front().setVrUrl(url);
    EXPECT_EQ(token().getVrUrl(), url);
    SimpleVoiceRecognitionEngine::setVrType(1);
    const std::string file = voice("raw.mzqa");
    EXPECT_EQ(front().startVR(file, 8000), 0);
    EXPECT_EQ(finished(file), engine::kVRRecognised);
    EXPECT_EQ(front().getVRResult(file), kReply);
    EXPECT_TRUE(requestsHolding("client_id=").empty());
    EXPECT_TRUE(requestsHolding("token=").empty());
    EXPECT_EQ(front().startVR(file, 11025), -2);
    EXPECT_EQ(front().getVRStatus(folder_.file("never.mzqa")), engine::kVRNoEntry);
    EXPECT_EQ(front().startVR(folder_.file("missing.mzqa"), 8000), -1);
}

TEST_F(VoiceRecognitionTest, AFileWaitsForItsRecordingAndTheFirstQueryAfterwardsStartsIt) {
    token().setVrUrl(answering(kReply));
    engine::SimpleSpeechEngine::getInstance()->clear();
    const std::string recording = folder_.file("spoken.amr");
    audiotest::LocalRecording::recordUnfinished(recording);
    EXPECT_EQ(front().startVR(recording, 8000), 0);
    EXPECT_EQ(front().getVRStatus(recording), engine::kVRWaiting);
    EXPECT_EQ(count("POST"), 0u);
    audiotest::LocalRecording::finishRecording(recording);
    EXPECT_EQ(front().getVRStatus(recording), engine::kVRWaiting) << "this query starts it";
    EXPECT_EQ(finished(recording), engine::kVRRecognised);
    EXPECT_EQ(front().getVRResult(recording), kReplyText);
}

TEST_F(VoiceRecognitionTest, AtSixteenKilohertzAudioIsConvertedOnTheWorkerAndAFailedConversionCallsBack) {
    token().setVrUrl(answering(kReply));
    const std::string pcm = folder_.file("raw.pcm");
    audiotest::writeBytes(pcm, audiotest::WaveBuilder::sine16(1000, 9000));
    EXPECT_EQ(front().startVR(pcm, 16000), 0);
    EXPECT_EQ(finished(pcm), engine::kVRRecognised);
    EXPECT_EQ(server_.lastBody().size(), 4000u) << "1000 samples became 2000";

    const std::string amr = voice("wide.mzqa");
    EXPECT_EQ(front().startVR(amr, 16000), 0);
    EXPECT_EQ(finished(amr), engine::kVRRecognised);
    EXPECT_EQ(server_.lastBody().rfind("#!AMR-WB\n", 0), 0u);
    EXPECT_EQ(server_.lastBody().size(), 9u + 20 * 61u);

    const std::string broken = folder_.file("broken.mzqa");
    audiotest::writeBytes(broken, std::vector<std::uint8_t>(200, 0x5A));
    EXPECT_EQ(front().startVR(broken, 16000), 0);
    EXPECT_EQ(finished(broken), engine::kVRFailed);
}

// The engine outlives a director, as at a restart: the next director's frames send its conversions.
TEST_F(VoiceRecognitionTest, SixteenKilohertzAudioAfterADirectorsEndIsStillSent) {
    token().setVrUrl(answering(kReply));
    const std::string before = folder_.file("before.pcm"), after = folder_.file("after.pcm");
    audiotest::writeBytes(before, audiotest::WaveBuilder::sine16(1000, 9000));
    audiotest::writeBytes(after, audiotest::WaveBuilder::sine16(500, 9000));
    EXPECT_EQ(front().startVR(before, 16000), 0);
    EXPECT_EQ(finished(before), engine::kVRRecognised);
    audiotest::restartDirector();
    EXPECT_EQ(front().startVR(after, 16000), 0);
    EXPECT_EQ(finished(after), engine::kVRRecognised);
    EXPECT_EQ(server_.lastBody().size(), 2000u) << "500 samples became 1000";
}

TEST_F(VoiceRecognitionTest, TheDictationServicesLinesBecomeTheResultObject) {
    SimpleVoiceRecognitionEngine::setVrSelect(2);
    front().setVrUrl(answering("a\nb \"q\"\n"));
    EXPECT_EQ(engine::NuanceEngine::getInstance()->getUrl(), token().getVrUrl()) << "both URLs are set";
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getAppId(), "QZKXWBVOE_sampleus_demoor_net20180314092517");
    EXPECT_EQ(SimpleVoiceRecognitionEngine::setAppKey("k2"), 0);
    const std::string file = voice("dictated.mzqa");
    EXPECT_EQ(front().startVR(file, 8000), 0);
    EXPECT_EQ(finished(file), engine::kVRRecognised);
    EXPECT_EQ(front().getVRResult(file), R"({"err_msg":"success.","err_no":0,"result":["a","b \"q\"",""]})");
    ASSERT_EQ(requestsHolding("?appId=QZKXWBVOE_sampleus_demoor_net20180314092517&appKey=k2&id=4182629044").size(), 1u);
    EXPECT_EQ(server_.lastBody().rfind("#!AMR\n", 0), 0u);

    front().setVrUrl(server_.http() + "/status/204?x=");
    const std::string empty = voice("nothing.mzqa");
    front().startVR(empty, 8000);
    EXPECT_EQ(finished(empty), engine::kVRFailed);
    SimpleVoiceRecognitionEngine::setVrSelect(0);
    EXPECT_EQ(SimpleVoiceRecognitionEngine::setAppKey("k3"), -1);
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getAppId(), "");
}

TEST_F(VoiceRecognitionTest, CallbackTextsCollectBetweenQueriesAndSettingsAreRouted) {
    front().onVRCallback("a", engine::kVRRecognised, "one");
    front().onVRCallback("b", engine::kVRFailed, "");
    EXPECT_EQ(front().getVRError(), "cb:12, vr:one!\r\ncb:14, vr:!\r\n");
    EXPECT_EQ(front().getVRStatus("a"), engine::kVRRecognised);
    EXPECT_EQ(front().getVRError(), "");
    front().setServiceType(1);
    EXPECT_EQ(front().getServiceType(), 0);
    front().setServiceType(3);
    EXPECT_EQ(front().getServiceType(), 3);

    SimpleVoiceRecognitionEngine::setTimeLimit(2000);
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getTimeLimit(), 5000) << "at least 5 s";
    SimpleVoiceRecognitionEngine::setCuid("dev-1");
    SimpleVoiceRecognitionEngine::setVrSelect(2);
    SimpleVoiceRecognitionEngine::setTimeLimit(9000);
    SimpleVoiceRecognitionEngine::setCuid("dev-2");
    SimpleVoiceRecognitionEngine::setLan("en_US");
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getTimeLimit(), 9000);
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getCuid(), "dev-2");
    EXPECT_EQ(engine::NuanceEngine::getInstance()->getLanguage(), "en_US");
    SimpleVoiceRecognitionEngine::setVrSelect(0);
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getTimeLimit(), 5000);
    EXPECT_EQ(SimpleVoiceRecognitionEngine::getCuid(), "dev-1");
    EXPECT_EQ(token().getLan(), "zh");
}

}  // namespace
