#include "network/HttpClient.h"

#include <atomic>
#include <utility>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "network/TransferStop.h"
#include "network/WorkerThread.h"

namespace engine::network {

namespace {

// Drops a response and the in-flight reference on its request (game thread).
void releaseResponse(HttpResponse* response) {
    HttpRequest* request = response->getHttpRequest();
    response->release();
    request->release();
}

void keepOrphan(HttpResponse* response);

}  // namespace

// What the workers share with the game side; it outlives the client while a worker runs.
struct HttpClient::Shared {
    struct Entry {
        HttpRequest* request;
        HttpResponse* response;
    };
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Entry> queue;
    bool stopping = false;
    // Set by destroyInstance: the transfers in flight abort at their next progress step.
    std::atomic<bool> abort{false};
    // Cleared by destroyInstance: nothing finished afterwards is delivered.
    HttpClient* client = nullptr;
    Scheduler* scheduler = nullptr;

    // Posts the delivery of a finished response to the game thread; once the client is gone, or
    // the program's end stopped transfers, the response waits, undelivered, for the game thread
    // to release it.
    void finished(HttpResponse* response, bool immediate, const std::shared_ptr<Shared>& self) {
        std::lock_guard guard(lock);
        if (!scheduler || transfersStopped()) {
            keepOrphan(response);
            return;
        }
        scheduler->performFunctionInGameThread([self, response, immediate] {
            HttpClient* owner = nullptr;
            {
                std::lock_guard inner(self->lock);
                owner = self->client;
            }
            if (!owner) {  // destroyed since: released, not delivered
                releaseResponse(response);
                return;
            }
            if (immediate) --owner->immediateCount_;
            deliver(owner, response);
        });
    }
};

namespace {

HttpClient* g_client = nullptr;

// Responses finished after their client's end: released, never delivered, by the game thread
// at the next getInstance or destroyInstance (reference counts are the game thread's).
struct Orphans {
    std::mutex lock;
    std::vector<HttpResponse*> responses;
};

// Never destroyed: a worker may finish its transfer while the process exits.
Orphans& orphans() {
    static Orphans* const kept = new Orphans();
    return *kept;
}

void keepOrphan(HttpResponse* response) {
    std::lock_guard guard(orphans().lock);
    orphans().responses.push_back(response);
}

void releaseOrphans() {
    std::vector<HttpResponse*> taken;
    {
        std::lock_guard guard(orphans().lock);
        taken.swap(orphans().responses);
    }
    for (HttpResponse* response : taken) releaseResponse(response);
}

void lowerPriority(const char* worker) {
    if (const int error = prepareWorkerThread())
        engine::logError("ERROR: HttpClient::%s SetThreadPriority IDLE failed! errCode:%d", worker, error);
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    releaseOrphans();
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

HttpClient::HttpClient() : shared_(std::make_shared<Shared>()) {
    shared_->client = this;
    shared_->scheduler = Director::hasInstance() ? Director::getInstance()->getScheduler() : nullptr;
}

HttpClient::~HttpClient() = default;

void HttpClient::destroyInstance() {
    releaseOrphans();
    HttpClient* client = std::exchange(g_client, nullptr);
    if (!client) return;
    std::deque<Shared::Entry> dropped;
    {
        std::lock_guard guard(client->shared_->lock);
        if (client->shared_->scheduler) client->shared_->scheduler->unscheduleAllForTarget(client);
        client->shared_->scheduler = nullptr;
        client->shared_->client = nullptr;
        client->shared_->stopping = true;
        dropped.swap(client->shared_->queue);
    }
    client->shared_->abort.store(true);
    client->shared_->wake.notify_all();
    // No worker outlives the client: what a transfer uses stays until it has stopped.
    client->threads_.joinAll();
    releaseOrphans();
    // Queued requests are never delivered: their callbacks go with them.
    for (const Shared::Entry& entry : dropped) {
        entry.request->setResponseCallback(nullptr);
        entry.request->setResponseCallback(nullptr, nullptr);
        releaseResponse(entry.response);
    }
    delete client;
}

void HttpClient::startWorker() {
    workerStarted_ = true;
    threads_.start([shared = shared_] {
        lowerPriority("networkThread");
        char errorBuffer[256] = {};
        for (;;) {
            Shared::Entry entry{};
            {
                std::unique_lock guard(shared->lock);
                shared->wake.wait(guard, [&] { return shared->stopping || !shared->queue.empty(); });
                if (shared->queue.empty()) return;  // stopping
                entry = shared->queue.front();
                shared->queue.pop_front();
            }
            performRequest(*entry.request, *entry.response, errorBuffer, shared->abort);
            shared->finished(entry.response, false, shared);
        }
    });
}

void HttpClient::send(HttpRequest* request) {
    if (!workerStarted_) startWorker();
    if (!request) return;
    request->retain();  // in flight until delivered
    auto* response = new HttpResponse(request);
    {
        std::lock_guard guard(shared_->lock);
        shared_->queue.push_back({request, response});
    }
    shared_->wake.notify_one();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) return;
    if (immediateCount_ >= kMaxImmediate) {
        send(request);
        return;
    }
    ++immediateCount_;
    request->retain();
    auto* response = new HttpResponse(request);
    threads_.start([shared = shared_, request, response] {
        lowerPriority("networkThreadAlone");
        char errorBuffer[256] = {};
        performRequest(*request, *response, errorBuffer, shared->abort);
        shared->finished(response, true, shared);
    });
}

void HttpClient::deliver(HttpClient* client, HttpResponse* response) {
    HttpRequest* request = response->getHttpRequest();
    if (const HttpResponseCallback& callback = request->getCallback()) {
        HttpResponseCallback call = callback;  // the callee may replace the request's own
        call(client, response);
    } else if (request->getTarget() && request->getSelector()) {
        (request->getTarget()->*request->getSelector())(client, response);
    }
    releaseResponse(response);
}

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard guard(timeoutLock_);
    connectTimeout_ = seconds;
}

int HttpClient::getTimeoutForConnect() {
    std::lock_guard guard(timeoutLock_);
    return connectTimeout_;
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseSelector selector) {
    if (target) target->retain();
    if (target_) target_->release();
    target_ = target;
    selector_ = selector;
}

void HttpRequest::setResponseCallback(HttpResponseCallback callback) {
    callback_ = std::move(callback);
}

}  // namespace engine::network
