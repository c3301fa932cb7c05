#pragma once
// The one HTTP client of the program. Requests run with libcurl on one shared worker thread,
// in the order they were sent, or each on a thread of its own (immediate mode, at most four
// at a time). Every outcome reaches its callback on the game thread, exactly once, unless
// destroyInstance came first. destroyInstance stops the transfers in flight and joins their
// threads.
//
// All public calls, all deliveries and every reference-count change happen on the game thread:
// a request's response is made when it is sent, and the workers only fill it in.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "network/HttpRequest.h"
#include "network/TransferThreads.h"

namespace engine::network {

class HttpClient {
public:
    static constexpr int kMaxImmediate = 4;
    // Bodies stop here: the request fails rather than grow without bound.
    static constexpr size_t kMaxBody = size_t{512} << 20;

    static HttpClient* getInstance();
    // Drops every queued request without its callback, stops deliveries and the transfers in
    // flight, and returns once every worker has ended.
    static void destroyInstance();

    void send(HttpRequest* request);
    // A thread of its own while fewer than four immediate requests are in flight; else send.
    void sendImmediate(HttpRequest* request);
    // Kept for callers that set it; each transfer uses its request's own time-outs.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect();
    int immediateInFlight() const { return immediateCount_; }

    virtual ~HttpClient();

    struct Shared;

private:
    HttpClient();
    void startWorker();
    static void deliver(HttpClient* client, HttpResponse* response);

    std::shared_ptr<Shared> shared_;
    TransferThreads threads_;
    int immediateCount_ = 0;
    bool workerStarted_ = false;
    std::mutex timeoutLock_;
    int connectTimeout_ = 30;
};

}  // namespace engine::network
