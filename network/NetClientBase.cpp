/*
 * Cuts the socket's byte stream into commands and hands them out one at a time. Process polls the
 * connection, then delivers queued commands before new frames so that order holds; while paused,
 * frames go to OnSpecialServerCmd instead, whose base version queues them. ReadStream is the
 * single way in: it records the raw bytes, then deciphers them. Keystream and dictionary run on
 * from frame to frame, so frames must be read once, in order and without gaps. The expansion
 * buffers are shared by all clients and hold only the latest frame.
 */
#include "network/NetClientBase.h"

#include <cstring>
#include <vector>

#include "network/NetLog.h"
#include "platform/ByteCopy.h"
#include "platform/CrashInfo.h"
#include "script/sys/SysSettings.h"
#include "utils/HexText.h"

namespace engine::net {
namespace {

constexpr size_t kLastFrameCap = 64 * 1024;

// body is as large as the socket ring, which is also the longest frame RecvCommand accepts.
// lastFrame holds bytes as they arrived, before deciphering.
struct SharedBuffers {
    std::vector<uint8_t> body = std::vector<uint8_t>(CNetBuffer::kSocketRingSize);
    std::vector<uint8_t> command = std::vector<uint8_t>(CNetClientBase::kCommandBufferSize);
    std::string lastFrame;
};

SharedBuffers& shared() {
    static SharedBuffers buffers;
    return buffers;
}

CNetClientBase* g_delivering = nullptr;

void recordRaw(const uint8_t* bytes, size_t n, bool startsFrame) {
    std::string& last = shared().lastFrame;
    if (startsFrame) last.clear();
    // Appends only what still fits under the cap: with 65000 bytes held and 1000 arriving, 536 are
    // kept. The inner minimum keeps the subtraction from wrapping.
    last.append(reinterpret_cast<const char*>(bytes), std::min(n, kLastFrameCap - std::min(last.size(), kLastFrameCap)));
}

// The crash report shows at most its cap of hexadecimal text.
std::string crashHex(std::string_view bytes) {
    // Each byte becomes two digits, hence half the cap.
    return BytesToHexUpper(bytes.substr(0, platform::kCrashNetBodyCap / 2));
}

}  // namespace

std::string NetClientDataHex() { return BytesToHexUpper(shared().lastFrame); }
CNetClientBase* GetLastNetClient() { return g_delivering; }
std::span<const uint8_t> NetExpansionBuffer() { return shared().command; }

CNetClientBase::CNetClientBase()
    : socket_(std::make_unique<CSocket>()),
      recvKeystream_(std::make_unique<NetKeystream>()),
      sendKeystream_(std::make_unique<NetKeystream>()),
      decompressor_(std::make_unique<CLZWDecompress>()) {}

CNetClientBase::~CNetClientBase() {
    // Keeps GetLastNetClient from returning a destroyed client.
    if (g_delivering == this) endDelivery();
}

uint8_t CNetClientBase::OnServerCmd() {
    current_.reset();
    return 0;
}

void CNetClientBase::OnSpecialServerCmd() {
    if (current_) pending_.push_back(std::move(current_));
}

void CNetClientBase::beginDelivery() {
    g_delivering = this;
    if (current_) platform::setCrashServerCommand(current_->cmd, crashHex(current_->payload));
}

void CNetClientBase::endDelivery() {
    g_delivering = nullptr;
    platform::clearCrashNetData();
}

// The decompressor is null after another client's ReplaceSocket took it. State 0 forgets a
// half-read frame of the old connection.
void CNetClientBase::resetDecoder() {
    if (!decompressor_) decompressor_ = std::make_unique<CLZWDecompress>();
    decompressor_->Reset();
    recvState_ = 0;
}

void CNetClientBase::Connect(const std::string& host, int port) {
    if (!socket_) socket_ = std::make_unique<CSocket>();
    resetDecoder();
    socket_->Connect(host, port);
}

void CNetClientBase::ConnectAsync(const std::string& host, int port, int timeoutSeconds) {
    if (!socket_) socket_ = std::make_unique<CSocket>();
    resetDecoder();
    socket_->ConnectAsync(host, port, timeoutSeconds);
}

void CNetClientBase::PacketPrepare(uint8_t cmd) {
    if (outgoing_)
        outgoing_->Reset(cmd);
    else
        outgoing_ = std::make_unique<CClientCommand>(cmd);
}

size_t CNetClientBase::SendPacket(const uint8_t* bytes, size_t n) {
    if (!socket_ || n == 0) return 0;
    // Room first: a packet that cannot be queued must not advance the keystream.
    uint8_t* room = socket_->ReserveSend(n);
    if (!room) return 0;
    // Enciphered in place inside the ring, so the caller's bytes stay as they were.
    std::memcpy(room, bytes, n);
    if (seeded_) NetCipher_Xor(*sendKeystream_, room, n);
    return n;
}

// Bytes are deciphered when read, not when received, so anything still in the ring at this point
// is read with the new keystream, length prefixes included.
void CNetClientBase::SetSeed(uint32_t seed) {
    if (!recvKeystream_) recvKeystream_ = std::make_unique<NetKeystream>();
    if (!sendKeystream_) sendKeystream_ = std::make_unique<NetKeystream>();
    NetCipher_SetUp(seed, *recvKeystream_, *sendKeystream_);
    seeded_ = true;
}

const uint8_t* CNetClientBase::ReadStream(size_t n, uint8_t* dest, bool startsFrame) {
    if (!socket_) return nullptr;
    // Null means fewer than n bytes are there. Nothing is recorded and the keystream stays put, so
    // the same read can be tried again later.
    const uint8_t* bytes = socket_->recvRing().Read(n, dest);
    if (!bytes) return nullptr;
    // The ring may answer with a pointer other than dest; deciphering below works on dest.
    if (bytes != dest) std::memcpy(dest, bytes, n);
    recordRaw(dest, n, startsFrame);
    if (seeded_ && recvKeystream_) NetCipher_Xor(*recvKeystream_, dest, n);
    return dest;
}

bool CNetClientBase::refuseFrame(const char* reason) {
    netError("ERROR: classic frame from %s:%d refused: %s (length %u)", socket_->host().c_str(), socket_->port(), reason,
             frameLen_);
    closeStream(reason);
    return false;
}

void CNetClientBase::closeStream(const char* reason) {
    socket_->CloseWithError();
    socket_->SetLastError(reason);
    // What follows a broken frame is no frame: it must not be delivered.
    socket_->recvRing().Clear();
    recvState_ = 0;
}

// recvState_ is 0 before the length byte, 1 once it is read and 2 after an extended length. When
// the body is incomplete the state and frameLen_ stay, and the next call goes straight on to the
// body.
bool CNetClientBase::RecvCommand() {
    if (!socket_) return false;
    if (recvState_ == 0) {
        uint8_t length = 0;
        if (!ReadStream(1, &length, true)) return false;
        frameLen_ = length;
        recvState_ = 1;
    }
    if (recvState_ == 1 && frameLen_ == 255) {
        uint8_t bytes[4] = {};
        if (!ReadStream(static_cast<size_t>(extLenBytes_), bytes)) return false;
        frameLen_ = 0;
        // Lowest byte first: 2C 01 gives 1, then 1 * 256 + 44 = 300.
        for (int i = extLenBytes_ - 1; i >= 0; --i) frameLen_ = frameLen_ << 8 | bytes[i];
        // Needed for an extended length of exactly 255: in state 1 a resumed call would take it
        // for the marker again.
        recvState_ = 2;
    }
    // A frame without its command byte, or one the ring can never hold (which also bounds an
    // unseeded body below the command buffer), would corrupt or stall the stream.
    if (frameLen_ == 0) return refuseFrame("frame length 0");
    if (frameLen_ > socket_->recvRing().capacity()) return refuseFrame("frame longer than the receive ring");

    SharedBuffers& buffers = shared();
    if (!ReadStream(frameLen_, buffers.body.data())) return false;
    size_t outputLength = frameLen_;
    if (seeded_) {
        // Set without beginDelivery, as there is no decoded command yet; a crash while expanding
        // then reports the raw frame.
        g_delivering = this;
        platform::setCrashExpandNetData(crashHex(buffers.lastFrame));
        const int decoded = decompressor_->Decompress(buffers.body.data(), frameLen_, buffers.command.data(), buffers.command.size());
        endDelivery();
        if (decoded <= 0) {
            if (decompressor_->lastFailure() == CLZWDecompress::Failure::BadCode) {
                const std::string hex = BytesToHexUpper(buffers.lastFrame);
                netError("decompress data failed!:lastEncodeCmdLen:%d encodeData:%s", static_cast<int>(hex.size()), hex.c_str());
            }
            return refuseFrame("decompress error");
        }
        outputLength = static_cast<size_t>(decoded);
    } else {
        copyBytes(buffers.command.data(), buffers.body.data(), outputLength);
    }
    const char* body = reinterpret_cast<const char*>(buffers.command.data());
    // The first byte is the id and the rest the payload. The checks above leave at least one byte,
    // and a one-byte frame gives an empty payload.
    current_ = std::make_unique<CServerCommand>(static_cast<uint8_t>(body[0]), std::string(body + 1, outputLength - 1));
    recvState_ = 0;
    return true;
}

// With countResult, answer 1 ends the caller's loop, 2 is free of charge and others use up budget:
// with a budget of 3, answers 0, 2, 0, 0 count as 1, 1, 2, 3.
bool CNetClientBase::deliverCurrent(bool countResult, int& delivered) {
    beginDelivery();
    const uint8_t result = OnServerCmd();
    endDelivery();
    if (!countResult) {
        ++delivered;
        return true;
    }
    if (result == 1) return false;
    if (result != 2) ++delivered;
    return true;
}

void CNetClientBase::DeliverAll() {
    if (paused_) return;
    int delivered = 0;
    while (!pending_.empty() && !paused_) {
        current_ = std::move(pending_.front());
        pending_.pop_front();
        deliverCurrent(false, delivered);
    }
    while (!paused_ && RecvCommand()) deliverCurrent(false, delivered);
}

int CNetClientBase::PollOnly() {
    if (!socket_) return -1;
    switch (socket_->GetState()) {
    case CSocket::kConnected:
        return 0;
    case CSocket::kError:
        // Commands that arrived before the connection broke are still delivered, without a budget,
        // before the owner hears of the error.
        DeliverAll();
        OnError();
        return -1;
    case CSocket::kConnectFailed:
        OnConnectFail();
        return -1;
    default:
        return 1;
    }
}

void CNetClientBase::Process() {
    if (PollOnly() != 0) return;
    // SetProcessSvrCmdNumPerFrame's value.
    const int budget = Python::sys::serverCommandsPerFrame();
    int delivered = 0;
    while (delivered < budget && !pending_.empty() && !paused_) {
        current_ = std::move(pending_.front());
        pending_.pop_front();
        // Queued commands use budget whatever the script answers.
        deliverCurrent(false, delivered);
    }
    while (delivered < budget && !paused_) {
        if (!RecvCommand() || !deliverCurrent(true, delivered)) break;
    }
    if (paused_) {
        // Runs outside the budget and ends when no whole frame is left or the callback lifts the
        // pause.
        while (paused_ && RecvCommand()) {
            beginDelivery();
            OnSpecialServerCmd();
            endDelivery();
        }
    }
}

// Frames are decoded and thrown away rather than cleared from the ring, because keystream and
// dictionary must advance past them.
void CNetClientBase::IgnoreAllPileUpCmd() {
    if (PollOnly() != 0) return;
    current_.reset();
    pending_.clear();
    while (RecvCommand()) current_.reset();
}

void CNetClientBase::ReplaceSocket(CNetClientBase& other) {
    if (&other == this) return;
    if (PollOnly() == 0) DeliverAll();
    // The decoding state moves with the socket because its position matches the bytes already read
    // and sent. The other client is left with null members, which Connect and SetSeed create
    // again.
    socket_ = std::move(other.socket_);
    recvKeystream_ = std::move(other.recvKeystream_);
    sendKeystream_ = std::move(other.sendKeystream_);
    decompressor_ = std::move(other.decompressor_);
    if (!decompressor_) decompressor_ = std::make_unique<CLZWDecompress>();
    if (!recvKeystream_) recvKeystream_ = std::make_unique<NetKeystream>();
    if (!sendKeystream_) sendKeystream_ = std::make_unique<NetKeystream>();
}

}  // namespace engine::net
