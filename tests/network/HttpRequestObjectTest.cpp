// A script's HTTP request object and the client's end: a request dropped undelivered (in
// flight on its own thread or the worker, or still queued) lets go of the object and of its
// Python callback, and calls nothing; a delivered one calls back once and lets go the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../script/ScriptTestHost.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequestObject.h"
#include "tests/support/StepUntil.h"
#include "tests/support/TestHttpServer.h"

namespace engine::network {
namespace {

class HttpRequestObjectTest : public engine::testing::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(server_.ready());
        Director::getInstance();
        run(R"(
calls = []
gone = []
class Probe:
    def __init__(self, name):
        self.name = name
    def __call__(self, *args):
        calls.append((self.name,) + args)
    def __del__(self):
        gone.append(self.name)
)");
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        ScriptTest::TearDown();
    }

    // An object holding its own Probe as callback, kept by the test.
    HttpRequestObject* object(const std::string& name) {
        auto* made = new HttpRequestObject();
        Python::PyRef probe = eval("Probe('" + name + "')");
        made->SetCallback(probe.get());
        return made;
    }

    void send(HttpRequestObject* target, const std::string& path, bool simultaneous) {
        HttpRequestObject::Options options;
        options.url = server_.http() + path;
        options.method = "get";
        options.tag = "t";
        options.simultaneous = simultaneous;
        target->SendRequest(options);
    }

    void pumpUntil(const std::string& condition, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && evalLong(condition) == 0) {
            Director::getInstance()->getScheduler()->update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    zqtest::TestHttpServer server_;
};

TEST_F(HttpRequestObjectTest, RequestsDroppedAtTheClientsEndReleaseTheirObjectsAndCallNothing) {
    HttpRequestObject* alone = object("alone");
    HttpRequestObject* worker = object("worker");
    HttpRequestObject* queued = object("queued");
    // Simultaneous requests share the client's worker; the others run on threads of their own.
    send(alone, "/stall/1000", false);
    send(worker, "/stall/1000", true);
    send(queued, "/echo", true);
    for (HttpRequestObject* each : {alone, worker, queued}) EXPECT_EQ(each->getReferenceCount(), 2);
    // Both stalled transfers are under way before the end: the server has their requests.
    ASSERT_TRUE(engine::testing::stepUntil([] { Director::getInstance()->getScheduler()->update(0.0f); }, [&] {
        const std::vector<std::string> requests = server_.requests();
        return std::count(requests.begin(), requests.end(), "http GET /stall/1000 range=") == 2;
    }));
    HttpClient::destroyInstance();
    pumpUntil("0", 1);
    for (HttpRequestObject* each : {alone, worker, queued}) EXPECT_EQ(each->getReferenceCount(), 1);
    EXPECT_EQ(evalText("calls"), "[]");
    EXPECT_EQ(evalText("gone"), "[]");
    for (HttpRequestObject* each : {alone, worker, queued}) each->release();
    Director::getInstance()->purgeDeleteQueue();
    EXPECT_EQ(evalText("sorted(gone)"), "['alone', 'queued', 'worker']");
    EXPECT_EQ(evalText("calls"), "[]");
}

TEST_F(HttpRequestObjectTest, ADeliveredRequestCallsBackOnceAndReleasesItsObject) {
    for (bool simultaneous : {true, false}) {
        run("calls.clear()\ngone.clear()");
        HttpRequestObject* target = object("probe");
        send(target, "/status/200", simultaneous);
        pumpUntil("len(calls)", 30);
        EXPECT_EQ(evalText("calls"), "[('probe', 1, b'status 200', 't', 200)]") << simultaneous;
        EXPECT_EQ(target->getReferenceCount(), 1);
        EXPECT_EQ(evalText("gone"), "[]");
        target->release();
        Director::getInstance()->purgeDeleteQueue();
        EXPECT_EQ(evalText("gone"), "['probe']");
    }
}

}  // namespace
}  // namespace engine::network
