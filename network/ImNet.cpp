/*
 * Frames, encrypts and dispatches the messages of one CNetClient connection. Outgoing packets are
 * built up in the client's outgoing command and encrypted as a whole when sent. ProcessServerCmd
 * polls the connection: RecvFrame decrypts a two-byte length and then the body, and Deliver hands
 * the command to the callback, during which UnpackInt reads its fields. Each direction has its own
 * cipher, whose position runs on from frame to frame, so bytes must pass through it once and in
 * stream order.
 */
#include "network/ImNet.h"

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "network/NetLog.h"
#include "network/ProtocolTables.h"

namespace engine::net {
namespace {
// The largest 16-bit length, 65535, less the two bytes of the length itself.
constexpr size_t kMaxBody = 65533;

// What follows an error line: the script's stack when the caller's place is known.
std::string placeOf(const std::function<std::string()>& callerPlace) {
    // The place is asked for only when an error line is written; an empty function adds nothing.
    return callerPlace ? ", py stack:\n: " + callerPlace() : std::string();
}

void logWithPlace(const std::string& text, const std::function<std::string()>& callerPlace) {
    logError("%s%s", text.c_str(), placeOf(callerPlace).c_str());
}

// The -1 also covers the terminating zero, which ends SetCryptKey's scan at the end of the string.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Each key byte after the first is mixed with the expanded byte before it, so a change in an early
// byte carries on into the later ones.
ImCipher::ImCipher(const uint8_t key[8]) {
    const tables::ImCipherTables& t = tables::imCipherTables();
    key_[0] = t.key[0][key[0]];
    for (int j = 1; j < 8; ++j) key_[j] = t.key[j][key[j] ^ key_[j - 1]];
}

// Works in place and keeps position_ between calls: ten bytes from position 0 leave it at 2, where
// the next call goes on.
void ImCipher::encrypt(uint8_t* bytes, size_t n) {
    const tables::ImCipherTables& t = tables::imCipherTables();
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = t.encrypt[position_][key_[position_] ^ bytes[i]];
        position_ = (position_ + 1) % 8;
    }
}

void ImCipher::decrypt(uint8_t* bytes, size_t n) {
    const tables::ImCipherTables& t = tables::imCipherTables();
    for (size_t i = 0; i < n; ++i) {
        // The reverse order of encrypt: first the table, then the XOR with the key byte.
        bytes[i] = t.decrypt[position_][bytes[i]] ^ key_[position_];
        position_ = (position_ + 1) % 8;
    }
}

// body_ gets its full size once, so RecvFrame can read any frame without resizing it.
CNet::CNet(PyObject* object, bool cacheOnServerCmd)
    : client_(std::make_unique<CNetClient>(object, cacheOnServerCmd)), body_(kMaxBody) {}

void CNet::SetCryptKey(const char* key, const std::function<std::string()>& callerPlace) {
    // A missing or short key turns encryption off; ciphers from an earlier key stay but are
    // bypassed.
    if (!key || std::strlen(key) <= 7) {
        logWithPlace(std::string("ERROR:IM SetCryptKey key is null or hex bits is not enough! found ") +
                         (key ? "'" + std::string(key) + "'" : std::string("None")) + ", expected 8 hex digits",
                     callerPlace);
        cryptOn_ = false;
        return;
    }
    // Eight "%02X" fields: a field stops at its first non-hex character, and everything after
    // a field that read nothing stays 0.
    uint8_t bytes[8] = {};
    const char* at = key;
    for (uint8_t& byte : bytes) {
        // For example, "1234567G" gives 0x12, 0x34, 0x56 and 0x07, and the other four bytes stay
        // 0.
        int digits = 0, value = 0;
        while (digits < 2 && hexDigit(*at) >= 0) {
            value = value * 16 + hexDigit(*at++);
            ++digits;
        }
        if (digits == 0) break;
        byte = static_cast<uint8_t>(value);
    }
    // One cipher for each direction, because sending and receiving advance at their own pace. A
    // new key starts both afresh.
    sendCipher_ = std::make_unique<ImCipher>(bytes);
    recvCipher_ = std::make_unique<ImCipher>(bytes);
    cryptOn_ = true;
}

CClientCommand& CNet::outgoing() {
    if (!client_->hasOutgoing()) client_->setOutgoing(std::make_unique<CClientCommand>());
    return client_->outgoing();
}

void CNet::PacketPrepare(uint16_t cmd) { outgoing().ResetLong(cmd); }

void CNet::PacketAddInt(uint64_t value, unsigned n, const std::function<std::string()>& callerPlace) {
    if (n != 1 && n != 2 && n != 4 && n != 8) {
        logWithPlace("ERROR:IM PacketAddI size " + std::to_string(n) + " added nothing, expected 1, 2, 4 or 8",
                     callerPlace);
        return;
    }
    uint8_t bytes[8];
    // Most significant byte first, and bits above n bytes are dropped: 0x12345 with n = 2 adds
    // 0x23, 0x45.
    for (unsigned i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
    outgoing().AddData(bytes, n);
}

size_t CNet::PacketSend() {
    std::vector<uint8_t> frame = outgoing().GetLongPacket();
    // Encrypts the local frame, not the values held in the outgoing command.
    if (cryptOn_ && !frame.empty()) sendCipher_->encrypt(frame.data(), frame.size());
    return client_->SendPacket(frame.data(), frame.size());
}

// True means that a complete frame is now the current command. If only the length has arrived,
// headerRead_ and bodyLength_ keep it for the next call, so the header is not decrypted twice,
// which would put the cipher out of step.
bool CNet::RecvFrame(const std::function<std::string()>& callerPlace) {
    CSocket* socket = client_->socket();
    if (!socket) return false;
    if (!headerRead_) {
        uint8_t header[2];
        if (!client_->ReadStream(2, header, true)) return false;
        if (cryptOn_) recvCipher_->decrypt(header, 2);
        // Bytes 0x00 0x0A give 10: two for the length, two for the command id and six of payload.
        const size_t total = static_cast<size_t>(header[0]) << 8 | header[1];
        // The length counts itself and the command id: less than 4 is no frame.
        if (total < 4) {
            netError("ERROR: IM frame from %s:%d refused: length %zu, expected 4 or more (the whole frame's length)%s",
                     socket->host().c_str(), socket->port(), total, placeOf(callerPlace).c_str());
            // Without a valid length the start of the next frame cannot be found, so the
            // connection is closed and the buffered bytes are dropped.
            socket->CloseWithError();
            socket->SetLastError("IM frame length below 4");
            socket->recvRing().Clear();
            return false;
        }
        bodyLength_ = total - 2;
        headerRead_ = true;
    }
    std::vector<uint8_t>& body = body_;
    if (!client_->ReadStream(bodyLength_, body.data())) return false;
    if (cryptOn_) recvCipher_->decrypt(body.data(), bodyLength_);
    // The payload starts after the command id. A total of 4 gives an empty one, and the explicit
    // length keeps zero bytes.
    auto command = std::make_unique<CServerCommand>(
        0, std::string(reinterpret_cast<const char*>(body.data()) + 2, bodyLength_ - 2));
    command->cmd16 = static_cast<uint16_t>(body[0] << 8 | body[1]);
    client_->setCurrent(std::move(command));
    headerRead_ = false;
    return true;
}

void CNet::Deliver() {
    client_->beginDelivery();
    client_->callOnServerCmd(client_->current()->cmd16);
    client_->endDelivery();
    // The command is dropped only after the callback has returned, since UnpackInt reads from it.
    client_->takeCurrent();
}

void CNet::ProcessServerCmd(const std::function<std::string()>& callerPlace) {
    client_->CompleteConnect();
    CSocket* socket = client_->socket();
    if (!socket) return;
    // Read once, before the callbacks: after OnError or OnConnectFail the function returns
    // whatever they did to the connection.
    const int state = socket->GetState();
    if (state == CSocket::kError) client_->OnError();
    if (state == CSocket::kConnectFailed) client_->OnConnectFail();
    if (state != CSocket::kConnected) return;
    // Bounds the work of one call; the pause is checked before each frame, so a callback that
    // pauses holds back the next one.
    for (int i = 0; i < kFramesPerCall && !client_->paused(); ++i) {
        if (!RecvFrame(callerPlace)) break;
        Deliver();
    }
}

uint32_t CNet::UnpackInt(unsigned n, bool isSigned) {
    CServerCommand* command = client_->current();
    if (!command) return 0;
    uint8_t bytes[8] = {};
    command->ReadBytes(bytes, n);
    uint64_t value = 0;
    for (unsigned i = 0; i < n; ++i) value = value << 8 | bytes[i];
    // Sign extension for the short sizes: a byte 0xFF becomes 0xFFFFFFFF when signed and 255 when
    // not.
    if (isSigned && n == 1) return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value)));
    if (isSigned && n == 2) return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)));
    return static_cast<uint32_t>(value);
}

}  // namespace engine::net
