/*
 * Turns a session's outgoing data into sealed packets and sorts incoming ones by sequence number.
 * Hello, data and ping packets take a numbered slot in the send ring and can be refreshed and sent
 * again; the others are built into one buffer per kind. RecvPacket works on a slot that already
 * holds a parsed packet, advances the in-order number and records what the peer has acknowledged,
 * and later acknowledgements are built from that state. The hello needs a key, and the other
 * packets need a token.
 */
#include "network/RUPMgr.h"

#include <cstring>

#include "network/ZNetLog.h"
#include "platform/ByteCopy.h"

namespace ZNet {
namespace {

// Signed distance of sequence numbers, so they may wrap.
int32_t after(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

size_t pingLength(uint8_t type) { return type == RUP_PING ? 12 : type == RUP_PING_REPLY ? 24 : 36; }

}  // namespace

bool CRUPMgr::Init(int window) { return m_send.Init(window) && m_recv.Init(window); }

// The packet leaves here ready to send, with the current in-order number as its acknowledgement. A
// hello carries the key in its token field and is sealed with key 0, because the receiver has to
// check it before it knows the key.
RUPSlot* CRUPMgr::push(uint8_t type, const uint8_t* payload, size_t length, uint32_t timeField) {
    uint32_t sn = 0;
    RUPSlot* slot = m_send.Push(sn);
    if (!slot) return nullptr;
    const RUPHeader header{type, 0, uint16_t(length), type == RUP_HELLO ? m_key : m_token, sn, m_inOrder, timeField};
    BuildRUPPacket(header, payload, type == RUP_HELLO ? 0 : m_key, slot->packet);
    slot->type = type;
    return slot;
}

RUPSlot* CRUPMgr::AddHelloPacket(uint32_t helloValue, uint32_t window, bool client, const uint8_t* payload,
                                 size_t length, uint32_t now) {
    // The hello has to come first: a new ring gives it number 0, the only one RecvPacket accepts
    // for a hello, and the packets after it start at 1.
    if (!m_send.Empty() || m_key == 0) {
        Assert("RupPacketMgr AddHelloPacket fail %d %d", m_send.Empty() ? 1 : 0, static_cast<int>(m_key));
        return nullptr;
    }
    // The hello's own fields take 6 bytes, so 246 more fill the 252-byte payload exactly.
    if (length >= 247) return nullptr;
    uint8_t body[kRUPMaxPayload];
    WriteLE32(body, helloValue);
    body[4] = client ? 1 : 0;
    body[5] = uint8_t(length);
    engine::copyBytes(body + 6, payload, length);
    return push(RUP_HELLO, body, length + 6, window);
}

RUPSlot* CRUPMgr::AddDataPacket(const uint8_t* data, size_t length, uint32_t now) {
    if (length > kRUPMaxPayload || m_token == 0) {
        Assert("RupPacketMgr AddDataPacket fail %d %d %d", static_cast<int>(length), int(kRUPMaxPayload),
               static_cast<int>(m_token));
        return nullptr;
    }
    return push(RUP_DATA, data, length, now);
}

RUPSlot* CRUPMgr::AddPingPacket(uint8_t type, const uint8_t* payload, uint32_t now) {
    if (m_token == 0) return nullptr;
    return push(type, payload, pingLength(type), now);
}

// The returned pointer leads into the manager's own buffer, so its contents last only until the
// next packet of the same kind is built.
const RUPSingle* CRUPMgr::single(RUPSingle& into, const RUPHeader& header, const uint8_t* payload) {
    if (m_token == 0) return nullptr;
    into.size = BuildRUPPacket(header, payload, m_key, into.bytes);
    into.inUse = true;
    return &into;
}

const RUPSingle* CRUPMgr::AddDataAckPacket(uint32_t now) {
    if (m_token == 0) {
        Log(LOG_ERROR, "CRUPMgr::AddDataAckPacket no token %d", static_cast<int>(m_token));
        return nullptr;
    }
    const uint32_t window = static_cast<uint32_t>(Window());
    if (m_highestReceived - m_delivered > window) {
        Log(LOG_ERROR, "CRUPMgr::AddDataAckPacket sn error %d %d %d", static_cast<int>(m_highestReceived),
            static_cast<int>(m_delivered), static_cast<int>(window));
        return nullptr;
    }
    uint16_t bitmap = 0;
    // Bit i stands for the packet i + 1 past the in-order number: with 10 in order and 12 and 13
    // held, bits 1 and 2 give 6. The slot's own number is compared because the ring reuses slots
    // modulo the window, so an occupied slot may hold another packet.
    for (uint32_t i = 0; i < 8 && after(m_inOrder + 1 + i, m_highestReceived) <= 0; ++i) {
        const RUPSlot* slot = m_recv.At(m_inOrder + 1 + i);
        if (slot->type && ReadLE32(slot->packet + 8) == m_inOrder + 1 + i) bitmap |= uint16_t(1u << i);
    }
    uint8_t body[10];
    WriteLE32(body, m_delivered);
    WriteLE32(body + 4, m_inOrder);
    body[8] = uint8_t(bitmap);
    body[9] = uint8_t(bitmap >> 8);
    ++m_acksSent;
    return single(m_dataAck, {RUP_DATA_ACK, 0, 10, m_token, m_acksSent, 0, now}, body);
}

const RUPSingle* CRUPMgr::AddQuickAckPacket(uint32_t now) {
    const uint8_t zero[2] = {};
    return single(m_quickAck, {RUP_QUICK_ACK, 0, 2, m_token, 0, m_inOrder, now}, zero);
}

const RUPSingle* CRUPMgr::AddPathProbePacket(uint32_t now, uint32_t pathIndex) {
    return single(m_probe, {RUP_PATH_PROBE, 0, 0, m_token, now, pathIndex, now}, nullptr);
}

const RUPSingle* CRUPMgr::AddPathProbeReply(const RUPSlot& probe) {
    const RUPHeader asked = ReadRUPHeader(probe.packet);
    return single(m_probeReply, {RUP_PATH_PROBE_REPLY, 0, 0, m_token, asked.sn, asked.ack, asked.time}, nullptr);
}

const RUPSingle* CRUPMgr::reHello(RUPSingle& into, uint8_t type, uint32_t sn, uint32_t now) {
    uint8_t body[kReHelloBodySize];
    WriteLE32(body, m_key);
    WriteLE32(body + 4, m_token);
    WriteLE32(body + 8, m_inOrder);
    return single(into, {type, 0, uint16_t(kReHelloBodySize), m_token, sn, m_inOrder, now}, body);
}

const RUPSingle* CRUPMgr::AddReHelloPacket(uint32_t now) {
    if (m_token == 0) return nullptr;
    // Numbers start at 1 because store compares them with a newest number that starts at 0; the
    // token test above keeps a refused call from using one up.
    return reHello(m_reHello, RUP_REHELLO, ++m_reHellosSent, now);
}

const RUPSingle* CRUPMgr::AddReHelloAckPacket(uint32_t now, uint32_t answeredSn) {
    return reHello(m_reHelloAck, RUP_REHELLO_ACK, answeredSn, now);
}

const RUPSingle* CRUPMgr::AddRttReportPacket(uint32_t now, uint32_t rtt) {
    const uint8_t zero[2] = {};
    return single(m_rttReport, {RUP_RTT_REPORT, 0, 2, m_token, 0, rtt, now}, zero);
}

void CRUPMgr::FreeSingle(uint8_t type) {
    for (RUPSingle* packet : Pending())
        if (packet->inUse && packet->bytes[0] == type) packet->inUse = false;
}

RUPRecv CRUPMgr::store(Stored& into, const RUPSlot& slot) {
    const RUPHeader header = ReadRUPHeader(slot.packet);
    if (header.length < kReHelloBodySize) return RUPRecv::Refused;
    // Only a number newer than the last stored one replaces the copy, even when that copy was
    // already taken, so a delayed older re-hello cannot come back.
    if (after(header.sn, into.newestSn) <= 0) return RUPRecv::Duplicate;
    into.newestSn = header.sn;
    into.packet.size = kRUPMinPacket + header.length;
    std::memcpy(into.packet.bytes, slot.packet, into.packet.size);
    into.packet.inUse = true;
    return RUPRecv::Accepted;
}

bool CRUPMgr::take(Stored& from, ReHelloBody& body, uint32_t& sn) {
    if (!from.packet.inUse) return false;
    from.packet.inUse = false;
    const uint8_t* p = from.packet.bytes + kRUPHeaderSize;
    body = {ReadLE32(p), ReadLE32(p + 4), ReadLE32(p + 8)};
    sn = from.newestSn;
    return true;
}

// The check word covers the header, so the packet must be sealed again after any header change.
// The acknowledgement only moves forward, and key 0 for a hello has to agree with push and
// ParseRUPPacket.
void CRUPMgr::Refresh(RUPSlot& slot) {
    if (after(m_inOrder, ReadLE32(slot.packet + 12)) > 0) WriteLE32(slot.packet + 12, m_inOrder);
    SealRUPPacket(slot.packet, slot.type == RUP_HELLO ? 0 : m_key);
}

bool CRUPMgr::TakePeerDeliveredRaised() {
    const bool raised = m_peerDeliveredRaised;
    m_peerDeliveredRaised = false;
    return raised;
}

void CRUPMgr::raisePeerInOrder(uint32_t sn) {
    // The signed distance keeps this right across the wrap: 2 is 3 ahead of 0xFFFFFFFF and so
    // counts as newer.
    if (after(sn, m_peerInOrder) > 0) m_peerInOrder = sn;
}

void CRUPMgr::advanceInOrder() {
    for (int step = 0; step < 8; ++step) {
        const uint32_t next = m_inOrder + 1;
        const RUPSlot* slot = m_recv.At(next);
        // A gap ends the walk. Slots passed over stay occupied, and the ring places no later
        // packet in them until they are released.
        if (!slot->type) return;
        if (ReadLE32(slot->packet + 8) != next) {
            Log(LOG_ERROR, "check recvsn fail %d %d %d", static_cast<int>(next),
                static_cast<int>(ReadLE32(slot->packet + 8)), static_cast<int>(m_inOrder));
            return;
        }
        m_inOrder = next;
    }
}

void CRUPMgr::CatchUpInOrder() {
    // Starting one below forces the first pass, and the loop ends after a pass that moves nothing.
    // With 20 packets held in a row the passes move 8, 8, 4 and 0.
    for (uint32_t before = m_inOrder - 1; before != m_inOrder;) {
        before = m_inOrder;
        advanceInOrder();
    }
}

RUPRecv CRUPMgr::RecvPacket(RUPSlot& slot, uint32_t now) {
    const RUPHeader header = ReadRUPHeader(slot.packet);
    switch (header.type) {
    case RUP_HELLO:
    case RUP_HELLO_ACK:
        if (header.sn != 0) {
            Log(LOG_ERROR, "CRUPMgr::RecvPacket hello error1 %d %d", header.type, static_cast<int>(header.sn));
            slot.type = 0;
            return RUPRecv::Refused;
        }
        if (header.type == RUP_HELLO_ACK && m_token != 0) {
            // A resent copy of the one already taken: left in its slot it would block every
            // packet whose number wraps onto the slot, for good.
            slot.type = 0;
            return RUPRecv::Duplicate;
        }
        return RUPRecv::Accepted;
    case RUP_DATA:
    case RUP_PING:
    case RUP_PING_REPLY:
    case RUP_PING_REPLY_ACK: {
        if (after(header.sn, m_inOrder) <= 0) {
            slot.type = 0;  // already delivered: the ring keeps nothing of it
            return RUPRecv::Duplicate;
        }
        // The duplicate test above guarantees a positive distance here. With a window of 64 and
        // 100 in order, 101 to 164 pass and 165 is refused.
        if (header.sn - m_inOrder > static_cast<uint32_t>(Window())) {
            FileLog(LOG_WARN, "znet.txt", "CRUPMgr::RecvPacket win error %d %d %d %d", header.type,
                    static_cast<int>(header.sn), static_cast<int>(m_inOrder), Window());
            slot.type = 0;
            return RUPRecv::Refused;
        }
        slot.sendTime = now;
        raisePeerInOrder(header.ack);
        if (header.type != RUP_DATA) {
            // The arrival time goes into the ping's own slot of the exchange.
            const size_t word = header.type == RUP_PING ? 2 : header.type == RUP_PING_REPLY ? 5 : 8;
            // These are the last words of the 12, 24 and 36 byte payloads. The check word covers
            // just the first payload word, so it still matches after this change.
            WriteLE32(slot.packet + kRUPHeaderSize + 4 * word, now);
        }
        if (after(header.sn, m_highestReceived) > 0) m_highestReceived = header.sn;
        advanceInOrder();
        return RUPRecv::Accepted;
    }
    case RUP_DATA_ACK: {
        const uint8_t* body = slot.packet + kRUPHeaderSize;
        const uint32_t delivered = ReadLE32(body);
        const uint32_t inOrder = ReadLE32(body + 4);
        const uint16_t bitmap = uint16_t(body[8] | body[9] << 8);
        raisePeerInOrder(inOrder);
        // Find gives null for numbers already freed or not yet sent, so stale bits are ignored.
        // The flag only marks a packet; its slot is freed by PopAck through the delivered number.
        for (uint32_t i = 0; i < 8; ++i)
            if (bitmap & (1u << i))
                if (RUPSlot* sent = m_send.Find(inOrder + 1 + i)) sent->flags |= 1;
        if (after(delivered, m_peerDelivered) > 0) {
            m_peerDelivered = delivered;
            m_peerDeliveredRaised = true;
        }
        return RUPRecv::Accepted;
    }
    case RUP_QUICK_ACK: raisePeerInOrder(header.ack); return RUPRecv::Accepted;
    case RUP_PATH_PROBE:
    case RUP_PATH_PROBE_REPLY:
    // Nothing in the manager changes for these; the slot's contents are left for the session to
    // act on.
    case RUP_RTT_REPORT: return RUPRecv::ForSession;
    case RUP_REHELLO: return store(m_gotReHello, slot);
    case RUP_REHELLO_ACK: return store(m_gotReHelloAck, slot);
    default: return RUPRecv::Refused;
    }
}

}  // namespace ZNet
