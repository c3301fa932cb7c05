#include "network/ZNetPoll.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "network/NetClock.h"
#include "network/ZNetLog.h"
#include "network/ZNetSocket.h"

namespace ZNet {

int CPoll::setCount(unsigned bit) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(), [bit](const Entry& e) { return e.mode & bit; }));
}

bool CPoll::watch(int socket, CPollHandle* handle, unsigned mode) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [socket](const Entry& e) { return e.socket == socket; });
    const unsigned before = found == m_entries.end() ? 0 : found->mode;
    // Every registration is in the error set; the read and write sets are counted apart.
    if (found == m_entries.end() && int(m_entries.size()) >= kSetLimit) return false;
    for (unsigned bit : {unsigned(POLL_READABLE), unsigned(POLL_WRITABLE)})
        if ((mode & bit) && !(before & bit) && setCount(bit) >= kSetLimit) return false;
    if (found == m_entries.end())
        m_entries.push_back({socket, handle, mode});
    else
        *found = {socket, handle, mode};
    return true;
}

bool CPoll::Has(int socket) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [socket](const Entry& e) { return e.socket == socket; });
}

bool CPoll::Del(int socket) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [socket](const Entry& e) { return e.socket == socket; });
    if (found == m_entries.end()) {
        Log(LOG_ERROR, "CPoll::Del failed, %d not exist", socket);
        return false;
    }
    m_entries.erase(found);
    return true;
}

int CPoll::Wait(int ms, PollTimes* times) {
    if (m_entries.empty()) {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    std::vector<pollfd> fds;
    fds.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        fds.push_back({e.socket, short(((e.mode & POLL_READABLE) ? POLLIN : 0) | ((e.mode & POLL_WRITABLE) ? POLLOUT : 0)), 0});
    const int result = ::poll(fds.data(), fds.size(), std::max(ms, 0));
    if (times) times->afterWait = engine::net::netNowMs();
    if (result == 0) return 0;
    if (result < 0) {
        const int code = SocketCodeOf(errno);
        if (code != WSAEWOULDBLOCK && code != 10004)
            Log(LOG_ERROR, "CPoll::Wait select failed with error code:%s", SocketErrorText(code).c_str());
        return 0;
    }
    struct Fired {
        int socket;
        CPollHandle* handle;
        unsigned events;
    };
    std::vector<Fired> fired;
    for (size_t i = 0; i < fds.size(); ++i) {
        const short got = fds[i].revents;
        const unsigned mode = m_entries[i].mode;
        unsigned events = 0;
        if ((mode & POLL_READABLE) && (got & (POLLIN | POLLHUP))) events |= POLL_READABLE;
        if ((mode & POLL_WRITABLE) && (got & POLLOUT)) events |= POLL_WRITABLE;
        if (got & (POLLERR | POLLNVAL)) events |= POLL_ERROR;
        // A refused connect hangs up without being writable: the connect watcher hears it as an error.
        if (!(mode & POLL_READABLE) && (got & POLLHUP)) events |= POLL_ERROR;
        if (events) fired.push_back({m_entries[i].socket, m_entries[i].handle, events});
    }
    if (times) times->afterCollect = engine::net::netNowMs();
    for (const Fired& f : fired)
        if (Has(f.socket)) f.handle->OnEvent(f.socket, f.events);
    return int(fired.size());
}

}  // namespace ZNet
