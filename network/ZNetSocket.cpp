#include "network/ZNetSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "platform/ByteCopy.h"

namespace ZNet {
namespace {

int g_openSockets = 0;
int g_openUdpSockets = 0;
thread_local int t_lastCode = 0;
thread_local int t_lastErrno = 0;

int fail() {
    t_lastErrno = errno;
    t_lastCode = SocketCodeOf(errno);
    return -1;
}

const char* codeText(int code) {
    switch (code) {
    case 0: return "";
    case 10004: return "Blocking call cancelled";
    case 10014: return "The system detected an invalid pointer CAddress in attempting to use a pointer argument in a call";
    case 10022: return "app version not supported by DLL";
    case 10024: return "no file descriptors available";
    case 10035: return "socket marked as non-blocking and SO_LINGER set not 0";
    case 10036: return "Blocking operation in progress";
    case 10038: return "descriptor is not a socket";
    case 10041: return "protocol wrong type for this socket";
    case 10043: return "specified protocol not supported";
    case 10044: return "socket type not supported for CAddress family";
    case 10047: return "CAddress family not supported";
    case 10048: return "CAddress already in use";
    case 10049: return "CAddress not available";
    case 10050: return "Network subsystem failed";
    case 10053: return "connection aborted";
    case 10054: return "connection reset";
    case 10055: return "no buffer space available";
    case 10057: return "not connected";
    case 10060: return "connection timed out";
    case 10061: return "connection refused";
    case 10064: return "host down";
    case 10065: return "host unreachable";
    case 10091: return "WinSock not present or not responding";
    case 10092: return "version of WinSock not supported";
    case 10093: return "WSA Startup not initialized";
    case 11001: return "Authoritive: Host not found";
    case 11002: return "Non-authoritive: host not found or server failure";
    case 11003: return "Non-recoverable: refused or not implemented";
    case 11004: return "Valid name, no data record for type";
    default: return nullptr;
    }
}

int logged(int result, const char* format, int socket, int value, bool withValue) {
    if (result >= 0) return result;
    const std::string text = SocketErrorText(t_lastCode);
    if (withValue)
        Log(LOG_ERROR, format, socket, value, text.c_str());
    else
        Log(LOG_ERROR, format, socket, text.c_str());
    return result;
}

int setInt(int handle, int level, int name, int value) {
    return setsockopt(handle, level, name, &value, sizeof value) == 0 ? 0 : fail();
}

int getInt(int handle, int level, int name, int& value) {
    socklen_t length = sizeof value;
    return getsockopt(handle, level, name, &value, &length) == 0 ? 0 : fail();
}

}  // namespace

int SocketCodeOf(int err) {
    switch (err) {
    case 0: return 0;
    case EWOULDBLOCK:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EINTR: return 10004;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EALREADY: return 10036;
    case ENOTSOCK:
    case EBADF: return 10038;
    case EPROTOTYPE: return 10041;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return 10055;
    case ENOTCONN: return 10057;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH:
    case ENETUNREACH: return WSAEHOSTUNREACH;
    default: return err;  // no Windows code: shown as "Error Code"
    }
}

int LastSocketCode() { return t_lastCode; }

std::string SystemReason(int code) {
    if (t_lastErrno != 0 && SocketCodeOf(t_lastErrno) == code) return std::strerror(t_lastErrno);
    return SocketErrorText(code);
}

std::string SocketErrorText(int code) {
    char text[160];
    if (const char* known = codeText(code))
        std::snprintf(text, sizeof text, "(%d) %s", code, known);
    else
        std::snprintf(text, sizeof text, "(%d) Error Code %d", code, code);
    return text;
}

bool AddressFromText(const char* host, int port, sockaddr_storage& address) {
    std::memset(&address, 0, sizeof address);
    std::string text = host ? host : "";
    if (const size_t zone = text.find('%'); zone != std::string::npos) text.resize(zone);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
        return true;
    }
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
        return true;
    }
    std::memset(&address, 0, sizeof address);
    FileLog(LOG_ERROR, "znet.txt", "addr err: %s:%d", host ? host : "", port);
    return false;
}

socklen_t AddressLength(const sockaddr_storage& address) {
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    else if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    return text;
}

int AddressPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return 0;
}

bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    const auto& x = reinterpret_cast<const sockaddr_in&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in&>(b);
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
}

// --- CSocket ---

CSocket::CSocket() = default;

CSocket::~CSocket() {
    if (m_ownsHandle) Close();
}

bool CSocket::open(int family, int type) {
    m_handle = ::socket(family, type | SOCK_CLOEXEC, 0);
    if (m_handle < 0) {
        fail();
        return false;
    }
    ++g_openSockets;
    m_udp = type == SOCK_DGRAM;
    if (m_udp) ++g_openUdpSockets;
    return true;
}

int CSocket::OpenCount() { return g_openSockets; }
int CSocket::OpenUdpCount() { return g_openUdpSockets; }

int CSocket::GetSendBuffer() {
    int value = 0;
    const int result = getInt(m_handle, SOL_SOCKET, SO_SNDBUF, value);
    return logged(result, "[CSocket::GetSendBuffer] %d getsockopt SO_SNDBUF err:%s", m_handle, 0, false) < 0 ? -1 : value;
}

int CSocket::GetRecvBuffer() {
    int value = 0;
    const int result = getInt(m_handle, SOL_SOCKET, SO_RCVBUF, value);
    return logged(result, "[CSocket::GetRecvBuffer] %d getsockopt SO_RCVBUF err:%s", m_handle, 0, false) < 0 ? -1 : value;
}

