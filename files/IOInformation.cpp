/*
 * Collects timed file reads in one process-wide list: recording appends an entry under the mutex,
 * and taking empties the list under the same mutex. The atomic flag lets a switched-off recorder
 * return before it builds a label or locks.
 */
#include "files/IOInformation.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

#include "engine/base/Director.h"

namespace engine {
namespace {

std::atomic<bool> g_enabled{false};
std::mutex g_mutex;
std::vector<IOInformationEntry> g_entries;

}  // namespace

void SetIORecordEnabled(bool enabled) { g_enabled.store(enabled); }

bool IsIORecordEnabled() { return g_enabled.load(); }

void AddIOInformation(const std::string& name, int milliseconds) {
    if (!g_enabled.load()) return;
    const bool gameThread = Director::hasInstance() && Director::getInstance()->isGameThread();
    std::string label = gameThread ? "main:" : "asyn:";
    label += std::to_string(static_cast<long>(gettid()));
    std::lock_guard lock(g_mutex);
    g_entries.push_back({name, std::move(label), milliseconds});
}

std::vector<IOInformationEntry> TakeIOInformation() {
    std::lock_guard lock(g_mutex);
    std::vector<IOInformationEntry> out;
    // Swapping with an empty vector hands the storage over, so no entry is copied while the lock
    // is held.
    out.swap(g_entries);
    return out;
}

}  // namespace engine
