/*
 * Passes calls down from CCSConnectClient through CClient to a CClientSessionV1 and its transport,
 * and reports back up through the delegates. Process drives it: transport events lead to receive,
 * which first settles the seed exchange in seedStep and then delivers frames. Sends are refused
 * until that exchange has made the state SESSION_CONNECTED. A session that ends is queued by id in
 * m_closed and deleted later by removeClosed, so a delegate may call Disconnect from within a
 * callback.
 */
#include "network/ZNetClient.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "network/NetLog.h"
#include "network/RUPPacket.h"
#include "network/RUPSession.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "network/ZNetScheme.h"

namespace ZNet {
namespace {

// Game thread only: the encoded body shares the decoder's buffer.
uint8_t* codecBuffer() { return CStreamReader::CodecBuffer(); }

// 4 bytes of scheme reply, 8 for a proxy's answer and 13 that stay zero.
constexpr int kSeedReplyLength = 25;

}  // namespace

void Init() { InitDefaultConfig(); }

// --- CClientSessionV1 ---

CClientSessionV1::CClientSessionV1(uint32_t sessionId, CSessionDelegate* delegate) : m_delegate(delegate) {
    id = sessionId;
    m_net.SetSession(m_net.CreateSession());
}

// Closes the transport directly and not through closed(), so destruction itself sends the delegate
// no report.
CClientSessionV1::~CClientSessionV1() {
    if (CRUPSession* transport = Transport()) transport->Close(0, CLOSE_SELF);
}

// Has to come before Connect, which reads both values. A null or empty host means a direct
// connection.
void CClientSessionV1::SetProxy(const char* host, int port) {
    m_proxyHost = host ? host : "";
    m_proxyPort = port;
}

int CClientSessionV1::Connect(const char* host, int port, bool useTcp) {
    CRUPSession* transport = Transport();
    if (!transport) return -1;
    std::vector<uint8_t> offered;
    if (GetConfig(FLAG_CRYPTO_TYPE1)) offered.push_back(1);
    offered.push_back(3);
    offered.push_back(255);
    transport->SetHelloPayload(offered.data(), offered.size());
    transport->SetHelloValue(1);
    // Kept for seedStep, which then adds the proxy's answer to the seed reply.
    m_viaProxy = !m_proxyHost.empty();
    m_server = std::string(host ? host : "") + ":" + std::to_string(port);
    m_net.StartClientSession(*transport, useTcp, host, port, m_proxyHost.c_str(), m_proxyPort, 1024);
    return 0;
}

int CClientSessionV1::SetTcpNoDelay(int flag) {
    // StoreConfig is given no session, so this is a setting of the library rather than of this
    // session.
    StoreConfig(FLAG_TCP_NODELAY, flag ? 1 : 0);
    return 0;
}

int CClientSessionV1::GetRttList(int* output, int capacity) {
    CRUPSession* transport = Transport();
    return transport ? transport->GetRttList(output, capacity) : 0;
}

// Returns 0 when data may go out, otherwise the negative code that Send and SendRaw pass on. A
// transport that ended before it ever started passes over the -2 and yields -3.
int CClientSessionV1::checkSendable() {
    CRUPSession* transport = Transport();
    if (!transport) {
        SetLastError("Session is released");
        return -1;
    }
    // Until the seed is handled nothing may leave unciphered.
    if (!transport->Started() || state != SESSION_CONNECTED) {
        if (!transport->Ended()) {
            SetLastError("Session has not yet started, check connection stat before send data");
            return -2;
        }
    }
    if (transport->Ended()) {
        SetLastError("Session is ended");
        return -3;
    }
    return 0;
}

// The header carries the length before encoding, while the body goes out at its encoded size: the
// seed reply is announced as 25, then type 2. seedStep calls this directly, because checkSendable
// would refuse while the state is still SESSION_STARTING.
int CClientSessionV1::writeFrame(uint8_t type, const uint8_t* body, int length) {
    // Encoding overwrites the shared buffer, so a handler that sends from OnSessionData should
    // first be done with the bytes it was given.
    const int encoded = m_codec.Encode(body, size_t(length), codecBuffer(), kCodecBufferSize);
    if (encoded < 0) {
        SetLastError("Failed to encode sending data");
        return -4;
    }
    uint8_t header[5];
    WriteLE32(header, uint32_t(length));
    header[4] = type;
    CRUPSession* transport = Transport();
    transport->Write(header, 5);
    transport->Write(codecBuffer(), size_t(encoded));
    return 0;
}

int CClientSessionV1::Send(const uint8_t* data, int length) {
    if (const int refused = checkSendable()) return refused;
    if (length <= 0 || size_t(length) > kCodecBufferSize) {
        SetLastError("Failed to encode sending data");
        return -4;
    }
    return writeFrame(1, data, length);
}

// The bytes go out without header or encoding, yet still not before the seed exchange is over. A
// length of 0 or less writes nothing and returns 0.
int CClientSessionV1::SendRaw(const uint8_t* data, int length) {
    if (const int refused = checkSendable()) return refused;
    if (length > 0) Transport()->Write(data, size_t(length));
    return 0;
}

void CClientSessionV1::Process(int wait) {
    m_net.Process(wait);
    std::vector<SessionEvent> events;
    // Taken out first, so an event added during the callbacks waits for the next pass instead of
    // changing the list being walked.
    events.swap(m_net.Events());
    for (const SessionEvent& event : events) {
        if (event.kind == EVENT_DATA && Transport())
            receive();
        else if (event.kind == EVENT_CLOSED)
            closed();
    }
    // Held frames already lie in the transport and may bring no new data event, so each pass tries
    // them again.
    if (m_heldBack && Transport()) receive();
}

void CClientSessionV1::closed() {
    // A session that Disconnect has already marked closed stops here, so it is neither logged nor
    // queued again.
    if (state == SESSION_CLOSED) return;
    const bool wasConnected = state == SESSION_CONNECTED;
    state = SESSION_CLOSED;
    notify = true;
    report(wasConnected);
    m_delegate->OnSessionClosed(id);
}

void CClientSessionV1::report(bool wasConnected) {
    // A fault found in the stream goes before the transport's own text. With neither, the session
    // ended without a failure and no line is written.
    std::string why = m_failure;
    if (why.empty() && Transport()) why = Transport()->Failure();
    if (why.empty()) return;
    if (wasConnected)
        engine::net::netError("ERROR: C_znet connection to %s ended: %s", m_server.c_str(), why.c_str());
    else
        engine::net::netError("ERROR: C_znet connect to %s failed: %s", m_server.c_str(), why.c_str());
}

void CClientSessionV1::close(const std::string& why) {
    if (m_failure.empty()) m_failure = why;
    if (CRUPSession* transport = Transport()) transport->Close(0, CLOSE_SELF);
    closed();
}

void CClientSessionV1::hold(bool on) {
    m_heldBack = on;
    if (CRUPSession* transport = Transport()) transport->HoldReading(on);
}

void CClientSessionV1::receive() {
    if (state == SESSION_CLOSED) return;
    if (!m_seedHandled && !seedStep()) return;
    for (;;) {
        // Asked before each frame is read, so no frame is taken out that the receiver has no place
        // for; it stays in the transport until Process tries again.
        if (!m_delegate->SessionAccepting(id)) return hold(true);
        uint8_t type = 0;
        int length = 0;
        const uint8_t* body = nullptr;
        const StreamStep step = m_stream.ReadFrame(*Transport()->RecvBuffer(), m_codec, type, body, length);
        if (step == StreamStep::Failed) close(m_stream.Failure());
        // An incomplete frame ends the loop until more data comes. After a failure, close has
        // already run.
        if (step != StreamStep::Done) return hold(false);
        // Type 1 is delivered, type 3 is passed over silently, and any other type ends the
        // session.
        if (type == 1) {
            m_delegate->OnSessionData(id, body, size_t(length));
            // The callback may have disconnected. The session is then merely queued, so this
            // object still exists and can test its state.
            if (state == SESSION_CLOSED || !Transport()) return;
        } else if (type != 3) {
            Log(LOG_ERROR, "recv msgtype err: %d", type);
            close("a frame of type " + std::to_string(type) + ", which only a client sends");
            return;
        }
    }
}

bool CClientSessionV1::seedStep() {
    const StreamStep step = m_stream.ReadSeed(*Transport()->RecvBuffer());
    if (step == StreamStep::Failed) close(m_stream.Failure());
    if (step != StreamStep::Done) return false;
    const uint32_t seed = m_stream.Seed();
    const uint8_t compressType = m_stream.CompressType();
    const uint8_t cipherType = m_stream.CipherType();
    // Set before the steps that can fail, so the seed block is not read a second time.
    m_seedHandled = true;
    if (m_codec.InitCrypto(cipherType, seed) != 0) {
        Log(LOG_ERROR, "failed to init crypto %d %d", cipherType, int(seed));
        close("a seed of 0, which keys no cipher");
        return false;
    }
    if (compressType) m_codec.InitCompress(compressType);
    uint8_t reply[kSeedReplyLength] = {};
    // Cipher and compression are set up by now, so writeFrame already encodes this reply with
    // them.
    WriteLE32(reply, Scheme::ReplyOf(seed));
    if (m_viaProxy) {
        CRUPSocketMgr& sockets = Transport()->Sockets();
        // The answer fills bytes 4 to 11 of the reply; with several proxied paths the last one's
        // stays.
        for (int i = 0; i < sockets.PathCount(); ++i)
            if (sockets.Path(i).hasProxy) std::memcpy(reply + 4, sockets.Path(i).proxyAnswer, 8);
    }
    if (!Transport() || writeFrame(2, reply, kSeedReplyLength) != 0) {
        Log(LOG_ERROR, "recv seed err%d %d %d %d", -1, int(seed), compressType, cipherType);
        close("the seed reply could not be sent");
        return false;
    }
    if (state != SESSION_CLOSED) {
        // Set before the callback, so that OnSessionConnected can already send.
        state = SESSION_CONNECTED;
        m_delegate->OnSessionConnected(id);
    }
    // False if the callback disconnected, which keeps receive from reading on.
    return state == SESSION_CONNECTED && Transport();
}

// --- CClient ---

CClient::CClient(ClientDelegate* delegate) : m_delegate(delegate) {
    m_sessions.Init(GetConfig(LIMIT_SES_MAPHASH), GetConfig(LIMIT_SES_MAPBUFF), "zqnet");
}

// The map is emptied before the deletes, so a lookup made during them finds no session that is
// being destroyed.
CClient::~CClient() {
    std::vector<CClientSession*> sessions;
    m_sessions.ForEach([&](uint32_t, void* value) { sessions.push_back(static_cast<CClientSession*>(value)); });
    m_sessions.Clear();
    for (CClientSession* session : sessions) delete session;
}

uint32_t CClient::CreateSession(void* userData) {
    const uint32_t id = m_nextId++;
    auto* session = new CClientSessionV1(id, this);
    session->userData = userData;
    m_sessions.Insert(id, session);
    session->startFlag = true;
    return id;
}

int CClient::Connect(uint32_t id, const char* host, int port, bool useTcp) {
    CClientSession* session = FindSession(id);
    return session ? session->Connect(host, port, useTcp) : -1;
}

// Queues the session instead of deleting it, since the call may come from its own callback. With
// notify false removeClosed sends no OnDisconnected, and the closed state prevents a second entry.
void CClient::Disconnect(uint32_t id) {
    CClientSession* session = FindSession(id);
    if (!session || session->state == SESSION_CLOSED) return;
    m_closed.push_back(id);
    session->state = SESSION_CLOSED;
    session->notify = false;
}

int CClient::Send(uint32_t id, const uint8_t* data, int length) {
    CClientSession* session = FindSession(id);
    return session ? session->Send(data, length) : 0;
}

int CClient::GetRttList(uint32_t id, int* output, int capacity) {
    CClientSession* session = FindSession(id);
    return session ? session->GetRttList(output, capacity) : 0;
}

void CClient::Process(int wait) {
    removeClosed();
    // The loop walks a copy of the pointers, so a session created in a callback does not disturb
    // it and first runs in the next pass.
    std::vector<CClientSession*> sessions;
    m_sessions.ForEach([&](uint32_t, void* value) { sessions.push_back(static_cast<CClientSession*>(value)); });
    for (CClientSession* session : sessions) session->Process(0);
    // A session that ended in this pass is reported now, so the state after Process is current.
    removeClosed();
    // The sessions were given a wait of 0, so the pause comes once, however many there are.
    if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

// userData and notify are copied before the delete, and the report comes last, when the id no
// longer finds a session. An id queued twice is skipped the second time, and one queued by a
// handler waits for the next call.
void CClient::removeClosed() {
    std::vector<uint32_t> closed;
    closed.swap(m_closed);
    for (uint32_t id : closed) {
        CClientSession* session = FindSession(id);
        if (!session) continue;
        void* userData = session->userData;
        const bool notify = session->notify;
        delete session;
        m_sessions.Erase(id);
        if (notify) m_delegate->OnDisconnected(userData);
    }
}

void CClient::OnSessionConnected(uint32_t id) {
    if (CClientSession* session = FindSession(id)) m_delegate->OnConnected(session->userData);
}

void CClient::OnSessionData(uint32_t id, const uint8_t* data, size_t length) {
    if (CClientSession* session = FindSession(id)) m_delegate->OnRecv(session->userData, data, length);
}

void CClient::OnSessionClosed(uint32_t id) { m_closed.push_back(id); }

bool CClient::SessionAccepting(uint32_t id) {
    CClientSession* session = FindSession(id);
    return !session || m_delegate->Accepting(session->userData);
}

// --- CCSConnectClient ---

CCSConnectClient::CCSConnectClient(ConnectionSink* sink) : m_client(&m_delegate), m_session(m_client.CreateSession(sink)) {}

void CCSConnectClient::SetProxy(const char* host, int port) {
    // Once removeClosed has deleted the session the lookup gives null, and the call does nothing.
    if (CClientSession* session = m_client.FindSession(m_session)) session->SetProxy(host, port);
}

int CCSConnectClient::SetTcpNoDelay(int flag) {
    CClientSession* session = m_client.FindSession(m_session);
    return session ? session->SetTcpNoDelay(flag) : 0;
}

}  // namespace ZNet