int CSocket::GetError() {
    int value = 0;
    const int result = getInt(m_handle, SOL_SOCKET, SO_ERROR, value);
    if (logged(result, "[CSocket::GetError] %d GetError err: %s", m_handle, 0, false) < 0) return -1;
    if (value != 0) t_lastErrno = value;
    return SocketCodeOf(value);
}

int CSocket::SetNoBlock(bool on) {
    const int flags = fcntl(m_handle, F_GETFL, 0);
    const int result = flags < 0 || fcntl(m_handle, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0 ? fail() : 0;
    return logged(result, "[CSocket::SetNoBlock] %d %d SetNoBlock err:%s", m_handle, on ? 1 : 0, true);
}

int CSocket::SetNoDelay() {
    return logged(setInt(m_handle, IPPROTO_TCP, TCP_NODELAY, 1), "[CSocket::SetNoDelay] %d %d SetNoDelay err:%s",
                  m_handle, 1, true);
}

int CSocket::SetReuseAddress() {
    return logged(setInt(m_handle, SOL_SOCKET, SO_REUSEADDR, 1),
                  "[CSocket::SetReuseAddress] %d %d SetReuseAddress err:%s", m_handle, 1, true);
}

int CSocket::SetSendBuffer(int size) {
    return logged(setInt(m_handle, SOL_SOCKET, SO_SNDBUF, size),
                  "[CSocket::SetSendBuffer] %d %d setsockopt SO_SNDBUF err:%s", m_handle, size, true);
}

int CSocket::SetRecvBuffer(int size) {
    return logged(setInt(m_handle, SOL_SOCKET, SO_RCVBUF, size),
                  "[CSocket::SetRecvBuffer] %d %d setsockopt SO_RCVBUF err:%s", m_handle, size, true);
}

int CSocket::Close() {
    if (m_handle < 0) return 0;
    const int handle = m_handle;
    const bool udp = m_udp;
    m_handle = -1;
    --g_openSockets;
    if (udp) --g_openUdpSockets;
    return logged(::close(handle) == 0 ? 0 : fail(), "[CSocket::Close] %d close socket err:%s", handle, 0, false);
}

// --- CTCPSocket ---

int CTCPSocket::Write(const uint8_t* data, int length, int flags) {
    const ssize_t sent = ::send(m_handle, data, size_t(length), flags | MSG_NOSIGNAL);
    return sent < 0 ? fail() : int(sent);
}

int CTCPSocket::Read(uint8_t* buffer, int size, int flags) {
    const ssize_t got = ::recv(m_handle, buffer, size_t(size), flags);
    return got < 0 ? fail() : int(got);
}

bool CTCPSocket::AppendSend(const uint8_t* data, int length) {
    if (length > SendRoom()) return false;
    engine::copyBytes(m_send + m_sendUsed, data, size_t(length));
    m_sendUsed += length;
    return true;
}

int CTCPSocket::Flush() {
    if (m_sendUsed == 0) return 0;
    const int sent = Write(m_send, m_sendUsed, 0);
    if (sent < 0) return -1;
    std::memmove(m_send, m_send + sent, size_t(m_sendUsed - sent));
    m_sendUsed -= sent;
    return m_sendUsed;
}

int CTCPSocket::RecvCapacity() const {
    const uint32_t limit = std::min(GetConfig(LIMIT_RECVBUFF_TCPACCEPTSOCKET), GetConfig(LIMIT_RECVBUFF_CONNECTSOCKET));
    return int(std::max<uint32_t>(limit, 512u));
}

uint8_t* CTCPSocket::RecvBuffer() {
    if (!m_recv) m_recv = std::make_unique<uint8_t[]>(size_t(RecvCapacity()));
    return m_recv.get();
}

bool CTCPSocket::SetRecvRemain(const uint8_t* bytes, int length) {
    if (length < 0 || length > RecvCapacity()) {
        Assert("CTCPSocket::SetRecvRemain failed");
        return false;
    }
    uint8_t* buffer = RecvBuffer();
    if (bytes && length) std::memmove(buffer, bytes, size_t(length));
    m_recvUsed = length;
    return true;
}

// --- CUDPSocket ---

bool CUDPSocket::Create(int family) { return open(family, SOCK_DGRAM); }

int CUDPSocket::Write(const uint8_t* data, int length, int flags) {
    const ssize_t sent = ::sendto(m_handle, data, size_t(length), flags | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&m_server), AddressLength(m_server));
    return sent < 0 ? fail() : int(sent);
}

int CUDPSocket::Read(uint8_t* buffer, int size, int flags) {
    const ssize_t got = ::recv(m_handle, buffer, size_t(size), flags);
    return got < 0 ? fail() : int(got);
}

uint8_t* CUDPSocket::RecvBuffer() {
    if (!m_recv) m_recv = std::make_unique<uint8_t[]>(kRecvBufferSize);
    return m_recv.get();
}

int CUDPSocket::ReceiveFrom(sockaddr_storage& from, socklen_t& fromLength) {
    fromLength = sizeof from;
    const ssize_t got = ::recvfrom(m_handle, RecvBuffer(), kRecvBufferSize, 0, reinterpret_cast<sockaddr*>(&from),
                                   &fromLength);
    return got < 0 ? fail() : int(got);
}

}  // namespace ZNet
