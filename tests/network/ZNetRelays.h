#pragma once
// Middle boxes for the ZNet tests, each on a thread of its own on 127.0.0.1: a UDP relay that
// drops, duplicates and reorders datagrams, and a "ZN@T" proxy that answers its 8 bytes,
// answers 7 or stays silent, then carries the stream to the server it was asked for.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace ZNet::testing {

class UdpRelay {
public:
    struct Faults {
        int dropPercent = 10;
        int duplicatePercent = 5;
        int reorderPercent = 5;
        // The first datagrams each way pass untouched (the hello is never resent).
        int cleanStart = 3;
        // The first datagram to the client (the hello-ack) goes out once more right after the
        // client's second: a late copy, as when the server resent it before hearing back.
        bool repeatFirstToClient = false;
    };
    UdpRelay(int serverPort, Faults faults);
    ~UdpRelay();
    int port() const { return m_port; }
    uint64_t dropped() const { return m_dropped; }

private:
    void run();

    Faults m_faults;
    int m_front = -1;  // the client's side
    int m_back = -1;   // connected to the server
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_dropped{0};
    std::thread m_thread;
};

class ZnProxy {
public:
    enum class Mode { Answer, Short, Silent };
    static constexpr const char* kAnswer = "PROXY-OK";

    explicit ZnProxy(Mode mode);
    ~ZnProxy();
    int port() const { return m_port; }
    // The server the client's request named, once it came ("" before).
    std::string requested();

private:
    void run();

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requestedPort{0};
    std::atomic<uint32_t> m_requestedAddress{0};
    std::thread m_thread;
};

}  // namespace ZNet::testing
