/*
 * Keeps packets in fixed rings indexed by sequence number modulo the ring size. On the send side
 * Push numbers a slot, the caller fills it, and PopAck frees from the oldest end. On the receive
 * side Parse checks and stores a packet, and a ring slot stays taken until its type is cleared.
 */
#include "network/RUPPacketBuff.h"

#include <cstring>

#include "network/ZNetLog.h"

namespace ZNet {

bool CRUPPacketBuff::Init(int size) {
    if (size < 1 || size > kMaxWindow) {
        Assert("CRUPPacketBuff Init fail size=%d", size);
        return false;
    }
    m_slots.assign(static_cast<size_t>(size), RUPSlot{});
    return true;
}

RUPSlot* CRUPPacketSendBuff::Push(uint32_t& sn) {
    if (m_slots.empty() || FreeSlots() <= 0) return nullptr;
    sn = m_nextSn++;
    RUPSlot* slot = &m_slots[sn % m_slots.size()];
    *slot = RUPSlot{};
    return slot;
}

RUPSlot* CRUPPacketSendBuff::Find(uint32_t sn) {
    // The unsigned distance covers both ends: with 5 to 7 in the ring, 8 gives 3 and 4 wraps to a
    // huge value, so both are rejected.
    if (sn - m_firstSn >= static_cast<uint32_t>(Used())) return nullptr;
    RUPSlot* slot = &m_slots[sn % m_slots.size()];
    return slot->type ? slot : nullptr;
}

int CRUPPacketSendBuff::PopAck(uint32_t delivered) {
    if (delivered - m_firstSn >= static_cast<uint32_t>(Used())) return 0;
    const RUPSlot& last = m_slots[delivered % m_slots.size()];
    if (ReadLE32(last.packet + 8) != delivered) {
        FileLog(LOG_WARN, "znet.txt", "popackpacket err %d %d", static_cast<int>(delivered),
                static_cast<int>(ReadLE32(last.packet + 8)));
        return 0;
    }
    int freed = 0;
    // The delivered number is included: with 5 to 8 in use, 7 frees three slots and leaves 8 as
    // the oldest.
    for (; m_firstSn != delivered + 1; ++m_firstSn, ++freed) m_slots[m_firstSn % m_slots.size()].type = 0;
    return freed;
}

RUPPlace CRUPPacketRecvBuff::Parse(const uint8_t* bytes, size_t available, uint32_t expectedToken,
                                   uint32_t key, RUPSlot*& slot, size_t& size) {
    RUPHeader header;
    if (m_slots.empty() || ParseRUPPacket(bytes, available, expectedToken, key, header, size) != RUPParse::Ok)
        return RUPPlace::Refused;
    const bool control = header.type == RUP_REHELLO || header.type == RUP_REHELLO_ACK ||
                         header.type == RUP_DATA_ACK || header.type >= RUP_PATH_PROBE;
    slot = control ? &m_scratch : At(header.sn);
    // size is already set at this point, so the caller can step over a duplicate's bytes.
    if (!control && slot->type) return RUPPlace::Duplicate;
    std::memcpy(slot->packet, bytes, size);
    slot->flags = 0;
    slot->type = header.type;
    return control ? RUPPlace::Scratch : RUPPlace::Placed;
}

}  // namespace ZNet
