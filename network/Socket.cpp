/*
 * Drives one TCP link through resolving, connecting, traffic and closing without blocking on the
 * socket. Connect and ConnectAsync both lead to connectTo, and while the state is kConnecting each
 * GetState call runs CheckConnect until the outcome is known. Once connected, GetState moves bytes
 * between the kernel and the two rings, which the owner fills and drains. state_ decides what a
 * poll does; generation_, resolving_ and self_ together keep a late resolver answer away from a
 * newer connect or a destroyed socket.
 */
#include "network/Socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "network/NetClock.h"
#include "network/NetLog.h"
#include "platform/ByteCopy.h"

namespace engine::net {
namespace {

// Owns the list getaddrinfo allocates, so connectTo must be done with the entries before the last
// holder lets go.
struct AddressList {
    addrinfo* list = nullptr;
    int error = 0;
    ~AddressList() {
        if (list) freeaddrinfo(list);
    }
};

// Blocks until the resolver answers, but touches nothing except its arguments, which is what lets
// a worker run it. AF_UNSPEC admits both IPv4 and IPv6 addresses.
void resolve(const std::string& host, int port, AddressList& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    out.error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &out.list);
}

bool setOption(int sock, int level, int name) {
    int on = 1;
    return setsockopt(sock, level, name, &on, sizeof(on)) == 0;
}

// EINPROGRESS is the normal answer of a non-blocking connect; the other two mean that a send or
// receive has to wait.
bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

}  // namespace

// self_ owns a pointer to this object, not the object itself. Jobs hold a weak_ptr to it, and the
// destructor nulls the pointer for a job that has already locked it.
CSocket::CSocket() : self_(std::make_shared<CSocket*>(this)) {}

CSocket::~CSocket() {
    *self_ = nullptr;
    closeHandle();
}

// The value -1 marks no socket, so a repeated call cannot close a descriptor number that the
// system has since given to something else.
void CSocket::closeHandle() {
    if (sock_ >= 0) ::close(sock_);
    sock_ = -1;
}

void CSocket::Close() {
    closeHandle();
    sendRing_.Clear();
    recvRing_.Clear();
    state_ = kIdle;
}

// Unlike Close, this leaves both rings alone, so bytes received before the failure can still be
// read; Disconnect or the next connect clears them.
void CSocket::CloseWithError() {
    closeHandle();
    state_ = kError;
}

void CSocket::failConnect() {
    Close();
    // Written after Close, which sets kIdle.
    state_ = kConnectFailed;
    connecting_ = false;
}

void CSocket::logConnectFailure(const char* reason) const {
    netError("ERROR: connect to %s:%d failed: %s", host_.c_str(), port_, reason);
}

void CSocket::failResolve(const char* reason) {
    connectResult_ = reason;
    netError("%s:(%s)", netMessageFilled(7, host_ + ":" + std::to_string(port_)).c_str(), reason);
    logConnectFailure(reason);
    failConnect();
}

void CSocket::logLinkFailure(const char* call, ssize_t result, int error) const {
    if (result == 0)
        netError("CSocket::%s-->net disconnect error, server %s:%d closed the connection", call, host_.c_str(), port_);
    else
        netError("CSocket::%s-->net error code:%d, server %s:%d: %s", call, error, host_.c_str(), port_,
                 std::strerror(error));
}

void CSocket::Connect(const std::string& host, int port) {
    Close();
    // Makes a resolver answer still on its way stale: a job started under generation 4 finds 5 and
    // returns.
    ++generation_;
    resolving_ = false;
    host_ = host;
    port_ = port;
    AddressList addresses;
    resolve(host, port, addresses);
    if (addresses.error != 0) {
        failResolve(gai_strerror(addresses.error));
        return;
    }
    connectTo(addresses.list);
}

