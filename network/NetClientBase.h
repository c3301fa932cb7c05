#pragma once
// The classic game-server client: queues outgoing packets on its socket, cuts the incoming
// stream into length-prefixed frames ([L] for 0..254, [255][L in 2 or 3 bytes LE] above),
// deciphers and decompresses them once seeded, and hands them to its owner's callbacks
// within a per-call budget. Game thread only; the process-wide buffers are shared by every
// client, which are processed one at a time.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "network/Command.h"
#include "network/LZWDecompress.h"
#include "network/NetCipher.h"
#include "network/Socket.h"

namespace engine::net {

class CNetClientBase {
public:
    // Bodies decompress into (and unseeded bodies are copied into) a block of this size.
    static constexpr size_t kCommandBufferSize = 1 << 20;

    CNetClientBase();
    virtual ~CNetClientBase();
    CNetClientBase(const CNetClientBase&) = delete;
    CNetClientBase& operator=(const CNetClientBase&) = delete;

    // Base behaviour: drop the command and answer 0 / keep it for after the pause / nothing.
    virtual uint8_t OnServerCmd();
    virtual void OnSpecialServerCmd();
    virtual void OnError() {}
    virtual void OnConnectFail() {}

    // Both reset the decoder: a new connection starts a new dictionary and a new frame.
    void Connect(const std::string& host, int port);
    void ConnectAsync(const std::string& host, int port, int timeoutSeconds);

    void PacketPrepare(uint8_t cmd);
    CClientCommand& outgoing() { return *outgoing_; }
    bool hasOutgoing() const { return outgoing_ != nullptr; }
    void setOutgoing(std::unique_ptr<CClientCommand> command) { outgoing_ = std::move(command); }
    // Enciphers (when seeded) and queues; n, or 0 when the send ring has no room (the
    // keystream is then left where it was).
    size_t SendPacket(const uint8_t* bytes, size_t n);
    // One frame into current; resumes a partial frame on the next call.
    bool RecvCommand();
    // n bytes of the stream into dest, deciphered when seeded (null while not all there); the
    // raw bytes are kept as the last frame's (the crash report's), a new one when startsFrame.
    const uint8_t* ReadStream(size_t n, uint8_t* dest, bool startsFrame = false);
    bool IsSendEmpty() const { return !socket_ || socket_->sendRing().size() == 0; }
    void SetExtLenMode(int value) { extLenBytes_ = value == 1 ? 3 : 2; }
    void SetMaxLenBytes(int n) { extLenBytes_ = n < 1 ? 1 : n > 4 ? 4 : n; }
    void SetSeed(uint32_t seed);
    void SetSeed2(uint32_t value) { SetSeed(NetCipher_Seed2ToSeed(value)); }

    void Process();
    void DeliverAll();
    int PollOnly();
    void IgnoreAllPileUpCmd();
    void ReplaceSocket(CNetClientBase& other);

    CSocket* socket() { return socket_.get(); }
    CServerCommand* current() { return current_.get(); }
    std::unique_ptr<CServerCommand> takeCurrent() { return std::move(current_); }
    void setCurrent(std::unique_ptr<CServerCommand> command) { current_ = std::move(command); }
    std::deque<std::unique_ptr<CServerCommand>>& pendingCmds() { return pending_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool seeded() const { return seeded_; }

    // Marks this client as the one delivering (the crash report names its command).
    void beginDelivery();
    static void endDelivery();

private:
    // Refuses the frame: the connection ends in state 5 with the reason in lastError.
    bool refuseFrame(const char* reason);
    void closeStream(const char* reason);
    bool deliverCurrent(bool countResult, int& delivered);
    void resetDecoder();

    std::unique_ptr<CServerCommand> current_;
    std::unique_ptr<CClientCommand> outgoing_;
    std::deque<std::unique_ptr<CServerCommand>> pending_;
    std::unique_ptr<CSocket> socket_;
    bool paused_ = false;
    bool seeded_ = false;
    std::unique_ptr<NetKeystream> recvKeystream_;
    std::unique_ptr<NetKeystream> sendKeystream_;
    std::unique_ptr<CLZWDecompress> decompressor_;
    uint32_t frameLen_ = 0;
    int recvState_ = 0;
    int extLenBytes_ = 2;
};

// The last raw frame body in upper-case hexadecimal (empty when none).
std::string NetClientDataHex();
// The client delivering a command now, or null.
CNetClientBase* GetLastNetClient();
// The buffer every client expands its frames into; crash tests fault it to crash an expansion.
std::span<const uint8_t> NetExpansionBuffer();

}  // namespace engine::net
