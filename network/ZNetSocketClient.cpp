/*
 * Builds outgoing packets piece by piece and queues received ones until the caller takes them.
 * SendPacketBegin opens a packet, Pack appends to it and SendPacketEnd hands it to the client.
 * OnRecv queues a copy of the incoming bytes, RecvPacket makes the oldest the current packet, and
 * Unpack walks through it. In both directions the first byte is the command.
 */
#include "network/ZNetSocketClient.h"

#include "network/ZNetLog.h"

namespace ZNet {
namespace {
int g_maxPackSize = 512;
}

// 0 and 1 are accepted, yet leave no room even for the command byte; a refused size keeps the old
// limit.
bool SetClientMaxPackSize(long long size) {
    if (size < 0 || size > kMaxPackSizeLimit) return false;
    g_maxPackSize = int(size);
    return true;
}

int ClientMaxPackSize() { return g_maxPackSize; }

ZNetSocketClient::~ZNetSocketClient() = default;

int ZNetSocketClient::Connect(const char* host, int port, bool useTcp) {
    if (m_client) {
        SetLastError("Repeat connect");
        return -1;
    }
    // The client is never reset, so a second Connect is refused even after Disconnect. The proxy
    // is read only here, so SetProxy has to come first.
    m_client = std::make_unique<CCSConnectClient>(this);
    if (!m_proxyHost.empty()) m_client->SetProxy(m_proxyHost.c_str(), m_proxyPort);
    m_client->Connect(host, port, useTcp);
    m_state = 0;
    return 0;
}

void ZNetSocketClient::SetProxy(const char* host, int port) {
    m_proxyHost = host ? host : "";
    m_proxyPort = port;
}

void ZNetSocketClient::Disconnect() {
    if (!m_client) return;
    m_client->Disconnect();
    // -2 when the connection was up (state 1), -1 otherwise.
    m_state = m_state == 1 ? -2 : -1;
}

void ZNetSocketClient::Process() {
    if (m_client) m_client->Process(0);
}

void ZNetSocketClient::SendPacketBegin(uint32_t command) {
    if (m_packer && !m_packer->taken) FileLog(LOG_WARN, "znet.txt", "Old command remained");
    m_packer = std::make_unique<ZNetPacker>();
    // Only the low byte of the command is kept: 257 is sent as 1.
    m_packer->bytes.push_back(uint8_t(command));
    if (g_maxPackSize <= 1) {
        m_packer->overflow = true;
        SetLastError("Pack overflow, current size:%d, pack size:%d, max size:%d", 0, 1, g_maxPackSize);
    }
}

bool ZNetSocketClient::Pack(const uint8_t* data, size_t length) {
    const size_t size = m_packer->bytes.size();
    // Needs an open packet. With a limit of 512 and 500 bytes held, 11 more fit (511) but 12 are
    // refused.
    if (size + length >= size_t(g_maxPackSize)) {
        SetLastError("Pack overflow, current size:%d, pack size:%d, max size:%d", int(size), int(length), g_maxPackSize);
        // The mark stays until the next SendPacketBegin, so SendPacketEnd refuses the packet even
        // if later, smaller pieces fit.
        m_packer->overflow = true;
        return false;
    }
    if (length) m_packer->bytes.insert(m_packer->bytes.end(), data, data + length);
    return true;
}

bool ZNetSocketClient::PackZeros(size_t length) {
    const std::vector<uint8_t> zeros(length);
    return Pack(zeros.data(), length);
}

int ZNetSocketClient::SendData(const uint8_t* data, size_t length) {
    if (!m_client) {
        SetLastError("Try to send data but not connected");
        return -1;
    }
    return m_client->Send(data, int(length)) == 0 ? 0 : -1;
}

int ZNetSocketClient::SendPacketEnd() {
    if (!m_client) {
        SetLastError("Try to send packet but not connected");
        return -1;
    }
    if (!m_packer) {
        SetLastError("SendPacketBegin not called before SendPacketEnd");
        return -1;
    }
    if (m_packer->overflow) {
        SetLastError("Packet data broken");
        return -1;
    }
    if (m_client->Send(m_packer->bytes.data(), int(m_packer->bytes.size())) != 0) return -1;
    // Dropped only once the client took it; after a failed send the packet is still there to send
    // again.
    m_packer.reset();
    return 0;
}

void ZNetSocketClient::OnRecv(const uint8_t* data, size_t length) {
    auto packet = std::make_unique<ZNetUnpacker>();
    packet->bytes.assign(data, data + length);
    // RecvPacket subtracts the same size; Accepting depends on this sum matching the queue.
    m_receivedBytes += length;
    m_received.push_back(std::move(packet));
}

int ZNetSocketClient::RecvPacket() {
    // The previous packet goes even when none is waiting, which ends the life of pointers Unpack
    // gave into it.
    m_unpacker.reset();
    if (m_received.empty()) return -1;
    m_unpacker = std::move(m_received.front());
    m_received.pop_front();
    m_receivedBytes -= m_unpacker->bytes.size();
    return m_unpacker->command();
}

void ZNetSocketClient::SetPacketForUnpack(const uint8_t* data, size_t length) {
    m_unpacker = std::make_unique<ZNetUnpacker>();
    // Stands in for the command byte, since reading starts at position 1.
    m_unpacker->bytes.push_back(0);
    m_unpacker->bytes.insert(m_unpacker->bytes.end(), data, data + length);
}

size_t ZNetSocketClient::UnpackLeft() const {
    // An empty packet has size 0 but position 1; comparing first keeps the unsigned subtraction
    // from wrapping.
    return m_unpacker && m_unpacker->bytes.size() > m_unpacker->position ? m_unpacker->bytes.size() - m_unpacker->position
                                                                         : 0;
}

const uint8_t* ZNetSocketClient::Unpack(size_t n) {
    const size_t left = UnpackLeft();
    if (n > left) {
        SetLastError("Unpack overflow, left size:%d, unpack size:%d", int(left), int(n));
        // Moving to the end makes later non-empty reads fail too, instead of resuming at a
        // misaligned place.
        m_unpacker->position = m_unpacker->bytes.size();
        return nullptr;
    }
    static const uint8_t kNothing = 0;
    if (n == 0) return &kNothing;  // an empty packet has no byte to point into
    const uint8_t* at = m_unpacker->bytes.data() + m_unpacker->position;
    m_unpacker->position += n;
    return at;
}

}  // namespace ZNet