void CSocket::ConnectAsync(const std::string& host, int port, int timeoutSeconds) {
    Close();
    ++generation_;
    connectTimeout_ = timeoutSeconds;
    connecting_ = true;
    host_ = host;
    port_ = port;
    connectStart_ = netNowMs();
    state_ = kConnecting;
    resolving_ = true;
    // Held by both lambdas, so the addresses outlive this call and are freed once neither is left.
    auto addresses = std::make_shared<AddressList>();
    std::weak_ptr<CSocket*> owner = self_;
    const uint32_t generation = generation_;
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kNetworkWorker)->enqueue(
        [addresses, host, port] { resolve(host, port, *addresses); },
        [owner, generation, addresses](void*) {
            std::shared_ptr<CSocket*> alive = owner.lock();
            CSocket* socket = alive ? *alive : nullptr;
            // A later connect, a disconnect or a time-out has overtaken this one.
            if (!socket || socket->generation_ != generation || !socket->resolving_ || socket->state_ != kConnecting) return;
            socket->resolving_ = false;
            if (addresses->error != 0) {
                socket->failResolve(gai_strerror(addresses->error));
                return;
            }
            socket->connectTo(addresses->list);
        });
}

// Tries the addresses in the resolver's order until one connects or is under way. A failure stores
// its reason and moves on, so when none is left connectResult_ tells of the latest one.
void CSocket::connectTo(const addrinfo* addresses) {
    for (const addrinfo* at = addresses; at; at = at->ai_next) {
        const int sock = ::socket(at->ai_family, at->ai_socktype, at->ai_protocol);
        if (sock < 0) {
            connectResult_ = "create socket failed!";
            continue;
        }
        const char* failure = nullptr;
        // The descriptor's other flags are read first and kept. Non-blocking mode has to be set
        // before connect, which would otherwise wait for the server.
        const int flags = fcntl(sock, F_GETFL, 0);
        if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0)
            failure = "set FIONBIO failed!";
        else if (!setOption(sock, SOL_SOCKET, SO_KEEPALIVE))
            failure = "setsockopt:keep alive failed!";
        else if (!setOption(sock, IPPROTO_TCP, TCP_NODELAY))
            failure = "setsockopt:no delay failed!";
        if (failure) {
            connectResult_ = failure;
            ::close(sock);
            continue;
        }
        netLogId(8, ":(%s)", host_.c_str());
        if (::connect(sock, at->ai_addr, at->ai_addrlen) == 0) {
            sock_ = sock;
            state_ = kConnected;
            connectResult_ = "connect success";
            connecting_ = false;
            return;
        }
        if (wouldBlock(errno)) {
            // The handshake goes on in the kernel, and CheckConnect reads its outcome in later
            // polls.
            sock_ = sock;
            state_ = kConnecting;
            return;
        }
        // Saved at once, because the string and logging calls below may change errno.
        const int error = errno;
        connectResult_ = "connect faild,error code:" + std::to_string(error);
        logConnectFailure(std::strerror(error));
        ::close(sock);
    }
    failConnect();
}

void CSocket::CheckConnect() {
    // The time counts from ConnectAsync, so it covers resolving too. With 5 s the limit is 5 *
    // 1000 = 5000 ms: an elapsed 5000 still waits, 5001 fails. Zero or less sets no limit, and the
    // cast makes the product 64 bits wide.
    if (connectTimeout_ > 0 && netNowMs() - connectStart_ > static_cast<uint64_t>(connectTimeout_) * 1000) {
        Close();
        state_ = kConnectFailed;
        netLog("connect timeout");
        connectResult_ = "connect timeout";
        logConnectFailure(("no answer within " + std::to_string(connectTimeout_) + " s").c_str());
        connectTimeout_ = 0;
        connectStart_ = 0;
        resolving_ = false;
        connecting_ = false;
        return;
    }
    // Until the name is resolved sock_ is -1, which FD_SET must not get.
    if (resolving_) return;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(sock_, &writable);
    FD_SET(sock_, &failed);
    // A zero time makes select look once and return at once.
    timeval zero{};
    const int ready = ::select(sock_ + 1, nullptr, &writable, &failed, &zero);
    if (ready < 0) {
        const int error = errno;
        Close();
        state_ = kConnectFailed;
        connectResult_ = "connect select error";
        logConnectFailure(std::strerror(error));
        connecting_ = false;
        return;
    }
    if (ready == 0) return;
    // Linux reports a failed connect as writable too: SO_ERROR tells the outcome.
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(sock_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        connectResult_ = "connect getsockopt error";
        netLog("%s", connectResult_.c_str());
        logConnectFailure(std::strerror(errno));
        failConnect();
        return;
    }
    if (error == 0) {
        state_ = kConnected;
        connectResult_ = "connect success";
        connecting_ = false;
        return;
    }
    connectResult_ = "getsocketopt error code" + std::to_string(error);
    netLog("%s", connectResult_.c_str());
    logConnectFailure(std::strerror(error));
    failConnect();
}

