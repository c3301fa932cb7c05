#include "network/TransferThreads.h"

#include <utility>

#include "network/WorkerThread.h"

namespace engine::network {

void TransferThreads::start(std::function<void()> body) {
    std::vector<Running> finished;
    std::lock_guard lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->done->load()) {
            finished.push_back(std::move(*it));
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    for (Running& running : finished) running.thread.join();
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([body = std::move(body), done] {
                            body();
                            done->store(true);
                        }),
                        done});
}

void TransferThreads::joinAll() {
    std::vector<Running> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(threads_);
    }
    // An idle-priority thread gets almost no processor while the machine is busy: the end
    // would wait on every other program before a stopped transfer saw its stop.
    for (Running& running : all) restoreNormalPriority(running.thread.native_handle());
    for (Running& running : all) running.thread.join();
}

}  // namespace engine::network
