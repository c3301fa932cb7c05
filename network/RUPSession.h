#pragma once
// A transport session: a reliable, ordered byte stream to the server over up to three paths,
// cut into RUP packets, resent when unacknowledged (UDP), acknowledged, timed with pings and
// probes, and reported to its network object as session events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/NetWork.h"
#include "network/RUPBuffer.h"
#include "network/RUPMgr.h"
#include "network/RUPSocketMgr.h"

namespace ZNet {

enum SessionFlag : uint16_t {
    SES_STARTED = 0x1,
    SES_ENDED = 0x2,
    SES_IN_RECV = 0x4,
    SES_IN_SEND = 0x8,
    SES_IN_RESEND = 0x10,
    SES_IN_TCPSEND = 0x20,
    SES_NO_SOCKET = 0x40,
    SES_QUICK_ACK = 0x80,
    SES_NO_STAT = 0x100,
    SES_HELLO_ACKED = 0x200,
    SES_CLIENT = 0x400,
    SES_CLOSE_DELIVER = 0x800,
    // The script's queue is full: the socket is left unread, so TCP holds the server back.
    SES_HELD = 0x1000,
};

enum CloseReason : int {
    CLOSE_SELF = 0,
    CLOSE_SECOND_HELLO = 4,
    CLOSE_HELLO_TIMEOUT = 5,
    CLOSE_REHELLO = 6,
    CLOSE_REHELLO_FAIL = 7,
    CLOSE_IDLE = 8,
    CLOSE_SEND_OVERFLOW = 9,
    CLOSE_SOCKET_ERROR = 10,
    CLOSE_NO_SOCKET = 11,
    CLOSE_NETWORK_GONE = 12,
    CLOSE_UNDECODABLE = 13,
    CLOSE_STALL = 14,
};

class CRUPSession;

// Watches a TCP connect (and the proxy's answer).
class CConnectHandle : public CPollHandle {
public:
    explicit CConnectHandle(CRUPSession& session) : m_session(session) {}
    void OnEvent(int socket, unsigned events) override;

private:
    CRUPSession& m_session;
};

// Watches established sockets.
class CSessionHandle : public CPollHandle {
public:
    explicit CSessionHandle(CRUPSession& session) : m_session(session) {}
    void OnEvent(int socket, unsigned events) override;

private:
    CRUPSession& m_session;
};

struct RttMeasure {
    int last = 300;
    int max = 0;
    int64_t sum = 0;
    int count = 0;
    void Add(int value);
};

class CRUPSession {
public:
    CRUPSession(CNetWork& network, uint32_t id, bool noDelay);
    virtual ~CRUPSession();
    CRUPSession(const CRUPSession&) = delete;
    CRUPSession& operator=(const CRUPSession&) = delete;

    // The process-wide id counter, from a random 31-bit start.
    static uint32_t NextId();

