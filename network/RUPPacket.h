#pragma once
// The RUP transport's packets: a 20-byte header, up to 252 payload bytes and a check word.
// Fields are read and written through these helpers, never by casting the buffer.
#include <cstddef>
#include <cstdint>

namespace ZNet {

enum RUPPacketType : uint8_t {
    RUP_HELLO = 1,
    RUP_HELLO_ACK,
    RUP_REHELLO,
    RUP_REHELLO_ACK,
    RUP_DATA,
    RUP_DATA_ACK,
    RUP_PING,
    RUP_PING_REPLY,
    RUP_PING_REPLY_ACK,
    RUP_PATH_PROBE,
    RUP_PATH_PROBE_REPLY,
    RUP_QUICK_ACK,
    RUP_RTT_REPORT,
};

inline constexpr size_t kRUPHeaderSize = 20;
inline constexpr size_t kRUPMaxPayload = 252;
inline constexpr size_t kRUPMinPacket = kRUPHeaderSize + 4;
inline constexpr size_t kRUPMaxPacket = kRUPMinPacket + kRUPMaxPayload;
inline constexpr uint8_t kRUPResent = 1;

struct RUPHeader {
    uint8_t type = 0;
    uint8_t flags = 0;
    uint16_t length = 0;
    uint32_t token = 0;
    uint32_t sn = 0;
    uint32_t ack = 0;
    uint32_t time = 0;
};

uint32_t ReadLE32(const uint8_t* p);
void WriteLE32(uint8_t* p, uint32_t value);

RUPHeader ReadRUPHeader(const uint8_t* packet);
// The XOR of the header words, the first payload word when the payload has one, and the key.
uint32_t RUPCheckWord(const uint8_t* packet, uint32_t key);

// Writes header, payload and check word into out (room for kRUPMaxPacket); the packet size,
// or 0 for a payload over 252 bytes.
size_t BuildRUPPacket(const RUPHeader& header, const uint8_t* payload, uint32_t key, uint8_t* out);
// Recomputes the check word after a field changed.
void SealRUPPacket(uint8_t* packet, uint32_t key);

enum class RUPParse { Ok, Short, BadType, BadLength, WrongToken, BadCheck };

// Checks the first packet of the bytes: size, type, length, the expected token (when non-zero)
// and the check word. On Ok, size receives the packet's size.
RUPParse ParseRUPPacket(const uint8_t* bytes, size_t available, uint32_t expectedToken, uint32_t key,
                        RUPHeader& header, size_t& size);

}  // namespace ZNet