// Moves the ring's bytes to sendScratch_ and hands them to the kernel. Without flushAll one
// successful call is enough: if 600 of 1000 bytes are taken, the 400 from offset 600 return to the
// ring. With flushAll it goes on until all are taken or the kernel accepts no more. False means
// the link failed and was closed.
bool CSocket::Send(bool flushAll) {
    if (sendRing_.size() == 0) return true;
    if (sendScratch_.empty()) sendScratch_.resize(sendRing_.capacity());
    const size_t total = sendRing_.TakeAll(sendScratch_.data());
    size_t sent = 0;
    // What the socket does not take now waits at the ring's start for the next poll.
    auto keepRest = [&] {
        if (uint8_t* room = sendRing_.Reserve(total - sent)) std::memcpy(room, sendScratch_.data() + sent, total - sent);
        else netErrorId(0, "%s", "");
        return true;
    };
    while (sent < total) {
        // MSG_NOSIGNAL turns a broken link into an EPIPE error instead of SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(sock_, sendScratch_.data() + sent, total - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            if (!flushAll && sent < total) return keepRest();
            continue;
        }
        if (n < 0 && wouldBlock(errno)) return keepRest();
        const int error = errno;
        logLinkFailure("Send", n, error);
        lastError_ = "Send:" + std::to_string(n == 0 ? 0 : error);
        CloseWithError();
        return false;
    }
    return true;
}

bool CSocket::Read(bool checkFirst) {
    if (checkFirst) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(sock_, &readable);
        timeval zero{};
        if (::select(sock_ + 1, &readable, nullptr, nullptr, &zero) < 0 && !wouldBlock(errno)) {
            state_ = kError;
            lastError_ = "Check Socket Error:" + std::to_string(errno);
            return false;
        }
    }
    const size_t room = recvRing_.FreeTail();
    // A recv of length 0 returns 0, which would look like the server closing the link. With a full
    // ring the data waits in the kernel instead.
    if (room == 0) return true;
    // Claims the whole free tail so that recv writes straight into the ring, then gives back what
    // was not used: with 4096 claimed and 100 received, 3996 go back.
    uint8_t* into = recvRing_.Reserve(room);
    const ssize_t n = ::recv(sock_, into, room, 0);
    if (n > 0) {
        recvRing_.Unreserve(room - static_cast<size_t>(n));
        return true;
    }
    recvRing_.Unreserve(room);
    const int error = n == 0 ? 0 : errno;
    if (n < 0 && wouldBlock(error)) return true;
    logLinkFailure("Read", n, error);
    CloseWithError();
    lastError_ = "Read:" + std::to_string(error);
    return false;
}

int CSocket::GetState() {
    switch (state_) {
    case kConnected:
        // MaskCheckSocket turns the order round for one poll: receiving comes first, and sending
        // follows if it succeeded. Otherwise sending leads, and a failed send skips the read
        // because the socket is closed.
        if (checkBeforeRead_) {
            checkBeforeRead_ = false;
            if (Read(true)) Send(false);
        } else if (Send(false)) {
            Read(false);
        }
        break;
    case kConnecting:
        CheckConnect();
        break;
    case kClosing:
        if (sendRing_.size() > 0 && sock_ >= 0) Send(true);
        // Send may have changed the state to kError, so it is tested again. Unread bytes hold back
        // the close until their reader has taken them, unless the socket is already gone.
        if (state_ == kClosing && (recvRing_.size() == 0 || sock_ < 0)) Close();
        break;
    default:
        break;
    }
    return state_;
}

void CSocket::Disconnect() {
    switch (state_) {
    case kIdle:
        break;
    case kConnectFailed:
    case kError:
        sendRing_.Clear();
        recvRing_.Clear();
        state_ = kIdle;
        break;
    default:
        resolving_ = false;
        connecting_ = false;
        state_ = kClosing;
        break;
    }
}

// All or nothing: a packet that does not fit is not queued in part.
size_t CSocket::QueueRaw(const uint8_t* bytes, size_t n) {
    uint8_t* room = sendRing_.Reserve(n);
    if (!room) return 0;
    copyBytes(room, bytes, n);
    return n;
}

std::string CSocket::TakeLastError() {
    std::string text = std::move(lastError_);
    lastError_ = "none";
    return text;
}

}  // namespace engine::net
