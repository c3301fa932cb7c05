#pragma once
// What a script's CZNetSocket drives: the packet being built, the received packets and the
// one connection to the server. Failures leave their text in the library's last-error text.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "network/ZNetClient.h"

namespace ZNet {

// Process-wide; a packet, command byte included, stays strictly below it.
inline constexpr int kMaxPackSizeLimit = 1048576;
bool SetClientMaxPackSize(long long size);
int ClientMaxPackSize();

// Received packets waiting for the script: once this many (or this many bytes) wait, the
// connection reads no further until the script takes some, so TCP holds the server back.
inline constexpr size_t kMaxWaitingPackets = 1024;
inline constexpr size_t kMaxWaitingBytes = 1048576;

struct ZNetPacker {
    std::vector<uint8_t> bytes;
    bool overflow = false;
    bool taken = false;
};

struct ZNetUnpacker {
    std::vector<uint8_t> bytes;
    size_t position = 1;
    uint8_t command() const { return bytes.empty() ? 0 : bytes[0]; }
};

class ZNetSocketClient : public ConnectionSink {
public:
    ~ZNetSocketClient() override;

    // -1 with "Repeat connect" once a client exists.
    int Connect(const char* host, int port, bool useTcp);
    void SetProxy(const char* host, int port);
    void Disconnect();
    int IsConnected() const { return m_received.empty() ? m_state : 1; }
    int State() const { return m_state; }
    void Process();
    bool HasClient() const { return m_client != nullptr; }
    CCSConnectClient* Client() { return m_client.get(); }

    void SendPacketBegin(uint32_t command);
    // False (and the packet overflowed) when the bytes would reach the maximum pack size.
    bool Pack(const uint8_t* data, size_t length);
    bool PackZeros(size_t length);
    ZNetPacker* Packer() { return m_packer.get(); }
    // 0, or -1 with the failure's text.
    int SendPacketEnd();
    int SendData(const uint8_t* data, size_t length);

    // The command of the oldest received packet, which becomes the one to unpack; -1 for none.
    int RecvPacket();
    ZNetUnpacker* Unpacker() { return m_unpacker.get(); }
    void SetPacketForUnpack(const uint8_t* data, size_t length);
    // n bytes from the read position, or null after formatting "Unpack overflow".
    const uint8_t* Unpack(size_t n);
    size_t UnpackLeft() const;

    void OnConnected() override { m_state = 1; }
    void OnRecv(const uint8_t* data, size_t length) override;
    void OnDisconnected() override { m_state = m_state == 1 ? -2 : -1; }
    bool Accepting() const override {
        return m_received.size() < kMaxWaitingPackets && m_receivedBytes < kMaxWaitingBytes;
    }

private:
    int m_state = 0;
    std::unique_ptr<ZNetPacker> m_packer;
    std::unique_ptr<ZNetUnpacker> m_unpacker;
    std::deque<std::unique_ptr<ZNetUnpacker>> m_received;
    size_t m_receivedBytes = 0;
    std::unique_ptr<CCSConnectClient> m_client;
    std::string m_proxyHost;
    int m_proxyPort = 0;
};

}  // namespace ZNet