    uint32_t Id() const { return m_id; }
    uint16_t Flags() const { return m_flags; }
    bool Has(uint16_t flag) const { return (m_flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_flags = on ? uint16_t(m_flags | flag) : uint16_t(m_flags & ~flag); }
    bool Started() const { return Has(SES_STARTED); }
    bool Ended() const { return Has(SES_ENDED); }
    SessionTimer& Timer() { return m_timer; }
    CRUPSocketMgr& Sockets() { return m_sockets; }
    CRUPBuffer* RecvBuffer() { return m_recvBuffer.get(); }
    CRUPBuffer* SendBuffer() { return m_sendBuffer.get(); }
    CRUPMgr* Mgr() { return m_mgr.get(); }
    const CRUPStat& Stat() const { return m_stat; }
    uint32_t LastReceive() const { return m_lastReceive; }
    uint32_t PingInterval() const { return m_pingInterval; }
    int Window() const { return m_window; }
    int SocketHandle();

    void SetHelloValue(uint32_t value) { m_helloValue = value; }
    void SetHelloPayload(const uint8_t* data, size_t length) { m_helloPayload.assign(data, data + length); }

    bool Start(int window);
    int SendHello();
    void Write(const uint8_t* data, size_t length);
    void SendData(bool force);
    void CheckResend(uint32_t now);
    void SendPing(uint32_t now);
    // The round-trip tick: path probes, and the acknowledgement on every fifth tick.
    void OnRttTick(bool fifth);
    // The receive pass; true when it reached its limit and stays in the list.
    bool ProcessRecv();
    void Close(int flag, int reason);
    // Closes for a failure the game is told of; the first one's words stay in Failure().
    void Fail(int flag, int reason, const char* format, ...) __attribute__((format(printf, 4, 5)));
    const std::string& Failure() const { return m_failure; }
    // Leaves the sockets unread while on; the time the session was held counts as heard from.
    void HoldReading(bool on);
    int GetRttList(int* output, int capacity);
    void PrintStat(uint32_t seconds);
    // Flushes the TCP sockets with queued bytes.
    void FlushTcp();
    void CheckProxy(uint64_t now);

    // Socket input and output (the poll handlers).
    void OnConnectEvent(int socket, unsigned events);
    void OnSessionEvent(int socket, unsigned events);

private:
    void sendSlot(RUPSlot& slot, CSocket* socket);
    void sendSingle(const RUPSingle* packet, CSocket* socket);
    void writeTcp(CTCPSocket& socket);
    bool sendUdp(CUDPSocket& socket, uint8_t* packet, size_t size, uint8_t type);
    void refreshPing(RUPSlot& slot);
    void written(uint8_t type, size_t size, bool tcp, RUPSlot* slot);
    void flushTcp(CTCPSocket& socket);
    void readTcp(CTCPSocket& socket);
    void readUdp(CUDPSocket& socket);
    // bytes: the packet as it came (a duplicate's slot holds the one placed before it).
    void onRecvPacket(RUPSlot& slot, RUPPlace place, int path, const uint8_t* bytes);
    void onDuplicate(bool wantsAck);
    // A numbered packet past the window (its slot still holds one not delivered): true when
    // it is dropped. Logged once a session; on TCP nothing sends it again, so the session ends.
    bool overrun(const RUPHeader& header, bool tcp);
    // TCP bytes that are no packet (not merely the start of one): the stream cannot go on.
    void refuseStream(const uint8_t* bytes, size_t available, int socket);
    void handleError(int code, bool sending);
    void socketAbnormal(int code);
    void acknowledge();
    void deliver(uint32_t sn, RUPSlot& slot, bool& appended);
    void onHelloAck(RUPSlot& slot);
    void onPingReply(RUPSlot& slot);
    // A stored re-hello: a client refuses it; the accepting side answers for the session it
    // names when key and token match.
    void handleReHello();

    CNetWork& m_network;
    SessionTimer m_timer;
    int m_role;
    uint32_t m_id;
    uint16_t m_flags = 0;
    int m_window = 0;
    uint32_t m_helloValue = 1;
    std::vector<uint8_t> m_helloPayload;
    std::unique_ptr<CRUPMgr> m_mgr;
    std::unique_ptr<CRUPBuffer> m_sendBuffer;
    std::unique_ptr<CRUPBuffer> m_recvBuffer;
    CConnectHandle m_connectHandle;
    CSessionHandle m_sessionHandle;
    CRUPSocketMgr m_sockets;
    int m_lastPath = -1;
    uint64_t m_createdMs;
    uint32_t m_lastReceive;
    uint32_t m_lastPing;
    uint32_t m_pingInterval;
    uint32_t m_lastAcked = 0;
    RttMeasure m_pingRtt, m_pathRtt, m_rawRtt;
    std::string m_failure;
    bool m_overrunLogged = false;
    int m_reportedRtt = 300;
    CRUPStat m_stat;
};

}  // namespace ZNet
