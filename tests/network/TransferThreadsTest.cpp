// Transfer threads run at idle priority; the end, which waits for them, puts them back at normal
// priority first, so that a busy machine does not starve a stopped transfer of its last steps.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "network/TransferThreads.h"
#include "network/WorkerThread.h"

namespace engine::network {
namespace {

int ownPolicy() {
    int policy = -1;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy;
}

// Whether this user may put a thread back from idle to normal priority (root may; others need
// a nice limit that allows it).
bool mayLeaveIdlePriority() {
    int error = -1;
    std::thread([&] {
        sched_param param{};
        if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0)
            error = pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    }).join();
    return error == 0;
}

TEST(TransferThreads, JoiningPutsTheIdlePriorityThreadsBackAtNormalPriority) {
    if (!mayLeaveIdlePriority()) GTEST_SKIP() << "this user may not leave idle priority";
    std::atomic<int> lowered{0};
    std::atomic<int> atTheEnd[2] = {-1, -1};
    TransferThreads threads;
    for (std::atomic<int>& policy : atTheEnd) {
        threads.start([&] {
            if (prepareWorkerThread() == 0 && ownPolicy() == SCHED_IDLE) ++lowered;
            // Waits (a bounded while) to be lifted, as a transfer running until its stop would.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ownPolicy() == SCHED_IDLE && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            policy = ownPolicy();
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lowered.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(lowered.load(), 2);
    threads.joinAll();
    EXPECT_EQ(atTheEnd[0].load(), SCHED_OTHER);
    EXPECT_EQ(atTheEnd[1].load(), SCHED_OTHER);
}

}  // namespace
}  // namespace engine::network
