/*
 * Echoes UDP datagrams from a background thread, at once, after a delay, or when the test asks for
 * it. The constructor binds a loopback socket, notes the port that the kernel picked and starts
 * serve(), which runs until the destructor raises stop_. The count of received datagrams picks
 * each one's delay. Held echoes pass from serve() to releaseHeld() through held_ under heldLock_,
 * and releaseHeld() sends them on the caller's thread. It sees them arrive by reading the kernel's
 * socket tables under /proc/net, so this needs Linux.
 */
#include "UdpEchoPeer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace engine::net::testing {
namespace {

// Bytes waiting in the receive queue of this process's UDP socket on the local port (the
// kernel's table: "sl local_address rem_address st tx_queue:rx_queue ..."), -1 when none.
long queuedAt(bool ipv6, int port) {
    std::ifstream table(ipv6 ? "/proc/net/udp6" : "/proc/net/udp");
    std::string line;
    // The first line holds the column titles.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        // Address and port are hexadecimal, as in 0100007F:1F90, where the port is 8080. The
        // queues are two hex numbers as well, and the one behind the colon is the receive queue.
        const size_t colon = local.rfind(':');
        if (colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
        return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return -1;
}

int portOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                                : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace

UdpEchoPeer::UdpEchoPeer(bool ipv6, std::vector<int> delaysMs) : delays_(std::move(delaysMs)) {
    sock_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        length = sizeof(in6);
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(in4);
    }
    ::bind(sock_, reinterpret_cast<sockaddr*>(&address), length);
    // The port was 0 at bind, so the address is read back to learn the real one.
    getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port : reinterpret_cast<sockaddr_in&>(address).sin_port);
    // The thread starts last, because serve() uses the socket from its first step.
    thread_ = std::thread([this] { serve(); });
}

UdpEchoPeer::~UdpEchoPeer() {
    // The order matters: serve() must see the stop and be joined before the descriptor is closed
    // under it.
    stop_.store(true);
    thread_.join();
    ::close(sock_);
}

void UdpEchoPeer::serve() {
    while (!stop_.load()) {
        pollfd entry{sock_, POLLIN, 0};
        // The 20 ms limit lets the loop look at stop_ again even when no datagram comes.
        if (::poll(&entry, 1, 20) <= 0) continue;
        char buffer[1024];
        sockaddr_storage from{};
        socklen_t length = sizeof(from);
        const ssize_t n = ::recvfrom(sock_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) continue;
        const size_t index = static_cast<size_t>(received_.load());
        // With delays 10 and -1 the first datagram is echoed after 10 ms and all later ones are
        // dropped. An empty list means no delay.
        const int delay = delays_.empty() ? 0 : delays_[std::min(index, delays_.size() - 1)];
        if (delay == kHold) {
            std::lock_guard lock(heldLock_);
            held_.push_back({std::string(buffer, static_cast<size_t>(n)), from, length});
        }
        // Counted once held, so that a test which saw the count finds the echo to release.
        received_.store(static_cast<int>(index) + 1);
        // Dropped and held datagrams are both negative here. They are counted but not echoed now.
        if (delay < 0) continue;
        // The sleep holds up the one serving thread, so datagrams that come meanwhile wait in the
        // socket and their delays add up.
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::sendto(sock_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

bool UdpEchoPeer::releaseHeld() {
    std::vector<Echo> echoes;
    {
        std::lock_guard lock(heldLock_);
        // Taking the whole list at once keeps the lock short, so serve() can hold further echoes
        // during the waits below.
        echoes.swap(held_);
    }
    for (const Echo& echo : echoes) {
        const bool ipv6 = echo.to.ss_family == AF_INET6;
        const long before = queuedAt(ipv6, portOf(echo.to));
        ::sendto(sock_, echo.bytes.data(), echo.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&echo.to), echo.length);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The echo has arrived when the queue is longer than before the send. If the receiver's
        // socket is gone, both readings are -1 and the wait ends with false after 10 seconds.
        while (queuedAt(ipv6, portOf(echo.to)) <= before) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace engine::net::testing
