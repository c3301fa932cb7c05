#include "UdpEchoPeer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace engine::net::testing {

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
    getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port : reinterpret_cast<sockaddr_in&>(address).sin_port);
    thread_ = std::thread([this] { serve(); });
}

UdpEchoPeer::~UdpEchoPeer() {
    stop_.store(true);
    thread_.join();
    ::close(sock_);
}

void UdpEchoPeer::serve() {
    while (!stop_.load()) {
        pollfd entry{sock_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) continue;
        char buffer[1024];
        sockaddr_storage from{};
        socklen_t length = sizeof(from);
        const ssize_t n = ::recvfrom(sock_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) continue;
        const size_t index = static_cast<size_t>(received_.fetch_add(1));
        const int delay = delays_.empty() ? 0 : delays_[std::min(index, delays_.size() - 1)];
        if (delay < 0) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::sendto(sock_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

}  // namespace engine::net::testing
