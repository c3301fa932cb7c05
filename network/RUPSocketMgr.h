#pragma once
// A transport session's paths: up to three server addresses, each with an optional proxy and
// one TCP or UDP socket, their round-trip estimates and the choice of the active path.
#include <cstdint>
#include <memory>

#include "network/ZNetPoll.h"
#include "network/ZNetSocket.h"

namespace ZNet {

struct RUPPath {
    sockaddr_storage server{};
    sockaddr_storage proxy{};
    std::unique_ptr<CSocket> socket;
    bool connecting = false;
    bool useTcp = false;
    bool hasProxy = false;
    // The proxy's answer arrives on the non-blocking socket after the request went out.
    bool awaitingProxy = false;
    uint64_t proxyDeadline = 0;
    int proxyGot = 0;
    uint8_t proxyAnswer[8] = {};
    int index = 0;
    int probeCount = 0;
    uint32_t lastProbeTime = 0;
    int srtt = 0;
    int rttvar = 0;
    int rto = 0;
    bool sampled = false;
};

enum class ConnectStep { Failed, Connected, AwaitingProxy };

class CRUPSocketMgr {
public:
    static constexpr int kMaxPaths = 3;

    CRUPSocketMgr(CPoll& poll, CPollHandle& connectHandle, CPollHandle& sessionHandle, bool noDelay);
    virtual ~CRUPSocketMgr();

    bool AddSocketInfo(bool useTcp, const sockaddr_storage& server, const sockaddr_storage& proxy);
    // Creates and connects the path's socket; false when the path is left without one.
    bool CreateSocket(int index);
    // The socket's connect completed (or a UDP socket was made).
    ConnectStep OnConnect(int socket);
    // Reads what the proxy answered so far.
    ConnectStep OnProxyReadable(int socket);
    // Fails paths whose proxy stayed silent past its deadline; true when one failed.
    bool CheckProxyTimeouts(uint64_t now);

    void RttSample(int index, uint32_t sample);
    // The active path after re-choosing it when needed; null when no path has a socket.
    RUPPath* Active();
    int ActiveIndex() const { return m_active; }
    int BestRtt() const { return m_bestRtt; }

    int PathCount() const { return m_count; }
    RUPPath& Path(int index) { return m_paths[index]; }
    RUPPath* PathOf(int socket);
    // Unwatches and closes the path's socket.
    void DestroySocket(RUPPath& path);
    void DestroyAll();

private:
    ConnectStep connected(RUPPath& path);

    CPoll& m_poll;
    CPollHandle& m_connectHandle;
    CPollHandle& m_sessionHandle;
    bool m_noDelay;
    RUPPath m_paths[kMaxPaths];
    int m_count = 0;
    int m_active = 0;
    int m_bestRtt = 0;
};

}  // namespace ZNet
