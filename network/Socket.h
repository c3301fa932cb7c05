#pragma once
// The classic client's non-blocking TCP connection: a send ring and a receive ring of 640 KiB,
// the connect state machine and one receive and at most one send pass per poll. Game thread.
//   state 0 connected, 1 connecting, 2 idle, 3 connect failed, 4 closing (flush, then close),
//   5 error (closed after a send, receive or decompression failure)
#include <netdb.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/NetBuffer.h"

namespace engine::net {

class CSocket {
public:
    enum State { kConnected = 0, kConnecting = 1, kIdle = 2, kConnectFailed = 3, kClosing = 4, kError = 5 };

    CSocket();
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Resolves and starts the connect at once (the game thread waits for the resolver).
    void Connect(const std::string& host, int port);
    // Resolves on the network worker, then connects; the outcome is seen by later polls.
    void ConnectAsync(const std::string& host, int port, int timeoutSeconds);
    void CheckConnect();
    bool Send(bool flushAll);
    bool Read(bool checkFirst);
    // The poll.
    int GetState();
    void Disconnect();
    void Close();
    void CloseWithError();

    // Copies into the send ring as they are; n or 0 when there is no room.
    size_t QueueRaw(const uint8_t* bytes, size_t n);
    // Room for n bytes in the send ring, claimed; null when there is none.
    uint8_t* ReserveSend(size_t n) { return sendRing_.Reserve(n); }
    std::string TakeLastError();
    void SetLastError(std::string text) { lastError_ = std::move(text); }

    bool IsConnected() const { return state_ == kConnected; }
    bool IsConnecting() const { return connecting_; }
    size_t UnreadBytes() const { return recvRing_.size(); }
    int state() const { return state_; }
    const std::string& connectResult() const { return connectResult_; }
    // The server of the last connect started, for the lines that name it.
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    void MaskCheckSocket() { checkBeforeRead_ = true; }
    CNetBuffer& recvRing() { return recvRing_; }
    CNetBuffer& sendRing() { return sendRing_; }
    // Counts connects started (the client resets its decoder on each).
    uint32_t connectGeneration() const { return generation_; }

private:
    void connectTo(const addrinfo* addresses);
    void failConnect();
    // One line naming the server and the system's reason, beside the connect result's text.
    void logConnectFailure(const char* reason) const;
    // The resolver's failure: its line naming the server, then the connect's.
    void failResolve(const char* reason);
    // The error line of a send or receive that ended the link (result 0: the server closed it).
    void logLinkFailure(const char* call, ssize_t result, int error) const;
    void closeHandle();

    CNetBuffer sendRing_;
    CNetBuffer recvRing_;
    std::vector<uint8_t> sendScratch_;
    int sock_ = -1;
    int state_ = kIdle;
    std::string host_;
    int port_ = 0;
    int connectTimeout_ = 0;
    uint64_t connectStart_ = 0;
    std::string lastError_ = "none";
    std::string connectResult_;
    bool connecting_ = false;
    bool resolving_ = false;
    bool checkBeforeRead_ = false;
    uint32_t generation_ = 0;
    // Lets a resolver job that finishes after this socket is gone see it.
    std::shared_ptr<CSocket*> self_;
};

}  // namespace engine::net
