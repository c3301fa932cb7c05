/*
 * Remembers one thread id atomically; until one is recorded, no running thread matches it.
 */
#include "files/ThreadRoles.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::thread::id> g_gameThread{};
}

void recordFilesGameThread(std::thread::id id) { g_gameThread.store(id); }

bool isFilesGameThread() { return g_gameThread.load() == std::this_thread::get_id(); }

}  // namespace engine
