/*
 * Carries a byte stream over UDP or TCP as numbered packets: it sends and resends them, and puts
 * received ones back in order. Outgoing bytes wait in m_sendBuffer until SendData cuts them into
 * the send ring, and sendSlot then takes the UDP or the TCP route of the active path. Incoming
 * packets pass from readTcp or readUdp to onRecvPacket, which answers probes itself and leaves
 * ordered delivery, events and acknowledgements to a later ProcessRecv. Start must succeed before
 * SendHello, and SendData does nothing until SES_STARTED is set. Failures end in Close, which sets
 * SES_ENDED and destroys the sockets, so callers test Ended() after steps that can fail.
 */
#include "network/RUPSession.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "network/NetClock.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "network/ZNetScheme.h"

namespace ZNet {
namespace {

constexpr const char* kDebugLog = "debug/znet_debug.txt";
// Bounds round-trip values built from numbers the peer sent. It fits an int, so the casts made
// after clamping cannot overflow.
constexpr uint32_t kMaxRtt = 3600000;

uint32_t random31() {
    uint32_t value = 0;
    // getrandom may be interrupted or return fewer bytes than asked. A -1 result also differs from
    // sizeof value, so the loop runs until all four bytes are filled.
    while (getrandom(&value, sizeof value, 0) != sizeof value) {
    }
    return value & 0x7FFFFFFFu;
}

// Mixed into every hello key of this process.
uint32_t processValue() {
    // Computed on the first call and then fixed, so the hello keys of one process share this value
    // and differ by session id and by a fresh random number.
    static const uint32_t value = Scheme::kHelloKeyMix ^ uint32_t(getpid()) ^ random31();
    return value;
}

// The types CheckResend sends again after a timeout. Other packets it meets in the ring are passed
// over.
bool resendable(uint8_t type) {
    return type == RUP_DATA || type == RUP_PING || type == RUP_PING_REPLY || type == RUP_PING_REPLY_ACK;
}

// Compares wrapping counters by signed distance: after(5, 0xFFFFFFFE) is 7, so 5 counts as later.
// The answer holds while the two values are less than 2^31 apart.
int32_t after(uint32_t a, uint32_t b) { return int32_t(a - b); }

}  // namespace

void RttMeasure::Add(int value) {
    last = value;
    max = std::max(max, value);
    sum += value;
    ++count;
}

// Two handler objects lead to one session, so the handler registered with the poller decides
// whether a socket's event is treated as part of connecting or as traffic.
void CConnectHandle::OnEvent(int socket, unsigned events) { m_session.OnConnectEvent(socket, events); }
void CSessionHandle::OnEvent(int socket, unsigned events) { m_session.OnSessionEvent(socket, events); }

// The counter is shared by the whole process and starts at a random point below 2^31, so a
// restarted process is unlikely to begin with the ids of the previous run.
uint32_t CRUPSession::NextId() {
    static uint32_t next = random31();
    uint32_t id = next++;
    if (id == 0xFFFFFFFFu) id = 1;
    return id;
}

// The receive and ping clocks start at construction, so a new session does not look silent and its
// first ping is a full interval away.
CRUPSession::CRUPSession(CNetWork& network, uint32_t id, bool noDelay)
    : m_network(network),
      m_role(network.Role()),
      m_id(id),
      m_connectHandle(*this),
      m_sessionHandle(*this),
      m_sockets(network.Poll(), m_connectHandle, m_sessionHandle, noDelay),
      m_createdMs(network.NowMs()),
      m_lastReceive(network.Now()),
      m_lastPing(network.Now()),
      m_pingInterval(GetConfig(INTERVAL_SES_PING)) {
    if (m_role != ROLE_ACCEPT && m_role != ROLE_CLIENT) Assert("session type error %d", m_role);
    if (m_role == ROLE_CLIENT) m_flags |= SES_CLIENT;
}

CRUPSession::~CRUPSession() = default;

// Gives -1 when there is no active socket, which lets log lines call it at any stage, even after
// Close.
int CRUPSession::SocketHandle() {
    const int active = m_sockets.ActiveIndex();
    if (active < m_sockets.PathCount() && m_sockets.Path(active).socket) return m_sockets.Path(active).socket->Handle();
    return -1;
}

// Creates the packet manager and both stream buffers. Repeating it after a success changes
// nothing, not even the window.
bool CRUPSession::Start(int window) {
    if (m_mgr) return true;
    m_window = std::min(window, 1024);
    m_mgr = std::make_unique<CRUPMgr>();
    if (!m_mgr->Init(m_window)) return false;
    // The division comes first and drops the remainder: a window of 1024 gives 341 * 256 = 87296
    // bytes per block.
    const uint32_t block = uint32_t(m_window / 3) * 256u;
    m_sendBuffer = std::make_unique<CRUPBuffer>(block);
    m_recvBuffer = std::make_unique<CRUPBuffer>(block);
    return true;
}

// Returns -1 without an active socket or before Start, and otherwise 0, also when the hello went
// out earlier.
int CRUPSession::SendHello() {
    RUPPath* path = m_sockets.Active();
    if (!path || !path->socket || !m_mgr) return -1;
    // A non-zero key marks the hello as sent, so when several paths connect one after another just
    // the first one triggers it.
    if (m_mgr->Key() != 0) return 0;
    uint32_t key = 0;
    while (key == 0) key = m_id ^ processValue() ^ random31();
    m_mgr->SetKey(key);
    RUPSlot* hello = m_mgr->AddHelloPacket(m_helloValue, uint32_t(m_window), Has(SES_CLIENT), m_helloPayload.data(),
                                           m_helloPayload.size(), m_network.Now());
    if (hello) sendSlot(*hello, nullptr);
    return 0;
}

// Only buffers the bytes and puts the session on the send list; SendData does the sending. Data
// written before Start or after the end is dropped without notice.
void CRUPSession::Write(const uint8_t* data, size_t length) {
    if (Ended() || !m_sendBuffer) return;
    m_network.JoinSendList(*this);
    m_sendBuffer->Write(data, length);
}

// Moves whole blocks from the send buffer into the send ring, and sends each packet as it is made.
// With force set, the Ended() checks are passed over.
void CRUPSession::SendData(bool force) {
    if (!Started() || !m_mgr || (Ended() && !force)) return;
    const uint32_t now = m_network.Now();
    while (const uint32_t length = m_sendBuffer->FirstLength()) {
        // A block is taken only if the ring has room for its full length, because once popped it
        // is not put back. Otherwise it stays buffered until acknowledgements free space.
        if (length > m_mgr->SendRing().FreeSpace()) break;
        CRUPBuffer::Block* block = m_sendBuffer->PopUse();
        const uint8_t* at = block->data() + block->read;
        for (uint32_t done = 0; done < length;) {
            // A block of two full payloads plus 10 bytes becomes three packets, the last carrying
            // 10 bytes.
            const uint32_t piece = std::min<uint32_t>(length - done, uint32_t(kRUPMaxPayload));
            RUPSlot* slot = m_mgr->AddDataPacket(at + done, piece, now);
            if (!slot) break;
            // 30 is also the smallest timeout CheckResend uses, so an earlier check could not find
            // this packet due.
            if (!Has(SES_IN_RESEND)) m_network.JoinResendList(*this, now + 30);
            sendSlot(*slot, nullptr);
            done += piece;
        }
        m_sendBuffer->FreeUse(block);
        // sendSlot can end the session through a socket error. The block has been freed by now, so
        // leaving here does not leak it.
        if (Ended() && !force) return;
    }
    // What is still buffered here did not fit the ring. A peer that stops acknowledging would let
    // it grow without bound, so passing the limit ends the session.
    const uint64_t buffered = m_sendBuffer->Unread();
    const uint32_t limit = GetConfig(LIMIT_DISCONNECTDATA);
    if (buffered > limit) {
        FileLog(LOG_ERROR, "znet.txt", "Session%d(%d) senddata overflow %d %d", int(m_id), SocketHandle(), int(buffered),
                int(limit));
        Fail(1, CLOSE_SEND_OVERFLOW, "%llu bytes waited to be sent, more than LIMIT_DISCONNECTDATA (%u)",
             (unsigned long long)buffered, limit);
    }
}

// Resends timed-out packets on the active UDP path, starting just after the last number the peer
// reported as received in order.
void CRUPSession::CheckResend(uint32_t now) {
    if (!Started() || Ended() || !m_mgr) return;
    CRUPPacketSendBuff& ring = m_mgr->SendRing();
    uint32_t sn = m_mgr->PeerInOrder() + 1;
    // If the next expected number is not in the ring, nothing is outstanding from that point on.
    if (!ring.Find(sn)) return;
    RUPPath* path = m_sockets.Active();
    if (!path || !path->socket) {
        SetFlag(SES_NO_SOCKET, true);
        return;
    }
    // TCP retransmits by itself, so a second copy in the stream would be wasted.
    if (path->useTcp) return;
    const int rto = std::max(path->rto, 30);
    // Limits the burst per call: up to 8 packets while the timeout is below LIMIT_RTO, and 4 on a
    // slower path, so a struggling link is not flooded.
    const int limit = uint32_t(rto) < GetConfig(LIMIT_RTO) ? 8 : 4;
    auto& udp = static_cast<CUDPSocket&>(*path->socket);
    int resent = 0;
    for (RUPSlot* slot = ring.Find(sn); slot && resent < limit; slot = ring.Find(++sn)) {
        // The peer holds a selectively acknowledged packet already.
        if ((slot->flags & 1) || !resendable(slot->type)) continue;
        // With a timeout of 200 and now at 1000, a packet sent at 800 is resent and one sent at
        // 850 stops the walk. Packets behind it wait for a later call.
        if (after(now, slot->sendTime) < rto) break;
        // The flag makes the receiver answer with a quick ack and stops refreshPing from
        // restamping a ping. It changes the packet, so it is set before Refresh.
        slot->packet[1] |= kRUPResent;
        slot->sendTime = now;
        m_mgr->Refresh(*slot);
        const RUPHeader h = ReadRUPHeader(slot->packet);
        const size_t size = kRUPMinPacket + h.length;
        ++resent;
        ++m_stat.resends[0];
        m_stat.resends[1] += size;
        ++m_network.Stat().resends[0];
        m_network.Stat().resends[1] += size;
        if (resent >= 2)
            FileLog(LOG_INFO, kDebugLog, "Session%d(%d) timeout resend %d %d/%d time%d in%d rto%d pkg(%d|%d|%d|%d|%d|%d)",
                    int(m_id), SocketHandle(), int(m_network.StepCount()), resent, limit, int(now), rto, path->rto,
                    h.type, int(h.token), h.flags, int(h.sn), int(h.time), h.length);
        // False means the socket would block or the session has ended. In the second case Close
        // has destroyed the sockets, so udp must not be used again.
        if (!sendUdp(udp, slot->packet, size, slot->type)) return;
        written(slot->type, size, false, slot);
    }
}

// Pings are sent by the client role alone, and an interval below 1000 turns them off.
void CRUPSession::SendPing(uint32_t now) {
    if (m_role != ROLE_CLIENT || !Started() || Ended() || m_pingInterval < 1000) return;
    if (after(now, m_lastPing) < int32_t(m_pingInterval)) return;
    m_lastPing = now;
    uint8_t payload[12] = {};
    // Word 0 keeps the time the ping was created. Word 1 is filled by refreshPing at the moment of
    // sending, so the two can differ when the packet waits.
    WriteLE32(payload, now);
    if (RUPSlot* ping = m_mgr->AddPingPacket(RUP_PING, payload, now)) {
        if (!Has(SES_IN_RESEND)) m_network.JoinResendList(*this, now + 30);
        sendSlot(*ping, nullptr);
    }
}

// Probes each connected path to measure its round trip. The token is zero until the hello ack
// arrives, so nothing is sent before that.
void CRUPSession::OnRttTick(bool fifth) {
    if (!m_mgr || m_mgr->Token() == 0) return;
    const uint32_t now = m_network.Now();
    for (int i = 0; i < m_sockets.PathCount(); ++i) {
        RUPPath& path = m_sockets.Path(i);
        if (!path.socket || path.connecting || path.awaitingProxy) continue;
        // The reply must echo this value in its sn field, so a late answer to an earlier probe is
        // not taken as a sample.
        path.lastProbeTime = now;
        ++path.probeCount;
        sendSingle(m_mgr->AddPathProbePacket(now, uint32_t(i)), path.socket.get());
    }
    if (!fifth || !Started()) return;
    // Acknowledges deliveries that stayed below the half-window threshold of acknowledge(), which
    // would otherwise go unreported when traffic stops.
    if (after(m_mgr->Delivered(), m_lastAcked) > 0) {
        m_lastAcked = m_mgr->Delivered();
        sendSingle(m_mgr->AddDataAckPacket(now), nullptr);
    }
}

// Ends the session once; later calls return at the top. Statistics and the log line come before
// DestroyAll because both print the socket handle, which is -1 afterwards.
void CRUPSession::Close(int flag, int reason) {
    if (Ended()) return;
    if (GetConfig(FLAG_SESSION_STAT)) PrintStat(uint32_t(m_network.NowMs() / 1000));
    m_flags |= SES_ENDED;
    Log(LOG_INFO, "Session%d(%d) close %d %d %d", int(m_id), SocketHandle(), flag, m_window, reason);
    m_sockets.DestroyAll();
    m_network.Release(*this);
    if (m_role == ROLE_CLIENT) {
        // A started client closed with flag 0 gets no closing event. In the other cases
        // ProcessRecv first hands over what arrived in order and then queues EVENT_CLOSED.
        if (Started() && flag == 0) return;
        m_flags |= SES_CLOSE_DELIVER;
        m_network.JoinRecvList(*this);
    } else if (Started() && flag == 1) {
        m_network.QueueEvent(m_id, EVENT_CLOSED);
    }
}

// Stores the reason text before closing. The first failure wins, because later calls return early,
// and text beyond 511 characters is cut off.
void CRUPSession::Fail(int flag, int reason, const char* format, ...) {
    if (Ended()) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_failure = text;
    Close(flag, reason);
}

// While held, OnSessionEvent leaves incoming data unread in the socket but still flushes output
// and handles errors.
void CRUPSession::HoldReading(bool on) {
    if (Has(SES_HELD) == on) return;
    SetFlag(SES_HELD, on);
    // The server was not silent while the script held it back.
    if (!on) m_lastReceive = m_network.Now();
}

// Fills at most three entries and returns how many. A path without a socket reports 6000, a TCP
// path the session-wide value and a UDP path its own smoothed one; a negative capacity gives 0.
int CRUPSession::GetRttList(int* output, int capacity) {
    const int count = std::min({capacity, m_sockets.PathCount(), 3});
    for (int i = 0; i < count; ++i) {
        const RUPPath& path = m_sockets.Path(i);
        output[i] = !path.socket ? 6000 : path.useTcp ? m_reportedRtt : path.srtt;
    }
    return std::max(count, 0);
}

void CRUPSession::PrintStat(uint32_t seconds) {
    if (!Started() || Has(SES_NO_STAT) || !m_mgr) return;
    // Role 2 shows what it received first.
    const int a = m_role == ROLE_CLIENT ? 1 : 0;
    // In the counters, index 0 is sent and 1 is received, so a and b swap the printed order by
    // role.
    const int b = 1 - a;
    // Without samples the average is 0, which avoids a division by zero.
    auto avg = [](const RttMeasure& m) { return m.count ? int(m.sum / m.count) : 0; };
    const auto& p = m_stat.packets;
    // Arguments match the format by position alone, so a field added or removed must change both
    // at the same place. The 64-bit totals are cast to fit %llu.
    Log(LOG_INFO,
        "Session%d(%d)%d stat alive:%d %d rwin(%d,-,%d,%d,%d,%d) swin(%d,%d,%d,%d,%d) rbuff(%llu,%llu,%d,%d) "
        "sbuff(%llu,%llu,%d,%d) rtt(%d/%d,%d,%d %d/%d,%d,%d %d/%d,%d,%d) tcp(%llu,%llu) udp(%llu,%llu) rup(%llu,%llu) "
        "resend(%d,%d) pkg(%d,%d hello:%d/%d,%d/%d ping:%d,%d,%d data:%d/%d ack:%d/%d qack:%d/%d rtt:%d/%d "
        "rttack:%d/%d srtt:%d/%d) sn(%d,%d)",
        int(m_id), SocketHandle(), m_role, int(seconds - uint32_t(m_createdMs / 1000)), int(m_flags), m_window,
        int(m_mgr->HighestReceived()), int(m_mgr->InOrder()), int(m_mgr->Delivered()), int(m_lastAcked), m_window,
        m_mgr->SendRing().Used(), m_mgr->SendRing().FreeSlots(), int(m_mgr->PeerInOrder()), int(m_mgr->PeerDelivered()),
        (unsigned long long)m_recvBuffer->TotalWritten(), (unsigned long long)m_recvBuffer->TotalRead(),
        int(m_recvBuffer->Unread()), int(m_recvBuffer->MaxUnread()), (unsigned long long)m_sendBuffer->TotalWritten(),
        (unsigned long long)m_sendBuffer->TotalRead(), int(m_sendBuffer->Unread()), int(m_sendBuffer->MaxUnread()),
        m_pingRtt.last, avg(m_pingRtt), m_pingRtt.max, m_pingRtt.count, m_pathRtt.last, avg(m_pathRtt), m_pathRtt.max,
        m_pathRtt.count, m_rawRtt.last, avg(m_rawRtt), m_rawRtt.max, m_rawRtt.count,
        (unsigned long long)m_stat.tcpBytes[a], (unsigned long long)m_stat.tcpBytes[b],
        (unsigned long long)m_stat.udpBytes[a], (unsigned long long)m_stat.udpBytes[b],
        (unsigned long long)m_stat.rupBytes[a], (unsigned long long)m_stat.rupBytes[b], int(m_stat.resends[0]),
        int(m_stat.resends[1]), int(p[a][0]), int(p[b][0]), int(p[a][RUP_HELLO]), int(p[b][RUP_HELLO]),
        int(p[a][RUP_HELLO_ACK]), int(p[b][RUP_HELLO_ACK]), int(p[a][RUP_PING]), int(p[b][RUP_PING_REPLY]),
        int(p[a][RUP_PING_REPLY_ACK]), int(p[a][RUP_DATA]), int(p[b][RUP_DATA]), int(p[a][RUP_DATA_ACK]),
        int(p[b][RUP_DATA_ACK]), int(p[a][RUP_QUICK_ACK]), int(p[b][RUP_QUICK_ACK]), int(p[a][RUP_PATH_PROBE]),
        int(p[b][RUP_PATH_PROBE_REPLY]), int(p[a][RUP_PATH_PROBE_REPLY]), int(p[b][RUP_PATH_PROBE]),
        int(p[a][RUP_RTT_REPORT]), int(p[b][RUP_RTT_REPORT]), int(m_mgr->SendRing().NextSn()),
        int(m_mgr->HighestReceived()));
    // Round-trip figures start afresh after each print and so cover one interval, while byte and
    // packet totals keep growing. 300 is the value shown until a new sample arrives.
    m_pingRtt = m_pathRtt = m_rawRtt = RttMeasure{};
    m_pingRtt.last = m_pathRtt.last = m_rawRtt.last = 300;
}

// The timeout check runs on every call because it stands first in the condition. The session fails
// only if a path timed out and no active one is left.
void CRUPSession::CheckProxy(uint64_t now) {
    if (!m_sockets.CheckProxyTimeouts(now) || m_sockets.Active()) return;
    SetFlag(SES_NO_SOCKET, true);
    Fail(1, CLOSE_NO_SOCKET, "the proxy did not answer within TIMEOUT_SES_HELLO (%u ms)", GetConfig(TIMEOUT_SES_HELLO));
}

// --- sending ---

void CRUPSession::refreshPing(RUPSlot& slot) {
    if (slot.type != RUP_PING && slot.type != RUP_PING_REPLY && slot.type != RUP_PING_REPLY_ACK) return;
    // A resent ping keeps its first stamp, so its measured trip counts from the first attempt.
    if (slot.packet[1] & kRUPResent) return;
    // The three ping packets share one layout and each sender stamps its own word: 1 for the ping,
    // 4 for the reply and 7 for the final ack, at payload bytes 4, 16 and 28.
    const size_t word = slot.type == RUP_PING ? 1 : slot.type == RUP_PING_REPLY ? 4 : 7;
    WriteLE32(slot.packet + kRUPHeaderSize + 4 * word, m_network.Now());
}

// A null socket means the active path. If there is none, the slot stays in the ring and
// SES_NO_SOCKET is set.
void CRUPSession::sendSlot(RUPSlot& slot, CSocket* socket) {
    if (!socket) {
        RUPPath* path = m_sockets.Active();
        if (!path || !path->socket) {
            SetFlag(SES_NO_SOCKET, true);
            return;
        }
        socket = path->socket.get();
    }
    if (socket->IsTcp()) {
        // On TCP the slot is not written alone: writeTcp copies waiting ring packets in number
        // order, this one included, so the stream keeps its order.
        writeTcp(static_cast<CTCPSocket&>(*socket));
        return;
    }
    // The stamp changes the payload, so it must be written before Refresh, the last step to touch
    // the packet before it is sent.
    refreshPing(slot);
    m_mgr->Refresh(slot);
    const size_t size = kRUPMinPacket + ReadRUPHeader(slot.packet).length;
    if (sendUdp(static_cast<CUDPSocket&>(*socket), slot.packet, size, slot.type)) written(slot.type, size, false, &slot);
}

void CRUPSession::sendSingle(const RUPSingle* packet, CSocket* socket) {
    if (!packet) {
        FileLog(LOG_ERROR, "znet.txt", "Session%d(%d) session sendpacket null", int(m_id), SocketHandle());
        return;
    }
    if (!socket) {
        RUPPath* path = m_sockets.Active();
        if (!path || !path->socket) {
            SetFlag(SES_NO_SOCKET, true);
            return;
        }
        socket = path->socket.get();
    }
    const uint8_t type = packet->bytes[0];
    if (socket->IsTcp()) {
        auto& tcp = static_cast<CTCPSocket&>(*socket);
        // Pending kinds go out first in the write itself, and stay pending when they do not fit.
        const auto pending = m_mgr->Pending();
        const bool isPending = std::find(pending.begin(), pending.end(), packet) != pending.end();
        if (!isPending && tcp.AppendSend(packet->bytes, int(packet->size))) written(type, packet->size, true, nullptr);
        writeTcp(tcp);
        return;
    }
    // The socket's Write takes a buffer it may modify, so it gets a copy and the manager's packet
    // stays as it was.
    uint8_t copy[kRUPMaxPacket];
    std::memcpy(copy, packet->bytes, packet->size);
    if (sendUdp(static_cast<CUDPSocket&>(*socket), copy, packet->size, type)) written(type, packet->size, false, nullptr);
}

// Copies waiting packets into the socket's own send buffer; the network write happens later in
// flushTcp.
void CRUPSession::writeTcp(CTCPSocket& socket) {
    for (RUPSingle* single : m_mgr->Pending())
        if (single->inUse && socket.AppendSend(single->bytes, int(single->size)))
            written(single->bytes[0], single->size, true, nullptr);
    CRUPPacketSendBuff& ring = m_mgr->SendRing();
    uint32_t sn = socket.NextSn();
    // The oldest number still in the ring: with NextSn 120 and 15 used, that is 105. A cursor left
    // at 100 jumps there, as 100 to 104 have already been released.
    const uint32_t first = ring.NextSn() - uint32_t(ring.Used());
    if (after(sn, first) < 0) sn = first;
    for (; after(ring.NextSn(), sn) > 0; ++sn) {
        RUPSlot* slot = ring.Find(sn);
        if (!slot) continue;
        refreshPing(*slot);
        m_mgr->Refresh(*slot);
        const size_t size = kRUPMinPacket + ReadRUPHeader(slot->packet).length;
        // When the buffer is full, sn still names the packet that did not fit, so the next call
        // resumes with it.
        if (!socket.AppendSend(slot->packet, int(size))) break;
        written(slot->type, size, true, slot);
    }
    socket.SetNextSn(sn);
    m_network.JoinTcpSendList(*this);
}

// False means the packet was not sent. Except for a wrong type or a would-block, the session has
// then ended too.
bool CRUPSession::sendUdp(CUDPSocket& socket, uint8_t* packet, size_t size, uint8_t type) {
    if (type < RUP_HELLO || type > RUP_RTT_REPORT) return false;
    if (socket.Write(packet, int(size), 0) < 0) {
        handleError(LastSocketCode(), true);
        return false;
    }
    return true;
}

void CRUPSession::written(uint8_t type, size_t size, bool tcp, RUPSlot* slot) {
    // The resend timeout counts from here, so it is set when the packet is really handed over.
    if (slot) slot->sendTime = m_network.Now();
    for (CRUPStat* stat : {&m_stat, &m_network.Stat()}) {
        (tcp ? stat->tcpBytes : stat->udpBytes)[0] += size;
        stat->rupBytes[0] += size;
        if (type < 14) ++stat->packets[0][type];
    }
    // For the side that answers a hello, sending the ack completes the handshake. PopAck(0)
    // releases number 0, the place the handshake uses.
    if (type == RUP_HELLO_ACK) {
        m_flags |= SES_STARTED | SES_HELLO_ACKED;
        m_lastReceive = m_network.Now();
        m_mgr->SendRing().PopAck(0);
    }
    m_mgr->FreeSingle(type);
}

void CRUPSession::FlushTcp() {
    for (int i = 0; i < m_sockets.PathCount(); ++i) {
        RUPPath& path = m_sockets.Path(i);
        if (path.socket && path.useTcp && !path.connecting && !path.awaitingProxy) {
            auto& tcp = static_cast<CTCPSocket&>(*path.socket);
            writeTcp(tcp);
            flushTcp(tcp);
            // A failed flush has destroyed the sockets, so the loop must not touch another path.
            if (Ended()) return;
        }
    }
}

void CRUPSession::flushTcp(CTCPSocket& socket) {
    const int left = socket.Flush();
    // Read before handleError, which may destroy the socket; the handle is needed again after a
    // would-block.
    const int handle = socket.Handle();
    if (left < 0) {
        const int code = LastSocketCode();
        handleError(code, true);
        if (code == WSAEWOULDBLOCK && !Ended()) m_network.Poll().WatchReadWrite(handle, &m_sessionHandle);
        return;
    }
    // Work is left if bytes remain in the socket buffer or ring packets were not copied yet. With
    // left at 0, ring NextSn 50 and socket NextSn 48, two packets still need a writable event.
    const bool pending = left > 0 || after(m_mgr->SendRing().NextSn(), socket.NextSn()) > 0;
    if (pending)
        m_network.Poll().WatchReadWrite(handle, &m_sessionHandle);
    else
        m_network.Poll().WatchRead(handle, &m_sessionHandle);
}

// --- receiving ---

void CRUPSession::OnConnectEvent(int socket, unsigned events) {
    RUPPath* path = m_sockets.PathOf(socket);
    if (!path) return;
    ConnectStep step;
    std::string why = "the connect failed";
    // A path waiting for its proxy is handled first, so every event on it, errors included, is
    // judged by the proxy step.
    if (path->awaitingProxy) {
        step = m_sockets.OnProxyReadable(socket);
        why = "the proxy's answer failed";
    } else if (events & POLL_ERROR) {
        const int code = path->socket->GetError();
        Log(LOG_ERROR, "tcp connect handle failed with error code:%s", SocketErrorText(code).c_str());
        why = SystemReason(code);
        step = ConnectStep::Failed;
    } else if (events & POLL_WRITABLE) {
        step = m_sockets.OnConnect(socket);
    } else {
        return;
    }
    if (step == ConnectStep::Failed) {
        // Only this path is dropped. The session goes on while another path is active.
        m_sockets.DestroySocket(*path);
        // With no path left the session cannot start: it ends now, not at the next round-trip tick.
        if (!m_sockets.Active()) Fail(1, CLOSE_NO_SOCKET, "%s", why.c_str());
    }
    if (step == ConnectStep::Connected) SendHello();
}

void CRUPSession::OnSessionEvent(int socket, unsigned events) {
    RUPPath* path = m_sockets.PathOf(socket);
    if (!path || Ended()) return;
    if (events & POLL_ERROR) {
        socketAbnormal(path->socket->GetError());
        return;
    }
    // Flushing first makes room in the socket buffer, which writeTcp then refills from the ring.
    if ((events & POLL_WRITABLE) && path->useTcp) {
        auto& tcp = static_cast<CTCPSocket&>(*path->socket);
        flushTcp(tcp);
        if (Ended()) return;
        writeTcp(tcp);
    }
    // Both the flush and the refill above come before reading, and a session that ended meanwhile
    // has no socket left to read.
    if (!(events & POLL_READABLE) || Ended() || Has(SES_HELD)) return;
    if (path->useTcp)
        readTcp(static_cast<CTCPSocket&>(*path->socket));
    else if (m_role == ROLE_CLIENT)
        readUdp(static_cast<CUDPSocket&>(*path->socket));
}

// Reads the stream into the socket's buffer and parses complete packets out of it, keeping an
// unfinished tail for the next read.
void CRUPSession::readTcp(CTCPSocket& socket) {
    // Bounds the work of one event so that a busy connection does not starve the others. The check
    // precedes each read, so the last one may go past it.
    const size_t limit = m_role == ROLE_CLIENT ? 2097152 : 65535;
    const int capacity = socket.RecvCapacity();
    uint8_t* buffer = socket.RecvBuffer();
    size_t total = 0;
    bool stop = false;
    while (!stop && total < limit && !Ended()) {
        int used = socket.RecvUsed();
        const int got = socket.Read(buffer + used, capacity - used, 0);
        if (got == 0) {
            socketAbnormal(0);
            return;
        }
        if (got < 0) {
            handleError(LastSocketCode(), false);
            // Bytes buffered before the would-block are still parsed once before the loop stops.
            stop = true;
        } else {
            total += size_t(got);
            used += got;
        }
        int at = 0;
        while (used - at > int(kRUPMinPacket) && !Ended()) {
            const size_t offer = std::min<size_t>(size_t(used - at), kRUPMaxPacket);
            if (!m_mgr) return;
            RUPSlot* slot = nullptr;
            size_t size = 0;
            const RUPPlace place =
                m_mgr->RecvRing().Parse(buffer + at, offer, m_mgr->Token(), m_mgr->Key(), slot, size);
            // The ring refuses incomplete and damaged packets alike. refuseStream tells them apart
            // and ends the session for the damaged ones.
            if (place == RUPPlace::Refused) {
                refuseStream(buffer + at, size_t(used - at), socket.Handle());
                if (Ended()) return;
                break;
            }
            onRecvPacket(*slot, place, -1, buffer + at);
            at += int(size);
        }
        // Once ended, the socket has been destroyed, so the tail must not be stored.
        if (Ended()) return;
        // With 1000 bytes used and 940 parsed, the last 60 are kept and the next read appends to
        // them.
        socket.SetRecvRemain(buffer + at, used - at);
    }
}

// Drains up to 10000 datagrams per event. A datagram from an unexpected sender is logged and
// dropped without harming the session.
void CRUPSession::readUdp(CUDPSocket& socket) {
    for (int datagram = 0; datagram < 10000 && !Ended(); ++datagram) {
        sockaddr_storage from{};
        socklen_t fromLength = 0;
        const int got = socket.ReceiveFrom(from, fromLength);
        // Would-block is the normal end of the pass; an empty datagram ends it as well.
        if (got < 1) {
            if (got < 0) handleError(LastSocketCode(), false);
            return;
        }
        const socklen_t expected = AddressLength(from);
        if (fromLength != expected) {
            Log(LOG_ERROR, "Session%d(%d) UDPRecv addr error %d!=%d %s", int(m_id), socket.Handle(), int(fromLength),
                int(expected), AddressText(from).c_str());
            continue;
        }
        int pathIndex = -1;
        for (int i = 0; i < m_sockets.PathCount(); ++i) {
            const RUPPath& path = m_sockets.Path(i);
            // Both the socket and the sender must match the path. If two paths match, the later
            // index wins.
            if (path.socket.get() == &socket && SameAddress(path.server, from)) pathIndex = i;
        }
        if (pathIndex < 0) {
            Log(LOG_ERROR, "Session%d(%d) udprecv %d addr error %s(%d)!=%s(%d)", int(m_id), socket.Handle(), got,
                AddressText(from).c_str(), AddressPort(from), AddressText(socket.ServerAddress()).c_str(),
                AddressPort(socket.ServerAddress()));
            continue;
        }
        const uint8_t* bytes = socket.RecvBuffer();
        size_t at = 0;
        // One datagram may hold several packets back to back, so parsing goes on while a smallest
        // packet still fits.
        while (size_t(got) - at > kRUPMinPacket - 1 && m_mgr && !Ended()) {
            RUPSlot* slot = nullptr;
            size_t size = 0;
            const RUPPlace place =
                m_mgr->RecvRing().Parse(bytes + at, size_t(got) - at, m_mgr->Token(), m_mgr->Key(), slot, size);
            if (place == RUPPlace::Refused) {
                ++m_stat.parseFailures;
                // Without a valid packet the start of the next is unknown, so the rest of the
                // datagram is dropped. The session stays up and relies on the peer resending,
                // unlike on TCP.
                break;
            }
            onRecvPacket(*slot, place, pathIndex, bytes + at);
            at += size;
        }
    }
}

// Counts and sorts one parsed packet. pathIndex is -1 for TCP.
void CRUPSession::onRecvPacket(RUPSlot& slot, RUPPlace place, int pathIndex, const uint8_t* bytes) {
    const uint32_t now = m_network.Now();
    // The header is read from the raw bytes because, for a duplicate, the slot holds a different
    // packet.
    const RUPHeader header = ReadRUPHeader(bytes);
    const size_t size = kRUPMinPacket + header.length;
    const bool tcp = pathIndex < 0;
    for (CRUPStat* stat : {&m_stat, &m_network.Stat()}) {
        (tcp ? stat->tcpBytes : stat->udpBytes)[1] += size;
        stat->rupBytes[1] += size;
        ++stat->packets[1][header.type];
    }
    // Duplicates and refused packets count as a sign of life too.
    m_lastReceive = now;
    if (pathIndex >= 0) m_lastPath = pathIndex;
    if (overrun(header, tcp)) {
        if (place == RUPPlace::Placed) slot.type = 0;  // a duplicate's slot is another packet's
        return;
    }
    const bool resent = (header.flags & kRUPResent) != 0;
    if (place == RUPPlace::Duplicate) {
        onDuplicate(resent || header.type == RUP_DATA);
        return;
    }
    const RUPRecv result = m_mgr->RecvPacket(slot, now);
    if (result == RUPRecv::Refused) {
        ++m_stat.parseFailures;
        return;
    }
    if (result == RUPRecv::ForSession) {
        // TCP packets carry no path index, so they are tied to the active path.
        const int replyPath = pathIndex >= 0 ? pathIndex : m_sockets.ActiveIndex();
        switch (header.type) {
        case RUP_PATH_PROBE_REPLY:
            // The reply must name this path in ack and echo its latest probe in sn. With a probe
            // at 5000 and now at 5042 the sample is 42.
            if (int(header.ack) == replyPath && replyPath < m_sockets.PathCount() &&
                header.sn == m_sockets.Path(replyPath).lastProbeTime) {
                m_sockets.RttSample(replyPath, now - header.sn);
                m_pathRtt.Add(m_sockets.Path(replyPath).srtt);
            }
            break;
        case RUP_RTT_REPORT: m_reportedRtt = int(std::min(header.ack, kMaxRtt)); break;
        case RUP_PATH_PROBE:
            // Probes in the first 500 ms of the session get no answer.
            if (m_network.NowMs() - m_createdMs >= 500 && replyPath < m_sockets.PathCount())
                sendSingle(m_mgr->AddPathProbeReply(slot), m_sockets.Path(replyPath).socket.get());
            break;
        default: break;
        }
        return;
    }
    if (result == RUPRecv::Duplicate) {
        onDuplicate(resent || header.type == RUP_DATA);
        return;
    }
    m_network.JoinRecvList(*this);
    // Asks for a quick ack when the peer had to resend, or for data once the handshake is done.
    if (resent || (header.type == RUP_DATA && Has(SES_HELLO_ACKED))) m_flags |= SES_QUICK_ACK;
}

// Parses the refused bytes again to learn the cause. Other than a packet cut short, the cause ends
// the session, because a damaged TCP stream offers no place to resume.
void CRUPSession::refuseStream(const uint8_t* bytes, size_t available, int socket) {
    RUPHeader header;
    size_t size = 0;
    const RUPParse verdict = ParseRUPPacket(bytes, std::min(available, kRUPMaxPacket), m_mgr->Token(), m_mgr->Key(),
                                            header, size);
    if (verdict == RUPParse::Short) return;  // the rest of the packet is still on its way
    Log(LOG_ERROR, "Session%d(%d) failed to recognize rup packet, remain data len %d", int(m_id), socket, int(available));
    ++m_stat.parseFailures;
    constexpr const char* kNoPacket = "bytes that are no transport packet";
    switch (verdict) {
    case RUPParse::BadType:
        Fail(1, CLOSE_UNDECODABLE, "%s: type %d (packets are of types 1 to 13)", kNoPacket, header.type);
        break;
    case RUPParse::BadLength:
        Fail(1, CLOSE_UNDECODABLE, "%s: a header claiming %d payload bytes (at most %d)", kNoPacket, header.length,
             int(kRUPMaxPayload));
        break;
    case RUPParse::WrongToken:
        Fail(1, CLOSE_UNDECODABLE, "%s: token 0x%08X where the session's is 0x%08X", kNoPacket, header.token,
             m_mgr->Token());
        break;
    default:
        Fail(1, CLOSE_UNDECODABLE, "%s: a packet of type %d and %d payload bytes whose check word does not match",
             kNoPacket, header.type, header.length);
        break;
    }
}

bool CRUPSession::overrun(const RUPHeader& header, bool tcp) {
    const bool numbered = header.type == RUP_DATA || header.type == RUP_PING || header.type == RUP_PING_REPLY ||
                          header.type == RUP_PING_REPLY_ACK;
    // Applies to numbered packets only. With a window of 512 and 1000 delivered, 1512 is taken and
    // 1513 is refused.
    if (!numbered || after(header.sn, m_mgr->Delivered()) <= m_window) return false;
    if (!m_overrunLogged)
        FileLog(LOG_WARN, "znet.txt", "CRUPMgr::RecvPacket win error %d %d %d %d", header.type, int(header.sn),
                int(m_mgr->InOrder()), m_window);
    m_overrunLogged = true;
    ++m_stat.parseFailures;
    // Over UDP the packet is just dropped; over TCP the session ends.
    if (tcp)
        Fail(1, CLOSE_UNDECODABLE,
             "packet %u came past the %d-packet window (packets up to %u were taken; a server sends at most %d past "
             "the last one the client acknowledged)",
             header.sn, m_window, m_mgr->Delivered(), m_window);
    return true;
}

// A packet the peer sent again: its acknowledgement was lost, so the receive pass answers with
// a quick ack.
void CRUPSession::onDuplicate(bool wantsAck) {
    if (wantsAck && Has(SES_HELLO_ACKED)) m_flags |= SES_QUICK_ACK;
    // Acknowledgements leave from ProcessRecv, so the session must be on the receive list even
    // though nothing new was stored.
    m_network.JoinRecvList(*this);
}

void CRUPSession::handleError(int code, bool sending) {
    if (code == WSAEWOULDBLOCK) return;
    // These four codes are ordinary ways to lose a connection, so they skip the error log, but
    // they still end the session below.
    if (code != WSAECONNABORTED && code != WSAECONNRESET && code != WSAETIMEDOUT && code != WSAEHOSTUNREACH)
        Log(LOG_ERROR, sending ? "Session%d(%d) send failed with error code:%s" : "Session%d(%d) recv failed with error code:%s",
            int(m_id), SocketHandle(), SocketErrorText(code).c_str());
    socketAbnormal(code);
}

void CRUPSession::socketAbnormal(int code) {
    FileLog(LOG_INFO, kDebugLog, "Session%d(%d) SocketAbnormal %d", int(m_id), SocketHandle(), code);
    Fail(1, CLOSE_SOCKET_ERROR, "%s", code == 0 ? "the server closed the connection" : SystemReason(code).c_str());
}

void CRUPSession::onHelloAck(RUPSlot& slot) {
    const uint32_t announced = ReadLE32(slot.packet + kRUPHeaderSize);
    // Pings are spaced by at least half the disconnect timeout: with a timeout of 30000, an
    // announced 5000 becomes 15000 and 20000 stays.
    m_pingInterval = std::max(announced, GetConfig(TIMEOUT_SES_DISCONNECT) / 2);
    m_flags |= SES_STARTED | SES_HELLO_ACKED;
    m_lastReceive = m_network.Now();
    // From here on incoming packets are checked against this token, and OnRttTick and
    // acknowledge() begin to send.
    m_mgr->SetToken(ReadRUPHeader(slot.packet).token);
    m_mgr->SendRing().PopAck(0);
}

void CRUPSession::onPingReply(RUPSlot& slot) {
    const uint8_t* w = slot.packet + kRUPHeaderSize;
    const uint32_t now = m_network.Now();
    // Subtracts the peer's holding time from the total. With words 1 and 5 at 1000 and 1080, and
    // words 2 and 4 at 500030 and 500050, the trip is 80 - 20 = 60. Subtracting within pairs
    // cancels the offset between the two clocks.
    const int64_t held = int64_t(int32_t(ReadLE32(w + 16) - ReadLE32(w + 8)));
    const int64_t trip = int64_t(int32_t(ReadLE32(w + 20) - ReadLE32(w + 4))) - held;
    const int rtt = int(std::clamp<int64_t>(trip, 0, kMaxRtt));
    m_pingRtt.Add(rtt);
    RUPPath* path = m_sockets.Active();
    // On a TCP path this value is left to the peer's round-trip reports.
    if (path && !path->useTcp) m_reportedRtt = rtt;
    // Counts from the ping's creation until now, so it also includes waiting on both sides.
    const int raw = int(std::min<uint32_t>(now - ReadLE32(w), kMaxRtt));
    m_rawRtt.Add(raw);
    if (uint32_t(raw) >= GetConfig(TIMEOUT_SES_PING))
        FileLog(LOG_INFO, kDebugLog, "Session%d(%d) ping %d %d %d-%d-%d-%d-%d-%d-%d", int(m_id), SocketHandle(), rtt, raw,
                int(ReadLE32(w)), int(ReadLE32(w + 4)), int(ReadLE32(w + 8)), int(ReadLE32(w + 12)),
                int(ReadLE32(w + 16)), int(ReadLE32(w + 20)), int(now));
    uint8_t payload[36] = {};
    // Returns the six words received and adds the current time as word 6. refreshPing fills word 7
    // on sending.
    std::memcpy(payload, w, 24);
    WriteLE32(payload + 24, now);
    if (RUPSlot* ack = m_mgr->AddPingPacket(RUP_PING_REPLY_ACK, payload, now)) sendSlot(*ack, nullptr);
}

void CRUPSession::deliver(uint32_t sn, RUPSlot& slot, bool& appended) {
    if (slot.type == RUP_DATA) {
        const RUPHeader header = ReadRUPHeader(slot.packet);
        m_recvBuffer->Write(slot.packet + kRUPHeaderSize, header.length);
        appended = appended || header.length > 0;
    } else if (slot.type == RUP_PING_REPLY && m_role == ROLE_CLIENT) {
        onPingReply(slot);
    }
    // Type 0 marks the slot as empty, so it may be cleared only after the payload has been used.
    slot.type = 0;
    m_mgr->SetDelivered(sn);
}

bool CRUPSession::ProcessRecv() {
    // The result tells the caller whether deliverable packets remain, so that the session gets
    // another pass.
    if (!m_mgr) return false;
    CRUPPacketRecvBuff& ring = m_mgr->RecvRing();
    bool appended = false;
    if (Ended()) {
        if (m_role != ROLE_CLIENT || !Has(SES_CLOSE_DELIVER)) return false;
        // The final pass has no limit, since no other follows. Data is announced before the close,
        // and clearing the flag makes this happen once.
        for (uint32_t sn = m_mgr->Delivered() + 1; after(m_mgr->InOrder(), sn) >= 0; ++sn) deliver(sn, *ring.At(sn), appended);
        if (appended) m_network.QueueEvent(m_id, EVENT_DATA);
        m_network.QueueEvent(m_id, EVENT_CLOSED);
        m_flags &= uint16_t(~SES_CLOSE_DELIVER);
        return false;
    }
    // Acknowledgements come first because they free ring space, which lets buffered data be sent
    // again.
    if (m_mgr->TakePeerDeliveredRaised()) {
        m_mgr->SendRing().PopAck(m_mgr->PeerDelivered());
        if (m_mgr->SendRing().Empty()) m_network.LeaveResendList(*this);
        if (m_sendBuffer->Unread()) m_network.JoinSendList(*this);
    }
    handleReHello();
    if (Ended()) return false;
    RUPSlot* first = ring.At(0);
    // The hello ack sits in slot 0, outside the delivery loop. SES_HELLO_ACKED keeps a repeated
    // one from starting the session twice.
    if (m_role == ROLE_CLIENT && !Has(SES_HELLO_ACKED) && first->type == RUP_HELLO_ACK) {
        onHelloAck(*first);
        first->type = 0;
        m_network.QueueEvent(m_id, EVENT_STARTED);
    }
    m_mgr->CatchUpInOrder();
    const int limit = m_role == ROLE_CLIENT ? m_window : int(GetConfig(LIMIT_DEALRUPPACKET));
    int handled = 0;
    // With 40 delivered, 45 in order and a limit of 3, this handles 41 to 43 and the method
    // returns true.
    for (uint32_t sn = m_mgr->Delivered() + 1; after(m_mgr->InOrder(), sn) >= 0 && handled < limit; ++sn, ++handled)
        deliver(sn, *ring.At(sn), appended);
    // Delivering a ping reply sends a packet, and a failed write there ends the session.
    if (Ended()) return false;
    if (appended) m_network.QueueEvent(m_id, EVENT_DATA);
    acknowledge();
    return handled >= limit && after(m_mgr->InOrder(), m_mgr->Delivered()) > 0;
}

void CRUPSession::handleReHello() {
    ReHelloBody body;
    uint32_t sn = 0;
    if (m_mgr->TakeReHello(body, sn)) {
        if (m_role == ROLE_CLIENT) {
            Log(LOG_INFO, "Session%d(%d) recv hello repeat", int(m_id), SocketHandle());
            Fail(1, CLOSE_REHELLO, "the server sent a re-hello, which a client does not take");
            return;
        }
        // The token doubles as the id of the session to resume. Its key must match too, so knowing
        // an id alone is not enough.
        CRUPSession* resumed = m_network.FindSession(body.token);
        if (!resumed || !resumed->m_mgr) {
            Log(LOG_INFO, "Session%d(%d) recv rehello fail3 ", int(m_id), SocketHandle());
            Close(1, CLOSE_REHELLO_FAIL);
            return;
        }
        const CRUPMgr& known = *resumed->m_mgr;
        if (known.Key() != body.key || known.Token() != body.token) {
            Log(LOG_INFO, "Session%d(%d) recv rehello fail2 %d!=%d %d!=%d", int(m_id), SocketHandle(), int(known.Key()),
                int(body.key), int(known.Token()), int(body.token));
            Close(1, CLOSE_REHELLO_FAIL);
            return;
        }
        // The resumed session is refreshed and answers over its own active path, not over the one
        // that brought the request.
        resumed->m_lastReceive = m_network.Now();
        resumed->sendSingle(resumed->m_mgr->AddReHelloAckPacket(m_network.Now(), sn), nullptr);
    }
    if (m_mgr->TakeReHelloAck(body, sn)) {
        m_flags |= SES_STARTED | SES_HELLO_ACKED;
        m_lastReceive = m_network.Now();
    }
}

void CRUPSession::acknowledge() {
    if (m_mgr->Token() == 0 || Ended()) return;
    const uint32_t now = m_network.Now();
    // With a window of 512, a full data ack goes out after 256 deliveries. A quick ack leaves
    // m_lastAcked alone, so that count continues.
    if (after(m_mgr->Delivered(), m_lastAcked) >= m_window / 2) {
        m_lastAcked = m_mgr->Delivered();
        sendSingle(m_mgr->AddDataAckPacket(now), nullptr);
    } else if (Has(SES_QUICK_ACK)) {
        m_flags &= uint16_t(~SES_QUICK_ACK);
        sendSingle(m_mgr->AddQuickAckPacket(now), nullptr);
    }
}

}  // namespace ZNet
