/*
 * Converts between packet bytes and header fields, and seals and checks packets. Building writes
 * the header and payload first and the check word last, since that word is computed from the
 * finished bytes; parsing recomputes it with the same key and compares.
 */
#include "network/RUPPacket.h"

#include <cstring>

#include "platform/ByteCopy.h"

namespace ZNet {

uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

RUPHeader ReadRUPHeader(const uint8_t* p) {
    RUPHeader h;
    h.type = p[0];
    h.flags = p[1];
    h.length = uint16_t(p[2] | p[3] << 8);
    h.token = ReadLE32(p + 4);
    h.sn = ReadLE32(p + 8);
    h.ack = ReadLE32(p + 12);
    h.time = ReadLE32(p + 16);
    return h;
}

uint32_t RUPCheckWord(const uint8_t* p, uint32_t key) {
    uint32_t check = key;
    for (size_t at = 0; at < kRUPHeaderSize; at += 4) check ^= ReadLE32(p + at);
    // With fewer than 4 payload bytes this word would overlap the check word, which lies right
    // behind the payload, so short payloads are left out.
    if ((p[2] | p[3] << 8) > 3) check ^= ReadLE32(p + kRUPHeaderSize);
    return check;
}

void SealRUPPacket(uint8_t* packet, uint32_t key) {
    const size_t length = size_t(packet[2] | packet[3] << 8);
    WriteLE32(packet + kRUPHeaderSize + length, RUPCheckWord(packet, key));
}

size_t BuildRUPPacket(const RUPHeader& h, const uint8_t* payload, uint32_t key, uint8_t* out) {
    if (h.length > kRUPMaxPayload) return 0;
    out[0] = h.type;
    out[1] = h.flags;
    out[2] = uint8_t(h.length);
    out[3] = uint8_t(h.length >> 8);
    WriteLE32(out + 4, h.token);
    WriteLE32(out + 8, h.sn);
    WriteLE32(out + 12, h.ack);
    WriteLE32(out + 16, h.time);
    engine::copyBytes(out + kRUPHeaderSize, payload, h.length);
    SealRUPPacket(out, key);
    return kRUPMinPacket + h.length;
}

RUPParse ParseRUPPacket(const uint8_t* bytes, size_t available, uint32_t expectedToken, uint32_t key,
                        RUPHeader& header, size_t& size) {
    // No header field is read before 24 bytes are there. A bad type or length is reported even
    // when the rest of the packet has not arrived; a length of 10 makes the size 34, and fewer
    // bytes give Short.
    if (available < kRUPMinPacket) return RUPParse::Short;
    header = ReadRUPHeader(bytes);
    if (header.type < RUP_HELLO || header.type > RUP_RTT_REPORT) return RUPParse::BadType;
    if (header.length > kRUPMaxPayload) return RUPParse::BadLength;
    size = kRUPMinPacket + header.length;
    if (available < size) return RUPParse::Short;
    if (expectedToken != 0 && header.token != expectedToken) return RUPParse::WrongToken;
    // The hello is sealed before the key exists.
    const uint32_t checkKey = header.type == RUP_HELLO ? 0 : key;
    if (ReadLE32(bytes + kRUPHeaderSize + header.length) != RUPCheckWord(bytes, checkKey)) return RUPParse::BadCheck;
    return RUPParse::Ok;
}

}  // namespace ZNet
