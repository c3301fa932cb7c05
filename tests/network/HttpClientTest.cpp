// The HTTP client against the test suite's server: immediate threads and the queue, the end of
// the client with requests still queued, and the body limit.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "network/HttpClient.h"
#include "tests/support/TestHttpServer.h"

namespace engine::network {
namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ready());
        Director::getInstance();
    }
    void TearDown() override { HttpClient::destroyInstance(); }

    // Runs the game thread's queue until done() or the deadline.
    bool pumpUntil(const std::function<bool()>& done, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Director::getInstance()->getScheduler()->update(0.0f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    HttpRequest* request(const std::string& path, std::vector<std::string>& answers) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(server_.http() + path);
        request->setTag(path);
        request->setResponseCallback([&answers](HttpClient*, HttpResponse* response) {
            answers.push_back(response->getHttpRequest()->getTag() + " " + std::to_string(response->getResponseCode()));
        });
        return request;
    }

    zqtest::TestHttpServer server_;
};

TEST_F(HttpClientTest, AFifthImmediateRequestWaitsInTheQueue) {
    std::vector<std::string> answers;
    HttpClient* client = HttpClient::getInstance();
    for (int i = 0; i < 5; ++i) {
        HttpRequest* slow = request("/slow/20000?" + std::to_string(i), answers);
        client->sendImmediate(slow);
        slow->release();
        EXPECT_EQ(client->immediateInFlight(), std::min(i + 1, HttpClient::kMaxImmediate));
    }
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 5; }));
    EXPECT_EQ(client->immediateInFlight(), 0);
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"/slow/20000?0 200", "/slow/20000?1 200", "/slow/20000?2 200",
                                                 "/slow/20000?3 200", "/slow/20000?4 200"}));
}

TEST_F(HttpClientTest, TheEndDropsQueuedCallbacksAndANewClientServesAgain) {
    std::vector<std::string> answers;
    HttpClient* client = HttpClient::getInstance();
    for (int i = 0; i < 3; ++i) {
        HttpRequest* slow = request("/slow/8000?" + std::to_string(i), answers);
        client->send(slow);
        slow->release();
    }
    HttpClient::destroyInstance();
    // The request in flight finishes on the worker, but nothing is delivered.
    pumpUntil([] { return false; }, 2);
    EXPECT_TRUE(answers.empty());
    HttpRequest* again = request("/echo", answers);
    HttpClient::getInstance()->send(again);
    again->release();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"/echo 200"}));
}

TEST_F(HttpClientTest, ABodyPastTheLimitFailsTheRequest) {
    std::vector<std::string> answers;
    std::string error;
    size_t kept = 0;
    HttpRequest* big = request("/big/" + std::to_string(HttpClient::kMaxBody + 1), answers);
    // The limit is what is checked, not the time: a loaded machine under a sanitizer can take
    // minutes over the 512 MiB, past the default 60 s of the transfer.
    constexpr int kPatience = 240;
    big->setTransferTimeout(kPatience);
    big->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        answers.push_back(response->isSucceed() ? "succeeded" : "failed");
        error = response->getErrorBuffer();
        kept = response->getResponseData().size();
    });
    HttpClient::getInstance()->send(big);
    big->release();
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }, kPatience + 10));
    EXPECT_EQ(answers[0], "failed");
    EXPECT_LE(kept, HttpClient::kMaxBody);
    EXPECT_NE(error.find("Failure writing output"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::network
