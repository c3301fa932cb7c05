/*
 * Opens and tears down the sockets of up to three paths and picks the one to send on. A path is
 * added by AddSocketInfo, then opened by CreateSocket; UDP is ready at once, while TCP waits for
 * the poll to report the connect through the connect handle, and for the proxy's answer if there
 * is one. Once a path is up its socket is watched by the session handle instead. Round-trip
 * samples feed the per-path estimates from which Active chooses. The poll and both handles are
 * held by reference and must outlive this object.
 */
#include "network/RUPSocketMgr.h"

#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "network/NetClock.h"
#include "network/RUPPacket.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"

namespace ZNet {
namespace {

std::string endpoint(const sockaddr_storage& address) { return AddressText(address); }

// The 16-byte request: all bits set, "ZN@T", the server's IPv4 address and its port.
void proxyRequest(const sockaddr_storage& server, uint8_t out[16]) {
    // Needs an IPv4 server, because the address is read as a sockaddr_in; AddSocketInfo refuses a
    // proxy for anything else. The IP keeps the byte order it has in the sockaddr, while the port
    // fills four bytes, low byte first: 8080 (0x1F90) goes out as 90 1F 00 00.
    WriteLE32(out, 0xFFFFFFFFu);
    std::memcpy(out + 4, "ZN@T", 4);
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(server);
    std::memcpy(out + 8, &v4.sin_addr.s_addr, 4);
    WriteLE32(out + 12, uint32_t(AddressPort(server)));
}

}  // namespace

CRUPSocketMgr::CRUPSocketMgr(CPoll& poll, CPollHandle& connectHandle, CPollHandle& sessionHandle, bool noDelay)
    : m_poll(poll), m_connectHandle(connectHandle), m_sessionHandle(sessionHandle), m_noDelay(noDelay) {}

// The paths' own pointers would release the sockets, but only DestroyAll also takes them off the
// poll, which would otherwise keep watching dead handles.
CRUPSocketMgr::~CRUPSocketMgr() { DestroyAll(); }

// A proxy port of 0 means no proxy. Both refusals come before the count is raised, so a failed
// call leaves the path list as it was.
bool CRUPSocketMgr::AddSocketInfo(bool useTcp, const sockaddr_storage& server, const sockaddr_storage& proxy) {
    if (m_count >= kMaxPaths) return false;
    const int proxyPort = AddressPort(proxy);
    if (proxyPort != 0 && server.ss_family != AF_INET) {
        Log(LOG_ERROR, "AddSocketInfo failed, proxy only support ipv4 server, server:%s(%d)", endpoint(server).c_str(),
            AddressPort(server));
        return false;
    }
    RUPPath& path = m_paths[m_count];
    path = RUPPath{};
    path.server = server;
    path.proxy = proxy;
    path.useTcp = useTcp;
    path.hasProxy = proxyPort != 0;
    path.index = m_count++;
    // Seeds the estimate so that a path has usable timings before its first real sample: srtt 100,
    // rttvar 50, rto 100 + 2 * 50 = 200. The count must already include the path, or RttSample
    // ignores the index.
    RttSample(path.index, 100);
    Log(LOG_INFO, "AddSocketInfo %d %s(%d) %s(%d)", useTcp ? 1 : 0, endpoint(server).c_str(), AddressPort(server),
        proxyPort ? endpoint(proxy).c_str() : "0.0.0.0", proxyPort);
    return true;
}

// The path keeps its socket only if the connect is under way or the socket is UDP; on the other
// exits the local pointer releases it. An existing socket must be destroyed first, since it is not
// replaced here.
bool CRUPSocketMgr::CreateSocket(int index) {
    if (index < 0 || index >= m_count) {
        Assert("CRUPSocketMgr::CreateSocket fail %d %d", index, m_count);
        return false;
    }
    RUPPath& path = m_paths[index];
    if (path.socket) {
        Assert("CRUPSocketMgr::CreateSocket fail");
        return false;
    }
    const sockaddr_storage& target = path.hasProxy ? path.proxy : path.server;
    std::unique_ptr<CSocket> socket;
    bool made = false;
    if (path.useTcp) {
        auto tcp = std::make_unique<CTCPSocket>();
        made = tcp->Create(target.ss_family);
        socket = std::move(tcp);
    } else {
        auto udp = std::make_unique<CUDPSocket>();
        made = udp->Create(target.ss_family);
        socket = std::move(udp);
    }
    if (!made) {
        Log(LOG_ERROR, "CreateSocket Socket fd error %s(%d)", endpoint(target).c_str(), AddressPort(target));
        return false;
    }
    socket->SetServerAddress(path.server);
    socket->SetNoBlock(true);
    socket->SetSendBuffer(int(GetConfig(LIMIT_SENDBUFF_CONNECTSOCKET)));
    socket->SetRecvBuffer(int(GetConfig(LIMIT_RECVBUFF_CONNECTSOCKET)));
    path.connecting = true;
    // UDP has no connect to wait for, so OnConnect runs directly. The socket has to be in the path
    // by then, because OnConnect looks the path up by handle.
    if (!path.useTcp) {
        path.socket = std::move(socket);
        return OnConnect(path.socket->Handle()) != ConnectStep::Failed;
    }
    if (m_noDelay) socket->SetNoDelay();
    const int result = ::connect(socket->Handle(), reinterpret_cast<const sockaddr*>(&target), AddressLength(target));
    const int code = result == 0 ? 0 : SocketCodeOf(errno);
    // The usual outcome: the connect is in progress, and the poll will report its end to the
    // connect handle.
    if (result != 0 && code == WSAEWOULDBLOCK) {
        path.socket = std::move(socket);
        m_poll.WatchConnect(path.socket->Handle(), &m_connectHandle);
        return true;
    }
    // A non-blocking connect that ends at once is treated as failed, as the library always did.
    if (result == 0)
        Log(LOG_ERROR, "connect %s(%d) failed with error1, but succeeded %d", endpoint(target).c_str(),
            AddressPort(target), code);
    else
        Log(LOG_ERROR, "connect %s(%d) failed with error2, but succeeded, %d", endpoint(target).c_str(),
            AddressPort(target), code);
    path.connecting = false;
    return false;
}

RUPPath* CRUPSocketMgr::PathOf(int socket) {
    for (int i = 0; i < m_count; ++i)
        if (m_paths[i].socket && m_paths[i].socket->Handle() == socket) return &m_paths[i];
    return nullptr;
}

// Consumes the connecting flag, so a second call for the same connect fails. A Failed result
// leaves the socket in the path; destroying it is up to the caller.
ConnectStep CRUPSocketMgr::OnConnect(int socket) {
    RUPPath* path = PathOf(socket);
    if (!path) {
        Log(LOG_ERROR, "connect fail fd%d no info", socket);
        return ConnectStep::Failed;
    }
    if (!path->connecting) {
        Log(LOG_INFO, "connect fail %s(%d) %d %d", endpoint(path->server).c_str(), AddressPort(path->server),
            path->connecting ? 1 : 0, socket);
        return ConnectStep::Failed;
    }
    path->connecting = false;
    path->socket->SetReuseAddress();
    // Only TCP through a proxy has a request to send first. A UDP path with a proxy counts as
    // connected right away.
    if (!(path->useTcp && path->hasProxy)) return connected(*path);
    uint8_t request[16];
    proxyRequest(path->server, request);
    const int sent = path->socket->Write(request, 16, 0);
    if (sent < 0) {
        Log(LOG_ERROR, "send to proxy %s(%d) failed with error code:%s", endpoint(path->proxy).c_str(),
            AddressPort(path->proxy), SocketErrorText(LastSocketCode()).c_str());
        return ConnectStep::Failed;
    }
    // The rest of a partly written request is not sent later: anything but all 16 bytes in one
    // write fails the path.
    if (sent != 16) {
        Log(LOG_ERROR, "send to proxy %s(%d) incomplete", endpoint(path->proxy).c_str(), AddressPort(path->proxy));
        return ConnectStep::Failed;
    }
    path->awaitingProxy = true;
    path->proxyGot = 0;
    // CheckProxyTimeouts compares this with the time it is given, so its caller must use the same
    // millisecond clock.
    path->proxyDeadline = engine::net::netNowMs() + GetConfig(TIMEOUT_SES_HELLO);
    // Still the connect handle, because the next readable bytes are the proxy's answer and not
    // session data.
    m_poll.WatchRead(socket, &m_connectHandle);
    return ConnectStep::AwaitingProxy;
}

ConnectStep CRUPSocketMgr::OnProxyReadable(int socket) {
    RUPPath* path = PathOf(socket);
    if (!path || !path->awaitingProxy) return ConnectStep::Failed;
    // Asks for no more than is missing of the eight bytes, so session data right behind the answer
    // stays in the socket. If 3 bytes come first, the next read asks for 5.
    const int got = path->socket->Read(path->proxyAnswer + path->proxyGot, 8 - path->proxyGot, 0);
    if (got < 0 && LastSocketCode() == WSAEWOULDBLOCK) return ConnectStep::AwaitingProxy;
    if (got < 0) {
        Log(LOG_ERROR, "recv proxy ret %s(%d) failed with error code:%s", endpoint(path->proxy).c_str(),
            AddressPort(path->proxy), SocketErrorText(LastSocketCode()).c_str());
        return ConnectStep::Failed;
    }
    // The read asked for at least one byte, so zero means that the other end closed the
    // connection.
    if (got == 0) {
        Log(LOG_ERROR, "recv proxy ret %s(%d) incorrect", endpoint(path->proxy).c_str(), AddressPort(path->proxy));
        return ConnectStep::Failed;
    }
    path->proxyGot += got;
    if (path->proxyGot < 8) return ConnectStep::AwaitingProxy;
    path->awaitingProxy = false;
    return connected(*path);
}

bool CRUPSocketMgr::CheckProxyTimeouts(uint64_t now) {
    bool failed = false;
    for (int i = 0; i < m_count; ++i) {
        RUPPath& path = m_paths[i];
        // The signed difference makes a path due from the very millisecond of its deadline.
        // DestroySocket clears awaitingProxy, so one timeout is reported once.
        if (!path.awaitingProxy || static_cast<int64_t>(now - path.proxyDeadline) < 0) continue;
        Log(LOG_ERROR, "recv proxy ret %s(%d) failed with error code:%s", endpoint(path.proxy).c_str(),
            AddressPort(path.proxy), SocketErrorText(WSAETIMEDOUT).c_str());
        DestroySocket(path);
        failed = true;
    }
    return failed;
}

// Moves the socket from the connect handle to the session handle; from here on its input belongs
// to the session.
ConnectStep CRUPSocketMgr::connected(RUPPath& path) {
    CSocket& socket = *path.socket;
    m_poll.WatchRead(socket.Handle(), &m_sessionHandle);
    Log(LOG_INFO, "connect success %s(%d) %d %d Buffer:%d,%d", endpoint(path.server).c_str(), AddressPort(path.server),
        path.index, socket.Handle(), socket.GetRecvBuffer(), socket.GetSendBuffer());
    return ConnectStep::Connected;
}

void CRUPSocketMgr::DestroySocket(RUPPath& path) {
    if (!path.socket) return;
    // Must come before the reset, since the handle is needed to unwatch the socket. The addresses
    // and round-trip estimates stay, so CreateSocket can open the path again.
    if (m_poll.Has(path.socket->Handle())) m_poll.Del(path.socket->Handle());
    path.socket.reset();
    path.connecting = false;
    path.awaitingProxy = false;
}

void CRUPSocketMgr::DestroyAll() {
    for (int i = 0; i < m_count; ++i) DestroySocket(m_paths[i]);
}

// A smoothed estimate in integer arithmetic: srtt moves by an eighth towards the sample, rttvar by
// a quarter towards the deviation. After the seed of 100, a sample of 200 gives rttvar 50 + 25 -
// 12 = 63, srtt 100 + 25 - 12 = 113 and rto 113 + 126 = 239.
void CRUPSocketMgr::RttSample(int index, uint32_t sample) {
    if (index < 0 || index >= m_count) return;
    RUPPath& path = m_paths[index];
    // Capped at one hour in milliseconds, so the value fits an int and the sums below cannot
    // overflow.
    const int s = int(std::min<uint32_t>(sample, 3600000u));
    if (!path.sampled) {
        path.srtt = s;
        path.rttvar = s / 2;
        path.sampled = true;
    } else {
        // Uses the old srtt, so it has to run before srtt is updated.
        path.rttvar = path.rttvar + std::abs(s - path.srtt) / 4 - path.rttvar / 4;
        path.srtt = std::max(path.srtt + s / 8 - path.srtt / 8, 1);
    }
    // At least 50 is added to srtt, so a very steady path still gets some slack before its
    // timeout.
    const int spread = 2 * path.rttvar < 52 ? 50 : 2 * path.rttvar;
    path.rto = std::clamp(path.srtt + spread, 50, 6000);
    path.probeCount = 0;
}

// Sticks to the current path while it has a socket, even if another has become faster. Only when
// that socket is gone is the lowest srtt looked for.
RUPPath* CRUPSocketMgr::Active() {
    if (m_active < m_count && m_paths[m_active].socket) return &m_paths[m_active];
    int best = -1;
    for (int i = 0; i < m_count; ++i) {
        const RUPPath& path = m_paths[i];
        if (!path.socket) continue;
        // Paths that have only their seed tie at 100; UDP then wins over TCP, and otherwise the
        // lower index stays.
        if (best < 0 || path.srtt < m_paths[best].srtt ||
            (path.srtt == m_paths[best].srtt && !path.useTcp && m_paths[best].useTcp))
            best = i;
    }
    if (best < 0) {
        m_bestRtt = INT_MAX;
        return nullptr;
    }
    m_active = best;
    // Taken at the moment of choice; later samples do not change it until a path is chosen again.
    m_bestRtt = m_paths[best].srtt;
    return &m_paths[best];
}

}  // namespace ZNet
