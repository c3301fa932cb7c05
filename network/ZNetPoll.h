#pragma once
// The network's poller: sockets watched for reading, for a connect or for both, at most 64 in
// each set, dispatched to their handlers after one poll().
#include <cstdint>
#include <vector>

namespace ZNet {

enum PollEvent : unsigned { POLL_READABLE = 1, POLL_WRITABLE = 2, POLL_ERROR = 4 };

class CPollHandle {
public:
    virtual ~CPollHandle() = default;
    // events: the PollEvent bits that fired for this socket.
    virtual void OnEvent(int socket, unsigned events) = 0;
};

struct PollTimes {
    uint64_t afterWait = 0;
    uint64_t afterCollect = 0;
};

class CPoll {
public:
    static constexpr int kSetLimit = 64;

    // Each replaces an earlier registration of the socket; false when a set is full.
    bool WatchRead(int socket, CPollHandle* handle) { return watch(socket, handle, POLL_READABLE); }
    bool WatchConnect(int socket, CPollHandle* handle) { return watch(socket, handle, POLL_WRITABLE); }
    bool WatchReadWrite(int socket, CPollHandle* handle) { return watch(socket, handle, POLL_READABLE | POLL_WRITABLE); }
    bool Del(int socket);
    bool Has(int socket) const;
    int Count() const { return int(m_entries.size()); }

    // Waits up to ms; the number of sockets with events, after their handlers ran.
    int Wait(int ms, PollTimes* times = nullptr);

private:
    struct Entry {
        int socket;
        CPollHandle* handle;
        unsigned mode;
    };
    bool watch(int socket, CPollHandle* handle, unsigned mode);
    int setCount(unsigned bit) const;

    std::vector<Entry> m_entries;
};

}  // namespace ZNet
