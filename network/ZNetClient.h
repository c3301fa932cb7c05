#pragma once
// The ZNet client layer: the session that runs the seed handshake and the stream framing over
// one transport session, the client that owns sessions by id, and the client-to-server client
// the script object drives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/NetWork.h"
#include "network/ZNetCodec.h"
#include "network/ZNetIdMap.h"
#include "network/ZNetStream.h"

namespace ZNet {

class CRUPSession;

class CSessionDelegate {
public:
    virtual ~CSessionDelegate() = default;
    virtual void OnSessionConnected(uint32_t id) = 0;
    virtual void OnSessionData(uint32_t id, const uint8_t* data, size_t length) = 0;
    virtual void OnSessionClosed(uint32_t id) = 0;
    // False while the receiver holds as much as it takes: the session leaves the rest unread.
    virtual bool SessionAccepting(uint32_t) { return true; }
};

enum SessionState : uint8_t { SESSION_STARTING = 0, SESSION_CONNECTED = 1, SESSION_CLOSED = 2 };

class CClientSession {
public:
    virtual ~CClientSession() = default;
    virtual void Process(int wait) = 0;
    virtual void SetProxy(const char* host, int port) = 0;
    virtual int Connect(const char* host, int port, bool useTcp) = 0;
    virtual int SetTcpNoDelay(int flag) = 0;
    virtual int Send(const uint8_t* data, int length) = 0;
    virtual int SendRaw(const uint8_t* data, int length) = 0;
    virtual int GetRttList(int* output, int capacity) = 0;

    uint32_t id = 0;
    void* userData = nullptr;
    bool startFlag = false;
    bool notify = true;
    uint8_t state = SESSION_STARTING;
};

class CClientSessionV1 : public CClientSession {
public:
    CClientSessionV1(uint32_t sessionId, CSessionDelegate* delegate);
    ~CClientSessionV1() override;

    void Process(int wait) override;
    void SetProxy(const char* host, int port) override;
    int Connect(const char* host, int port, bool useTcp) override;
    int SetTcpNoDelay(int flag) override;
    int Send(const uint8_t* data, int length) override;
    int SendRaw(const uint8_t* data, int length) override;
    int GetRttList(int* output, int capacity) override;

    CRUPSession* Transport() const { return m_net.Session(); }
    const CClientCodec& Codec() const { return m_codec; }

private:
    int checkSendable();
    void receive();
    void hold(bool on);
    // False while the seed block is incomplete or after it failed.
    bool seedStep();
    // Ends the session for a fault of the server's stream, in words for the error output.
    void close(const std::string& why);
    void closed();
    // The one error line of a session that ended for a failure.
    void report(bool wasConnected);
    int writeFrame(uint8_t type, const uint8_t* body, int length);

    CSessionDelegate* m_delegate;
    CNetClient m_net;
    CClientCodec m_codec;
    CStreamReader m_stream;
    bool m_seedHandled = false;
    // Frames wait in the transport while the receiver is full.
    bool m_heldBack = false;
    std::string m_server;  // host:port
    std::string m_failure;
    std::string m_proxyHost;
    int m_proxyPort = 0;
    uint8_t m_proxyAnswer[8] = {};
    bool m_viaProxy = false;
};

class CClient : public CSessionDelegate {
public:
    class ClientDelegate {
    public:
        virtual ~ClientDelegate() = default;
        virtual void OnConnected(void* userData) = 0;
        virtual void OnRecv(void* userData, const uint8_t* data, size_t length) = 0;
        virtual void OnDisconnected(void* userData) = 0;
        virtual bool Accepting(void*) { return true; }
    };

    explicit CClient(ClientDelegate* delegate);
    ~CClient() override;

    uint32_t CreateSession(void* userData);
    CClientSession* FindSession(uint32_t id) const { return static_cast<CClientSession*>(m_sessions.Find(id)); }
    int Connect(uint32_t id, const char* host, int port, bool useTcp);
    void Disconnect(uint32_t id);
    int Send(uint32_t id, const uint8_t* data, int length);
    int GetRttList(uint32_t id, int* output, int capacity);
    void Process(int wait);

    void OnSessionConnected(uint32_t id) override;
    void OnSessionData(uint32_t id, const uint8_t* data, size_t length) override;
    void OnSessionClosed(uint32_t id) override;
    bool SessionAccepting(uint32_t id) override;

private:
    void removeClosed();

    ZNetIdMap m_sessions;
    ClientDelegate* m_delegate;
    std::vector<uint32_t> m_closed;
    uint32_t m_nextId = 1;
};

class CClientInterface {
public:
    virtual ~CClientInterface() = default;
    virtual void Process(int) {}
    virtual int Send(const uint8_t*, int) { return 0; }
    virtual void Disconnect() {}
    virtual int GetType() = 0;
};

// What a session reports to the script object (its user data).
class ConnectionSink {
public:
    virtual ~ConnectionSink() = default;
    virtual void OnConnected() = 0;
    virtual void OnRecv(const uint8_t* data, size_t length) = 0;
    virtual void OnDisconnected() = 0;
    // False while as many packets wait as it keeps.
    virtual bool Accepting() const { return true; }
};

class CCSConnectClient : public CClientInterface {
public:
    class CClientDelegate : public CClient::ClientDelegate {
    public:
        void OnConnected(void* userData) override { static_cast<ConnectionSink*>(userData)->OnConnected(); }
        void OnRecv(void* userData, const uint8_t* data, size_t length) override {
            static_cast<ConnectionSink*>(userData)->OnRecv(data, length);
        }
        void OnDisconnected(void* userData) override { static_cast<ConnectionSink*>(userData)->OnDisconnected(); }
        bool Accepting(void* userData) override { return static_cast<ConnectionSink*>(userData)->Accepting(); }
    };

    explicit CCSConnectClient(ConnectionSink* sink);

    void Process(int wait) override { m_client.Process(wait); }
    int Send(const uint8_t* data, int length) override { return m_client.Send(m_session, data, length); }
    void Disconnect() override { m_client.Disconnect(m_session); }
    int GetType() override { return 1; }

    int Connect(const char* host, int port, bool useTcp) { return m_client.Connect(m_session, host, port, useTcp); }
    void SetProxy(const char* host, int port);
    int SetTcpNoDelay(int flag);
    int GetRttList(int* output, int capacity) { return m_client.GetRttList(m_session, output, capacity); }
    uint32_t SessionId() const { return m_session; }
    CClient& Client() { return m_client; }

private:
    CClientDelegate m_delegate;
    CClient m_client;
    uint32_t m_session;
};

// Starts the library once per process: the configuration defaults.
void Init();

}  // namespace ZNet
