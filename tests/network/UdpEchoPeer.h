#pragma once
// A UDP echo server for the ping tests on 127.0.0.1 or ::1: each datagram comes back after the
// next delay of its list (the last one repeats); a negative delay drops the datagram.
#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::net::testing {

class UdpEchoPeer {
public:
    UdpEchoPeer(bool ipv6, std::vector<int> delaysMs);
    ~UdpEchoPeer();
    int port() const { return port_; }
    int received() const { return received_.load(); }

private:
    void serve();

    int sock_ = -1;
    int port_ = 0;
    std::vector<int> delays_;
    std::atomic<int> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace engine::net::testing
