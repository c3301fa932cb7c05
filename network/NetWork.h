#pragma once
// The ZNet network object: the transport sessions of one side of a connection, their poller,
// their timer and work lists and the statistics. One Process call is one step of the whole
// machine; the client drives one session with it.
#include <cstdint>
#include <deque>
#include <list>
#include <vector>

#include "network/ZNetIdMap.h"
#include "network/ZNetPoll.h"

namespace ZNet {

class CRUPSession;

enum NetRole : int { ROLE_ACCEPT = 1, ROLE_CLIENT = 2 };
enum SessionEventKind : int { EVENT_STARTED = 1, EVENT_DATA = 2, EVENT_CLOSED = 3 };

struct SessionEvent {
    uint32_t id;
    int kind;
};

// Sent (0) and received (1) traffic of a network or a session.
struct CRUPStat {
    uint64_t tcpBytes[2] = {};
    uint64_t udpBytes[2] = {};
    uint64_t rupBytes[2] = {};
    uint64_t resends[2] = {};  // packets, bytes
    uint64_t packets[2][14] = {};
    uint64_t parseFailures = 0;
    uint64_t helloTimeouts = 0;
    int created = 0;
    int destroyed = 0;
    void Clear() { *this = CRUPStat{}; }
};

struct SessionTimer {
    uint32_t hello = 0;
    uint32_t disconnect = 0;
    uint32_t rtt = 0;
    int rttTicks = 0;
    uint32_t stat = 0;
    uint32_t resend = 0;
};

class CNetWork {
public:
    explicit CNetWork(int role);
    virtual ~CNetWork();
    CNetWork(const CNetWork&) = delete;
    CNetWork& operator=(const CNetWork&) = delete;

    virtual void OnSessionReleased(CRUPSession*) {}
    virtual void OnStepStart() {}

    int Role() const { return m_role; }
    CRUPSession* CreateSession();
    // Adds the path, makes sockets for paths without one, starts the session with the window
    // and sends the hello at once on UDP.
    bool StartClientSession(CRUPSession& session, bool useTcp, const char* host, int port, const char* proxyHost,
                            int proxyPort, int window);
    CRUPSession* FindSession(uint32_t id) const;

    void Process(int wait);

    uint32_t Now() const { return uint32_t(m_nowMs); }
    uint64_t NowMs() const { return m_nowMs; }
    uint32_t StepCount() const { return m_steps; }
    CPoll& Poll() { return m_poll; }
    CRUPStat& Stat() { return m_stat; }

    void QueueEvent(uint32_t id, int kind) { m_events.push_back({id, kind}); }
    std::vector<SessionEvent>& Events() { return m_events; }
    // The session is done: it is deleted at the next step.
    void Release(CRUPSession& session);

    void JoinSendList(CRUPSession& session);
    void JoinTcpSendList(CRUPSession& session);
    void JoinRecvList(CRUPSession& session);
    void JoinResendList(CRUPSession& session, uint32_t deadline);
    void LeaveResendList(CRUPSession& session);

private:
    void readClock();
    void deleteQueued();
    void runTimers(int counts[10]);
    void writeNetStat(uint32_t seconds);
    void closeAll(int flag, int reason);

    int m_role;
    ZNetIdMap m_map;
    std::list<CRUPSession*> m_sessions;
    uint32_t m_helloTimeout, m_disconnectTimeout, m_rttInterval, m_statInterval;
    uint64_t m_nowMs = 0;
    uint32_t m_steps = 0;
    uint64_t m_lastStepEnd = 0;
    uint64_t m_lastNetStat = 0;
    uint64_t m_lastRatio = 0;
    uint32_t m_stepsAtRatio = 0;
    std::list<CRUPSession*> m_hello, m_disconnect, m_rtt, m_statList, m_resend;
    std::deque<CRUPSession*> m_send, m_tcpSend, m_recv;
    std::vector<CRUPSession*> m_deleteQueue;
    std::vector<SessionEvent> m_events;
    CPoll m_poll;
    CRUPStat m_stat;
};

// The client's network object: one transport session, its pointer cleared at the step after
// it was released.
class CNetClient : public CNetWork {
public:
    CNetClient() : CNetWork(ROLE_CLIENT) {}
    void OnSessionReleased(CRUPSession* session) override;
    void OnStepStart() override;
    CRUPSession* Session() const { return m_session; }
    void SetSession(CRUPSession* session) { m_session = session; }

private:
    CRUPSession* m_session = nullptr;
    bool m_released = false;
};

}  // namespace ZNet
