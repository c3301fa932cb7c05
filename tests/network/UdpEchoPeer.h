#pragma once
// A UDP echo server for the ping tests on 127.0.0.1 or ::1: each datagram comes back after the
// next delay of its list (the last one repeats); -1 drops the datagram and kHold keeps its echo
// until releaseHeld().
#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::net::testing {

class UdpEchoPeer {
public:
    static constexpr int kHold = -2;

    UdpEchoPeer(bool ipv6, std::vector<int> delaysMs);
    ~UdpEchoPeer();
    int port() const { return port_; }
    int received() const { return received_.load(); }
    // Sends the held echoes, each once the one before waits in the receiving socket; false when
    // one did not arrive there within 10 s. Only for a receiver that reads nothing meanwhile.
    bool releaseHeld();

private:
    struct Echo {
        std::string bytes;
        sockaddr_storage to;
        socklen_t length;
    };

    void serve();

    int sock_ = -1;
    int port_ = 0;
    std::vector<int> delays_;
    std::mutex heldLock_;
    std::vector<Echo> held_;
    std::atomic<int> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace engine::net::testing
