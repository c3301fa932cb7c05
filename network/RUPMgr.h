#pragma once
// The RUP packet manager: builds a session's outgoing packets into its send ring or its
// single-slot buffers, and classifies incoming ones against the receive window.
#include <array>
#include <cstddef>
#include <cstdint>

#include "network/RUPPacketBuff.h"

namespace ZNet {

// A built packet that lives outside the send ring.
struct RUPSingle {
    uint8_t bytes[kRUPMaxPacket];
    size_t size = 0;
    bool inUse = false;
};

enum class RUPRecv { Refused, Duplicate, Accepted, ForSession };

// What a re-hello and its answer carry after the header: the hello key and token of the session
// being resumed, and the sender's in-order number.
struct ReHelloBody {
    uint32_t key = 0;
    uint32_t token = 0;
    uint32_t inOrder = 0;
};
inline constexpr size_t kReHelloBodySize = 12;

class CRUPMgr {
public:
    bool Init(int window);
    int Window() const { return m_send.Size(); }

    void SetToken(uint32_t token) { m_token = token; }
    void SetKey(uint32_t key) { m_key = key; }
    uint32_t Token() const { return m_token; }
    uint32_t Key() const { return m_key; }

    RUPSlot* AddHelloPacket(uint32_t helloValue, uint32_t window, bool client, const uint8_t* payload,
                            size_t length, uint32_t now);
    RUPSlot* AddDataPacket(const uint8_t* data, size_t length, uint32_t now);
    // Ping (12 bytes), ping reply (24) or ping reply-ack (36).
    RUPSlot* AddPingPacket(uint8_t type, const uint8_t* payload, uint32_t now);
    const RUPSingle* AddDataAckPacket(uint32_t now);
    const RUPSingle* AddQuickAckPacket(uint32_t now);
    const RUPSingle* AddPathProbePacket(uint32_t now, uint32_t pathIndex);
    const RUPSingle* AddPathProbeReply(const RUPSlot& probe);
    // A re-hello numbers itself (offset 8) so the peer keeps only the newest; the answer
    // carries the number it answers.
    const RUPSingle* AddReHelloPacket(uint32_t now);
    const RUPSingle* AddReHelloAckPacket(uint32_t now, uint32_t answeredSn);
    const RUPSingle* AddRttReportPacket(uint32_t now, uint32_t rtt);
    // The single-slot packets a TCP write sends first while they are in use: data-ack,
    // round-trip report, re-hello, re-hello-ack. Writing one frees its slot.
    std::array<RUPSingle*, 4> Pending() { return {&m_dataAck, &m_rttReport, &m_reHello, &m_reHelloAck}; }
    void FreeSingle(uint8_t type);
    const RUPSingle& PendingReHelloAck() const { return m_reHelloAck; }

    // A stored re-hello (or re-hello-ack) for the receive pass, handed out once; sn receives
    // its number.
    bool TakeReHello(ReHelloBody& body, uint32_t& sn) { return take(m_gotReHello, body, sn); }
    bool TakeReHelloAck(ReHelloBody& body, uint32_t& sn) { return take(m_gotReHelloAck, body, sn); }

    // Before (re)sending a ring packet: the acknowledgement field catches up with the in-order
    // number and the check word is renewed.
    void Refresh(RUPSlot& slot);

    RUPRecv RecvPacket(RUPSlot& slot, uint32_t now);
    // Moves the in-order point over every held packet that follows it. An arrival moves it at
    // most eight steps, so a long run held behind a gap would otherwise wait for more arrivals.
    void CatchUpInOrder();

    CRUPPacketSendBuff& SendRing() { return m_send; }
    CRUPPacketRecvBuff& RecvRing() { return m_recv; }
    uint32_t HighestReceived() const { return m_highestReceived; }
    uint32_t InOrder() const { return m_inOrder; }
    uint32_t Delivered() const { return m_delivered; }
    void SetDelivered(uint32_t sn) { m_delivered = sn; }
    uint32_t PeerInOrder() const { return m_peerInOrder; }
    uint32_t PeerDelivered() const { return m_peerDelivered; }
    // True once after the peer's delivered number advanced.
    bool TakePeerDeliveredRaised();
    uint32_t AcksSent() const { return m_acksSent; }

private:
    RUPSlot* push(uint8_t type, const uint8_t* payload, size_t length, uint32_t timeField);
    const RUPSingle* single(RUPSingle& into, const RUPHeader& header, const uint8_t* payload);
    void advanceInOrder();
    void raisePeerInOrder(uint32_t sn);
    struct Stored {
        RUPSingle packet;
        uint32_t newestSn = 0;
    };
    RUPRecv store(Stored& into, const RUPSlot& slot);
    static bool take(Stored& from, ReHelloBody& body, uint32_t& sn);
    const RUPSingle* reHello(RUPSingle& into, uint8_t type, uint32_t sn, uint32_t now);

    uint32_t m_token = 0;
    uint32_t m_key = 0;
    CRUPPacketSendBuff m_send;
    CRUPPacketRecvBuff m_recv;
    uint32_t m_highestReceived = 0;
    uint32_t m_delivered = 0;
    uint32_t m_inOrder = 0;
    uint32_t m_peerInOrder = 0;
    uint32_t m_peerDelivered = 0;
    bool m_peerDeliveredRaised = false;
    uint32_t m_acksSent = 0;
    uint32_t m_reHellosSent = 0;
    RUPSingle m_dataAck, m_quickAck, m_probe, m_probeReply, m_reHello, m_reHelloAck, m_rttReport;
    Stored m_gotReHello, m_gotReHelloAck;
};

}  // namespace ZNet
