#include "platform/CrashInfoStore.h"

#include "platform/ByteCopy.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine::platform {
namespace {

constexpr size_t kCapacities[] = {256, 8192, 2048, kCrashNetBodyCap + 128, 16384, 16384, 8192};
static_assert(std::size(kCapacities) == static_cast<size_t>(CrashSlot::Count));

// Two halves per slot: a setter fills the half not published and then publishes it,
// so a crash during a set still finds the previous text whole.
struct Slot {
    char* halves[2];
    std::atomic<size_t> length[2];
    std::atomic<int> published{0};
    std::atomic<CrashWriter> writer{nullptr};
    std::atomic<void*> context{nullptr};
};

constexpr size_t totalCapacity()
{
    size_t total = 0;
    for (size_t capacity : kCapacities)
        total += 2 * capacity;
    return total;
}

char g_storage[totalCapacity()];

Slot* makeSlots()
{
    static Slot slots[static_cast<size_t>(CrashSlot::Count)];
    char* at = g_storage;
    for (size_t i = 0; i < std::size(slots); ++i) {
        slots[i].halves[0] = at;
        slots[i].halves[1] = at + kCapacities[i];
        at += 2 * kCapacities[i];
    }
    return slots;
}

Slot* const g_slots = makeSlots();
std::mutex g_setLock;
std::atomic<bool> g_frozen{false};
std::atomic<int> g_echoFds[kMaxCrashEchoFds] = {-1, -1, -1, -1};
std::atomic<long> g_gameThread{0};
std::atomic<bool> g_dumpFileSuppressed{false};

Slot& slotOf(CrashSlot slot) { return g_slots[static_cast<size_t>(slot)]; }

// Fills the unpublished half from the pieces, capped at the slot's capacity.
void publish(CrashSlot which, std::initializer_list<std::string_view> pieces)
{
    std::lock_guard lock(g_setLock);
    if (g_frozen.load())
        return;
    Slot& slot = slotOf(which);
    size_t capacity = crashSlotCapacity(which);
    int half = 1 - slot.published.load();
    size_t used = 0;
    for (std::string_view piece : pieces) {
        size_t n = std::min(piece.size(), capacity - used);
        copyBytes(slot.halves[half] + used, piece.data(), n);
        used += n;
    }
    slot.length[half].store(used);
    slot.published.store(half);
}

}  // namespace

size_t crashSlotCapacity(CrashSlot slot) { return kCapacities[static_cast<size_t>(slot)]; }

void setCrashText(CrashSlot slot, std::string_view text) { publish(slot, {text}); }

void clearCrashText(CrashSlot slot) { publish(slot, {}); }

void setCrashWriter(CrashSlot which, CrashWriter writer, void* context)
{
    Slot& slot = slotOf(which);
    slot.writer.store(nullptr);
    slot.context.store(context);
    slot.writer.store(writer);
}

void setCrashServerCommand(int commandId, std::string_view body)
{
    char head[64];
    int n = snprintf(head, sizeof(head), "App Crashed in Server Cmd:%d body:\n", commandId);
    publish(CrashSlot::NetData, {std::string_view(head, static_cast<size_t>(n)),
                                 body.substr(0, kCrashNetBodyCap)});
}

void setCrashExpandNetData(std::string_view data)
{
    publish(CrashSlot::NetData, {"App Crashed in Expand netdata:\n", data.substr(0, kCrashNetBodyCap)});
}

void clearCrashNetData() { clearCrashText(CrashSlot::NetData); }

bool addCrashEchoFd(int fd)
{
    for (auto& slot : g_echoFds) {
        int expected = -1;
        if (slot.compare_exchange_strong(expected, fd))
            return true;
    }
    return false;
}

void removeCrashEchoFd(int fd)
{
    for (auto& slot : g_echoFds) {
        int expected = fd;
        slot.compare_exchange_strong(expected, -1);
    }
}

int crashEchoFd(int index) { return g_echoFds[index].load(); }

void setCrashDumpFileSuppressed(bool suppressed) { g_dumpFileSuppressed.store(suppressed); }

bool isCrashDumpFileSuppressed() { return g_dumpFileSuppressed.load(); }

void setCrashGameThread() { g_gameThread.store(static_cast<long>(syscall(SYS_gettid))); }

long crashGameThreadId() { return g_gameThread.load(); }

bool crashSlotHasContent(CrashSlot which)
{
    Slot& slot = slotOf(which);
    return slot.writer.load() != nullptr || slot.length[slot.published.load()].load() > 0;
}

void writeCrashSlot(CrashSlot which, SignalSafeWriter& out)
{
    Slot& slot = slotOf(which);
    if (CrashWriter writer = slot.writer.load()) {
        out.flush();
        writer(out.fd(), slot.context.load());
        return;
    }
    int half = slot.published.load();
    out.putBytes(slot.halves[half], std::min(slot.length[half].load(), crashSlotCapacity(which)));
}

void freezeCrashInfo() { g_frozen.store(true); }

}  // namespace engine::platform
