#pragma once
// The game server's side of the ZNet protocol for the tests, on 127.0.0.1 or ::1 and on a
// thread of its own: RUP over UDP or TCP (hello-ack, acknowledgements, ping replies, probe
// replies, resends of its own data), the seed block in both forms, and frames both ways with
// the server's cipher and either compression.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lzw12Encoder.h"
#include "LzwEncoder.h"
#include "network/ZNetCrypto.h"

namespace ZNet::testing {

struct PeerFrame {
    uint8_t type;
    std::string body;  // deciphered
};

class ZNetPeer {
public:
    struct Options {
        bool tcp = true;
        bool ipv6 = false;
        uint32_t seed = 0x12345678u;
        uint8_t compress = 0;
        // The cipher type the session keys with.
        uint8_t cipher = 1;
        // When set, sent as cipher type 255 with this block after the 7-byte head.
        std::string wrapped;
        uint32_t pingInterval = 10000;
        bool answerHello = true;
        // Raw bytes sent instead of the seed block (the test writes the stream itself).
        bool noSeed = false;
        // Sends its stream without waiting for acknowledgements, past the client's window.
        bool ignoreWindow = false;
    };

    explicit ZNetPeer(Options options);
    ~ZNetPeer();
    ZNetPeer(const ZNetPeer&) = delete;
    ZNetPeer& operator=(const ZNetPeer&) = delete;

    int port() const { return m_port; }
    const char* host() const { return m_options.ipv6 ? "::1" : "127.0.0.1"; }

    // The client's frames so far (the seed reply included).
    std::vector<PeerFrame> frames();
    size_t frameCount();
    uint64_t streamBytes();
    bool helloSeen() const { return m_helloSeen; }
    std::string offered();
    uint64_t pingsSeen() const { return m_pings; }
    uint64_t resendsSeen() const { return m_resendsSeen; }
    // Stream bytes put into packets so far, and those still waiting to go.
    uint64_t streamSent();
    uint64_t streamQueued();
    // The client ended the TCP connection.
    bool clientClosed() const { return m_clientClosed; }

    // A frame to the client: compressed by the seed's type when asked, then enciphered.
    void sendFrame(uint8_t type, const std::string& body, bool compress = true);
    // Stream bytes as they are (after the seed block).
    void sendStream(const std::string& bytes);
    // Bytes straight onto the connection, outside any packet.
    void sendTransport(const std::string& bytes);
    // Ends the TCP connection with a reset, or shuts its sending side down.
    void reset();
    void close();
    // Ignores everything the client sends from now on.
    void mute() { m_muted = true; }

private:
    struct Out {
        std::string bytes;
        uint64_t sentAt;
        bool acked;
    };

    void run();
    void step();
    void onBytes(const uint8_t* data, size_t size);
    void onPacket(const uint8_t* packet, size_t size);
    void deliver(uint8_t type, const uint8_t* payload, size_t length);
    void parseFrames();
    void sendControl(uint8_t type, uint32_t sn, uint32_t ack, const std::string& payload, uint32_t time = 0);
    void sendRing(uint8_t type, const std::string& payload);
    void transmit(const std::string& packet);
    void pump();
    void sendAck();
    std::string encodeFrame(uint8_t type, const std::string& body, bool compress);

    Options m_options;
    int m_listener = -1;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_helloSeen{false};
    std::atomic<uint64_t> m_pings{0};
    std::atomic<uint64_t> m_resendsSeen{0};
    std::atomic<bool> m_clientClosed{false};
    std::thread m_thread;
    std::mutex m_mutex;

    // Peer thread only, unless noted.
    std::string m_udpPeer;  // the client's address bytes
    std::string m_tcpIn;
    uint32_t m_key = 0;
    uint32_t m_token = 0;
    uint32_t m_inOrder = 0;  // the client's sequence
    std::map<uint32_t, std::pair<uint8_t, std::string>> m_held;
    bool m_ackDue = false;
    uint32_t m_nextSn = 0;  // ours
    std::map<uint32_t, Out> m_unacked;
    std::string m_outStream;  // under m_mutex
    std::string m_clientStream;
    std::vector<PeerFrame> m_frames;  // under m_mutex
    uint64_t m_streamBytes = 0;       // under m_mutex
    uint64_t m_streamSent = 0;        // under m_mutex
    std::string m_offered;            // under m_mutex
    CCrypto m_crypto{false};  // keyed under m_mutex
    bool m_keyed = false;      // under m_mutex
    uint32_t m_sendCounter = 1;
    uint32_t m_recvCounter = 1;
    Lzw12Encoder m_lzw12;
    engine::net::testing::LzwEncoder m_lzw;
    int m_resetRequest = 0;  // under m_mutex: 1 reset, 2 close
    std::string m_rawOut;    // under m_mutex
};

}  // namespace ZNet::testing
