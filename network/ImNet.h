#pragma once
// The IM-platform link behind C_imnet's CNet: frames of [total BE16][cmd BE16][payload] in
// both directions over an owned classic client's socket, big-endian fields, and a byte cipher
// keyed by the script whose position runs on across frames. Game thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/NetClient.h"

namespace engine::net {

class ImCipher {
public:
    explicit ImCipher(const uint8_t key[8]);
    void encrypt(uint8_t* bytes, size_t n);
    void decrypt(uint8_t* bytes, size_t n);

private:
    uint8_t key_[8];
    int position_ = 0;
};

class CNet {
public:
    static constexpr int kFramesPerCall = 3;

    CNet(PyObject* object, bool cacheOnServerCmd);
    virtual ~CNet() = default;

    // Fewer than eight characters: logged (with the caller's place when given), the cipher
    // off, the old states kept.
    void SetCryptKey(const char* key, const std::function<std::string()>& callerPlace = {});
    // A refused frame's line names the caller's place when given: the script line that read it.
    void ProcessServerCmd(const std::function<std::string()>& callerPlace = {});
    // One frame into the client's current command; resumes a partial frame.
    bool RecvFrame(const std::function<std::string()>& callerPlace = {});
    void Deliver();
    // Bytes queued.
    size_t PacketSend();
    void PacketPrepare(uint16_t cmd);
    // A size other than 1, 2, 4 or 8 adds nothing and is logged with the caller's place.
    void PacketAddInt(uint64_t value, unsigned n, const std::function<std::string()>& callerPlace = {});
    // The n-byte big-endian field as the scripts get it: an unsigned 32-bit number.
    uint32_t UnpackInt(unsigned n, bool isSigned);

    CNetClient& client() { return *client_; }
    CClientCommand& outgoing();
    bool cryptOn() const { return cryptOn_; }

private:
    std::unique_ptr<CNetClient> client_;
    bool cryptOn_ = false;
    std::unique_ptr<ImCipher> sendCipher_;
    std::unique_ptr<ImCipher> recvCipher_;
    bool headerRead_ = false;
    size_t bodyLength_ = 0;
    std::vector<uint8_t> body_;
};

}  // namespace engine::net
