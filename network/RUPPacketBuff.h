#pragma once
// The RUP windows: rings of packet slots. The send ring hands out slots in sequence order and
// frees them as the peer acknowledges; the receive ring places a packet at its sequence
// number modulo the window, so a slot in use marks a duplicate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/RUPPacket.h"

namespace ZNet {

struct RUPSlot {
    uint8_t packet[kRUPMaxPacket];
    uint32_t sendTime;
    uint8_t flags;  // bit 0: acknowledged selectively
    uint8_t type;   // non-zero while the slot is in use
};

class CRUPPacketBuff {
public:
    static constexpr int kMaxWindow = 65533;

    // 1 to 65533 slots; other sizes assert and leave the ring unusable.
    bool Init(int size);
    int Size() const { return static_cast<int>(m_slots.size()); }

protected:
    std::vector<RUPSlot> m_slots;
};

class CRUPPacketSendBuff : public CRUPPacketBuff {
public:
    // The next slot with its sequence number, or null when the ring is full.
    RUPSlot* Push(uint32_t& sn);
    // The slot still holding sn, or null.
    RUPSlot* Find(uint32_t sn);
    // Frees every slot up to the peer's delivered number; the count freed.
    int PopAck(uint32_t delivered);

    bool Empty() const { return m_nextSn == m_firstSn; }
    int Used() const { return static_cast<int>(m_nextSn - m_firstSn); }
    int FreeSlots() const { return Size() - Used(); }
    size_t FreeSpace() const { return static_cast<size_t>(FreeSlots()) * kRUPMaxPayload; }
    uint32_t NextSn() const { return m_nextSn; }

private:
    uint32_t m_firstSn = 0;  // the oldest unacknowledged packet
    uint32_t m_nextSn = 0;
};

enum class RUPPlace { Placed, Scratch, Duplicate, Refused };

class CRUPPacketRecvBuff : public CRUPPacketBuff {
public:
    // Parses the first packet of the bytes and stores it: control packets in the scratch
    // slot, the others at their sequence number. size receives the bytes consumed.
    RUPPlace Parse(const uint8_t* bytes, size_t available, uint32_t expectedToken, uint32_t key,
                   RUPSlot*& slot, size_t& size);
    RUPSlot* At(uint32_t sn) { return &m_slots[sn % m_slots.size()]; }
    void Release(uint32_t sn) { At(sn)->type = 0; }

private:
    RUPSlot m_scratch{};
};

}  // namespace ZNet
