/*
 * One process-wide atomic flag carries the stop, so threads set and read it without a lock.
 */
#include "network/TransferStop.h"

#include <atomic>

namespace engine::network {
namespace {
std::atomic<bool> g_stopped{false};
}  // namespace

void stopTransfers() { g_stopped.store(true); }
void allowTransfers() { g_stopped.store(false); }
bool transfersStopped() { return g_stopped.load(); }

}  // namespace engine::network
