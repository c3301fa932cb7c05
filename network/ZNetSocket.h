#pragma once
// The ZNet library's sockets: a TCP stream with its batching send buffer and receive
// remainder, and a UDP socket bound to its server address. Failures carry the Windows Sockets
// codes the library's messages and rules are written for.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ZNet {

enum SocketCode : int {
    WSAEWOULDBLOCK = 10035,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTUNREACH = 10065,
};

// The code for an errno value (its negative when it has none).
int SocketCodeOf(int err);
// The code of the calling thread's last socket failure.
int LastSocketCode();
// "(code) text" as every socket message renders a code.
std::string SocketErrorText(int code);
// The system's own words for the thread's last socket failure (a failed call, or the pending
// error GetError read) when it has this code; else SocketErrorText.
std::string SystemReason(int code);

// Numeric IPv6 or IPv4 text (a "%" suffix cut off); logs "addr err" and leaves the address
// empty (family 0) when it is neither.
bool AddressFromText(const char* host, int port, sockaddr_storage& address);
socklen_t AddressLength(const sockaddr_storage& address);
std::string AddressText(const sockaddr_storage& address);
int AddressPort(const sockaddr_storage& address);
bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b);

class CSocket {
public:
    CSocket();
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    virtual bool IsTcp() const = 0;
    // The count, or -1 with the code in LastSocketCode().
    virtual int Write(const uint8_t* data, int length, int flags) = 0;
    virtual int Read(uint8_t* buffer, int size, int flags) = 0;

    int Handle() const { return m_handle; }
    const sockaddr_storage& ServerAddress() const { return m_server; }
    void SetServerAddress(const sockaddr_storage& address) { m_server = address; }
    uint32_t NextSn() const { return m_nextSn; }
    void SetNextSn(uint32_t sn) { m_nextSn = sn; }

    // Each gives the call's result and logs its failure.
    int GetSendBuffer();
    int GetRecvBuffer();
    int GetError();
    int SetNoBlock(bool on);
    int SetNoDelay();
    int SetReuseAddress();
    int SetSendBuffer(int size);
    int SetRecvBuffer(int size);
    int Close();

    static int OpenCount();
    static int OpenUdpCount();

protected:
    bool open(int family, int type);

    int m_handle = -1;
    bool m_ownsHandle = true;
    bool m_udp = false;
    sockaddr_storage m_server{};
    uint32_t m_nextSn = 0;
};

class CTCPSocket : public CSocket {
public:
    static constexpr int kSendBufferSize = 16384;

    bool Create(int family) { return open(family, SOCK_STREAM); }
    bool IsTcp() const override { return true; }
    int Write(const uint8_t* data, int length, int flags) override;
    int Read(uint8_t* buffer, int size, int flags) override;

    // Room left in the send buffer, and appending to it (false when it does not fit).
    int SendRoom() const { return kSendBufferSize - m_sendUsed; }
    bool AppendSend(const uint8_t* data, int length);
    int SendUsed() const { return m_sendUsed; }
    // Sends the used part; the count left, or -1 with the code in LastSocketCode().
    int Flush();

    int RecvCapacity() const;
    // Copies bytes (when given) to the start of the remainder and sets its used length.
    bool SetRecvRemain(const uint8_t* bytes, int length);
    uint8_t* RecvBuffer();
    int RecvUsed() const { return m_recvUsed; }

private:
    uint8_t m_send[kSendBufferSize];
    int m_sendUsed = 0;
    std::unique_ptr<uint8_t[]> m_recv;
    int m_recvUsed = 0;
};

class CUDPSocket : public CSocket {
public:
    static constexpr int kRecvBufferSize = 1280;

    bool Create(int family);
    bool IsTcp() const override { return false; }
    int Write(const uint8_t* data, int length, int flags) override;
    int Read(uint8_t* buffer, int size, int flags) override;
    // recvfrom into the datagram buffer; the count, or below 1 on failure or nothing.
    int ReceiveFrom(sockaddr_storage& from, socklen_t& fromLength);
    uint8_t* RecvBuffer();

private:
    std::unique_ptr<uint8_t[]> m_recv;
};

}  // namespace ZNet
