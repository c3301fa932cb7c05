#pragma once
// Threads that run transfers: joined, never detached, so that nothing they use is destroyed
// under them at the program's end. A finished thread is joined at the next start.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::network {

class TransferThreads {
public:
    TransferThreads() = default;
    TransferThreads(const TransferThreads&) = delete;
    TransferThreads& operator=(const TransferThreads&) = delete;
    ~TransferThreads() { joinAll(); }

    void start(std::function<void()> body);
    // Returns once every thread started so far has ended; their transfers should have been
    // asked to stop first, or this waits for them to end by themselves.
    void joinAll();

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex_;
    std::vector<Running> threads_;
};

}  // namespace engine::network
