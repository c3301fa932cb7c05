/*
 * Advances the sessions of one network side in steps. Each Process call frees sessions released
 * earlier, waits in the poller, then runs due timers and queued send, resend and receive work,
 * with a cap per list. The lists hold raw pointers to sessions this object owns, so Release just
 * queues a session, and the next step takes it off the lists before deleting it. Deadlines are
 * compared with a cached clock value, not with a fresh reading per session.
 */
#include "network/NetWork.h"

#include <algorithm>

#include "network/NetClock.h"
#include "network/RUPSession.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"

namespace ZNet {
namespace {

// The signed difference stays right when the 32-bit millisecond clock wraps: deadline 5 and now
// 4294967290 give 11, still to come. Zero or less means due. It holds for distances below 2^31 ms,
// about 24 days.
int32_t until(uint32_t deadline, uint32_t now) { return int32_t(deadline - now); }

// Runs the due entries of a periodic list, at most limit; handled entries get their next
// deadline from handle and move, as a block, to the end.
template <typename Handle>
int runPeriodic(std::list<CRUPSession*>& list, uint32_t now, int limit, uint32_t SessionTimer::*deadline,
                uint32_t interval, Handle handle) {
    std::list<CRUPSession*> done;
    int count = 0;
    while (!list.empty() && count < limit) {
        CRUPSession* session = list.front();
        // Entries behind the first one not yet due are not looked at. CreateSession appends with
        // one fixed interval per list, which keeps its lists in deadline order.
        if (until(session->Timer().*deadline, now) > 0) break;
        done.splice(done.end(), list, list.begin());
        // Counted from now, not from the missed deadline, so a late pass causes no burst of
        // catch-up runs: deadline 1000, interval 500 and now 1700 give 2200. Handled entries wait
        // in done, so one pass does not run them twice.
        session->Timer().*deadline = now + interval;
        ++count;
        handle(*session);
    }
    list.splice(list.end(), done);
    return count;
}

template <typename Handle>
int runWork(std::deque<CRUPSession*>& list, uint16_t flag, int limit, Handle handle) {
    int count = 0;
    while (!list.empty() && count < limit) {
        CRUPSession* session = list.front();
        list.pop_front();
        // Cleared before the handler runs, because the Join methods return at once while the flag
        // is set. A session that queues itself again goes to the tail and may run again in this
        // pass, within limit.
        session->SetFlag(flag, false);
        ++count;
        handle(*session);
    }
    return count;
}

}  // namespace

CNetWork::CNetWork(int role) : m_role(role) {
    if (!IsConfigInited()) Assert("config not inited");
    m_map.Init(GetConfig(LIMIT_SES_MAPHASH), GetConfig(LIMIT_SES_MAPBUFF), "NetWork");
    m_helloTimeout = GetConfig(TIMEOUT_SES_HELLO);
    m_disconnectTimeout = GetConfig(TIMEOUT_SES_DISCONNECT);
    m_rttInterval = GetConfig(INTERVAL_SES_RTT);
    m_statInterval = GetConfig(INTERVAL_SES_STAT);
    // With a disconnect time-out of 10000 a ping interval of 5000 is accepted and 5001 asserts.
    if (m_rttInterval > m_disconnectTimeout / 2)
        Assert("ping interval %d must less disconnect interval %d", int(m_rttInterval), int(m_disconnectTimeout));
    // Without this reading the first Process would measure its stall from zero and could fail
    // sessions for a pause that did not happen.
    readClock();
    m_lastStepEnd = m_nowMs;
    m_lastNetStat = m_lastRatio = m_nowMs / 1000;
}

CNetWork::~CNetWork() {
    readClock();
    if (m_nowMs / 1000 - m_lastNetStat >= GetConfig(INTERVAL_NET_STAT)) writeNetStat(uint32_t(m_nowMs / 1000));
    // Closing comes first, as deleteQueued frees just what is in the delete queue. The virtual
    // hooks are CNetWork's own empty ones here, because the derived part is already destroyed.
    closeAll(0, CLOSE_NETWORK_GONE);
    deleteQueued();
}

void CNetWork::readClock() { m_nowMs = engine::net::netNowMs(); }

CRUPSession* CNetWork::CreateSession() {
    auto* session = new CRUPSession(*this, CRUPSession::NextId(), GetConfig(FLAG_TCP_NODELAY) != 0);
    m_map.Insert(session->Id(), session);
    SessionTimer& timer = session->Timer();
    const uint32_t now = Now();
    timer.hello = now + m_helloTimeout;
    timer.disconnect = now + m_disconnectTimeout;
    timer.rtt = now + m_rttInterval;
    timer.stat = now + m_statInterval;
    m_sessions.push_back(session);
    for (auto* list : {&m_hello, &m_disconnect, &m_rtt, &m_statList}) list->push_back(session);
    ++m_stat.created;
    return session;
}

CRUPSession* CNetWork::FindSession(uint32_t id) const { return static_cast<CRUPSession*>(m_map.Find(id)); }

bool CNetWork::StartClientSession(CRUPSession& session, bool useTcp, const char* host, int port, const char* proxyHost,
                                  int proxyPort, int window) {
    sockaddr_storage server{}, proxy{};
    AddressFromText(host, port, server);
    if (proxyHost && *proxyHost)
        AddressFromText(proxyHost, proxyPort, proxy);
    else
        AddressFromText("0.0.0.0", 0, proxy);
    if (server.ss_family != 0) session.Sockets().AddSocketInfo(useTcp, server, proxy);
    CRUPSocketMgr& sockets = session.Sockets();
    for (int i = 0; i < sockets.PathCount(); ++i)
        if (!sockets.Path(i).socket) sockets.CreateSocket(i);
    session.Start(window);
    RUPPath* active = sockets.Active();
    if (active && !active->useTcp) session.SendHello();
    return active != nullptr;
}

void CNetWork::Release(CRUPSession& session) {
    // The hook runs on every call, while the search keeps a session released twice from being
    // queued, and so deleted, twice.
    OnSessionReleased(&session);
    if (std::find(m_deleteQueue.begin(), m_deleteQueue.end(), &session) == m_deleteQueue.end())
        m_deleteQueue.push_back(&session);
}

void CNetWork::JoinSendList(CRUPSession& session) {
    // The flag mirrors membership in m_send, so a session is queued once without a search; runWork
    // clears it on taking the session out.
    if (session.Has(SES_IN_SEND)) return;
    session.SetFlag(SES_IN_SEND, true);
    m_send.push_back(&session);
}

void CNetWork::JoinTcpSendList(CRUPSession& session) {
    if (session.Has(SES_IN_TCPSEND)) return;
    session.SetFlag(SES_IN_TCPSEND, true);
    m_tcpSend.push_back(&session);
}

void CNetWork::JoinRecvList(CRUPSession& session) {
    if (session.Has(SES_IN_RECV)) return;
    session.SetFlag(SES_IN_RECV, true);
    m_recv.push_back(&session);
}

void CNetWork::JoinResendList(CRUPSession& session, uint32_t deadline) {
    // A session already waiting keeps its deadline: after a join for 1000, a join for 1200 is
    // ignored.
    if (session.Has(SES_IN_RESEND)) return;
    session.SetFlag(SES_IN_RESEND, true);
    session.Timer().resend = deadline;
    m_resend.push_back(&session);
}

void CNetWork::LeaveResendList(CRUPSession& session) {
    if (!session.Has(SES_IN_RESEND)) return;
    session.SetFlag(SES_IN_RESEND, false);
    m_resend.remove(&session);
}

void CNetWork::deleteQueued() {
    std::vector<CRUPSession*> queue;
    // After the swap, a Release made while sessions are being destroyed lands in the emptied
    // member queue for the next call, not in the vector being walked.
    queue.swap(m_deleteQueue);
    for (CRUPSession* session : queue) {
        m_map.Erase(session->Id());
        // A leftover entry would be used after the delete. Removing an absent session does
        // nothing, so the flags need no test.
        for (auto* list : {&m_sessions, &m_hello, &m_disconnect, &m_rtt, &m_statList, &m_resend}) list->remove(session);
        for (auto* work : {&m_send, &m_tcpSend, &m_recv}) work->erase(std::remove(work->begin(), work->end(), session), work->end());
        delete session;
        ++m_stat.destroyed;
    }
}

void CNetWork::closeAll(int flag, int reason) {
    const std::list<CRUPSession*> sessions = m_sessions;
    for (CRUPSession* session : sessions) session->Close(flag, reason);
}

void CNetWork::runTimers(int counts[10]) {
    const uint32_t now = Now();
    // A proxy that stays silent fails its path before the hello's own time-out is judged.
    if (m_role == ROLE_CLIENT)
        for (CRUPSession* session : m_sessions) session->CheckProxy(m_nowMs);
    // Hello: one-shot.
    int hello = 0;
    // Each session is judged once, as its entry is popped and not put back. At most 100 go per
    // step; the rest wait at the front for the next.
    while (!m_hello.empty() && hello < 100) {
        CRUPSession* session = m_hello.front();
        if (until(session->Timer().hello, now) > 0) break;
        m_hello.pop_front();
        ++hello;
        if (!session->Started()) {
            ++m_stat.helloTimeouts;
            session->Fail(0, CLOSE_HELLO_TIMEOUT, "the server did not answer the hello within TIMEOUT_SES_HELLO (%u ms)",
                          m_helloTimeout);
        }
    }
    counts[1] = hello;
    counts[2] = runPeriodic(m_disconnect, now, 100, &SessionTimer::disconnect, m_disconnectTimeout,
                            [&](CRUPSession& s) {
                                // The deadline sets when to look, but the test is the time since
                                // the last receipt. With a time-out of 10000, a session made at 0
                                // and last heard at 1000 passes at 10000 and fails at 20000.
                                if (!s.Ended() && !s.Has(SES_HELD) && now - s.LastReceive() > m_disconnectTimeout)
                                    s.Fail(1, CLOSE_IDLE, "nothing came from the server for TIMEOUT_SES_DISCONNECT (%u ms)",
                                           m_disconnectTimeout);
                            });
    counts[3] = runPeriodic(m_rtt, now, 100, &SessionTimer::rtt, m_rttInterval, [&](CRUPSession& s) {
        if (s.Ended()) return;
        // Ticks count from 1 to 5 and start over, so the 5th, 10th and 15th pass true to
        // OnRttTick.
        const bool fifth = ++s.Timer().rttTicks >= 5;
        if (fifth) s.Timer().rttTicks = 0;
        if (s.Has(SES_NO_SOCKET) || !s.Sockets().Active()) {
            s.Fail(1, CLOSE_NO_SOCKET, "no connection to the server is left");
            return;
        }
        s.OnRttTick(fifth);
    });
    counts[4] = runPeriodic(m_statList, now, 50, &SessionTimer::stat, m_statInterval,
                            [&](CRUPSession& s) { s.PrintStat(uint32_t(m_nowMs / 1000)); });
    if (m_role == ROLE_CLIENT)
        for (CRUPSession* session : m_sessions) session->SendPing(now);
    counts[5] = runWork(m_send, SES_IN_SEND, int(GetConfig(LIMIT_SES_SENDCNT)), [](CRUPSession& s) { s.SendData(false); });
    // Unlike in the work lists, a checked session goes back into the list and is due again 30 ms
    // later.
    counts[6] = runPeriodic(m_resend, now, int(GetConfig(LIMIT_SES_RESENDCNT)), &SessionTimer::resend, 30,
                            [&](CRUPSession& s) { s.CheckResend(now); });
    counts[7] = runWork(m_tcpSend, SES_IN_TCPSEND, int(GetConfig(LIMIT_SES_TCPSENDCNT)), [](CRUPSession& s) { s.FlushTcp(); });
    counts[8] = runWork(m_recv, SES_IN_RECV, int(GetConfig(LIMIT_SES_RECVCNT)), [this](CRUPSession& s) {
        // True asks for another turn: the session joins the tail, behind the others already
        // waiting.
        if (s.ProcessRecv()) JoinRecvList(s);
    });
}

void CNetWork::Process(int wait) {
    ++m_steps;
    const uint64_t previous = m_nowMs;
    readClock();
    if (m_nowMs == 0) Assert("NetWork::Process time error");
    // The order matters: CNetClient drops its session pointer in this hook, and deleteQueued then
    // frees that session. Swapped, Session() would point at freed memory in between.
    OnStepStart();
    deleteQueued();
    PollTimes times;
    const uint64_t beforePoll = engine::net::netNowMs();
    const int polled = m_poll.Wait(wait, &times);
    readClock();
    int counts[10] = {};
    // Measured from the end of the last step, so the poll's own wait counts too: a wait longer
    // than TIMEOUT_FRAME_DISCONNECT would itself fail the sessions.
    if (const uint64_t stall = m_nowMs - m_lastStepEnd; stall > GetConfig(TIMEOUT_FRAME_DISCONNECT)) {
        const std::list<CRUPSession*> sessions = m_sessions;
        for (CRUPSession* session : sessions)
            session->Fail(1, CLOSE_STALL, "Process was not called for %llu ms, more than TIMEOUT_FRAME_DISCONNECT (%u)",
                          (unsigned long long)stall, GetConfig(TIMEOUT_FRAME_DISCONNECT));
        counts[0] = int(m_sessions.size());
    }
    runTimers(counts);
    readClock();
    const uint64_t length = m_nowMs - m_lastStepEnd;
    if (length >= GetConfig(TIMEOUT_NET_FRAME))
        Log(LOG_INFO,
            "newwork%d frametimeout%d %d %d(%d) last:%d garbage:%d session:%d(%d %d,%d,%d,%d,%d,%d,%d(%d),%d) "
            "poll:%d(%d)(%d %d,%d,%d)",
            m_role, int(length), int(m_steps), int(m_nowMs), int(previous), int(beforePoll - m_lastStepEnd),
            int(m_deleteQueue.size()), int(m_sessions.size()), counts[0], counts[1], counts[2], counts[3], counts[4],
            counts[5], counts[6], counts[7], int(m_resend.size()), counts[8], polled, wait, int(times.afterWait - beforePoll),
            int(times.afterCollect - times.afterWait), int(m_nowMs - times.afterCollect), m_poll.Count());
    const uint64_t seconds = m_nowMs / 1000;
    if (seconds - m_lastNetStat >= GetConfig(INTERVAL_NET_STAT)) {
        writeNetStat(uint32_t(seconds));
        m_lastNetStat = seconds;
    }
    if (seconds - m_lastRatio >= GetConfig(INTERVAL_FRAMERATIO)) {
        const uint32_t since = m_steps - m_stepsAtRatio;
        // At least 1, so an interval of 0 cannot lead to a division by zero; 600 steps in 10
        // seconds log a rate of 60.
        const uint64_t span = std::max<uint64_t>(seconds - m_lastRatio, 1);
        FileLogAlways("debug/znet_debug.txt", "network frameratio %d %d %d", int(m_steps), int(since), int(since / span));
        m_lastRatio = seconds;
        m_stepsAtRatio = m_steps;
    }
    m_lastStepEnd = m_nowMs;
}

void CNetWork::writeNetStat(uint32_t seconds) {
    // Counter index 0 is sent and 1 received. The client prints received first and the accepting
    // side sent first, so the byte columns of both give server-to-client traffic first.
    const int a = m_role == ROLE_CLIENT ? 1 : 0;
    const int b = 1 - a;
    const auto& s = m_stat;
    const auto& p = s.packets;
    auto u = [](uint64_t v) { return (unsigned long long)v; };
    Log(LOG_INFO,
        "network%d %d %d %d stat tcp(%llu,%llu) udp(%llu,%llu) rup(%llu,%llu) resend(%llu,%llu) pkg(%llu,%llu "
        "hello:%llu/%llu,%llu/%llu ping:%llu,%llu,%llu data:%llu/%llu ack:%llu/%llu qack:%llu/%llu rtt:%llu/%llu "
        "rttack:%llu/%llu srtt:%llu/%llu) socket(%d,%d) session(%d,%d,%d)",
        m_role, int(seconds), int(m_steps), int(seconds - m_lastNetStat), u(s.tcpBytes[a]), u(s.tcpBytes[b]),
        u(s.udpBytes[a]), u(s.udpBytes[b]), u(s.rupBytes[a]), u(s.rupBytes[b]), u(s.resends[0]), u(s.resends[1]),
        u(s.parseFailures), u(s.helloTimeouts), u(p[a][RUP_HELLO]), u(p[b][RUP_HELLO]), u(p[a][RUP_HELLO_ACK]),
        u(p[b][RUP_HELLO_ACK]), u(p[a][RUP_PING]), u(p[b][RUP_PING_REPLY]), u(p[a][RUP_PING_REPLY_ACK]), u(p[a][RUP_DATA]),
        u(p[b][RUP_DATA]), u(p[a][RUP_DATA_ACK]), u(p[b][RUP_DATA_ACK]), u(p[a][RUP_QUICK_ACK]), u(p[b][RUP_QUICK_ACK]),
        u(p[a][RUP_PATH_PROBE]), u(p[b][RUP_PATH_PROBE_REPLY]), u(p[a][RUP_PATH_PROBE_REPLY]), u(p[b][RUP_PATH_PROBE]),
        u(p[a][RUP_RTT_REPORT]), u(p[b][RUP_RTT_REPORT]), CSocket::OpenCount(), CSocket::OpenUdpCount(),
        int(m_sessions.size()), s.created, s.destroyed);
    m_stat.Clear();
}

// The pointer stays until the next step begins, so code running after Process can still reach the
// released session.
void CNetClient::OnSessionReleased(CRUPSession*) { m_released = true; }

void CNetClient::OnStepStart() {
    if (!m_released) return;
    m_released = false;
    m_session = nullptr;
}

}  // namespace ZNet
