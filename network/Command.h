#pragma once
// The classic protocol's commands: CClientCommand, an outgoing command filled field by field
// and finished in the short form ([id][L][payload, zero]) or the long form ([total BE16][id
// BE16][payload]); CServerCommand, a received command with a read position.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::net {

class CClientCommand {
public:
    static constexpr uint32_t kMaxShortPayload = 250;
    static constexpr uint32_t kMaxLongPayload = 65530;

    explicit CClientCommand(uint8_t cmd = 0) { Reset(cmd); }
    virtual ~CClientCommand() = default;

    void Reset(uint8_t cmd);
    void ResetLong(uint16_t id);
    // n is taken modulo 65536; answers the bytes added.
    uint16_t AddData(const void* bytes, uint32_t n);
    void AppendZero();
    // Finish the command once; a finished command answers the same bytes again. A cut packet's
    // error line ends with the caller's place (the script's stack) when one is given.
    const std::vector<uint8_t>& GetShortPacket(const std::function<std::string()>& callerPlace = {});
    const std::vector<uint8_t>& GetLongPacket();

    const std::vector<uint8_t>& buffer() const { return buffer_; }
    uint8_t cmd() const { return cmd_; }
    uint16_t longCmd() const { return longCmd_; }
    uint32_t count() const { return count_; }

private:
    uint8_t cmd_ = 0;
    uint8_t shortLen_ = 0;
    uint32_t count_ = 0;
    std::vector<uint8_t> buffer_;
    bool finished_ = false;
    uint16_t longCmd_ = 0;
    uint16_t longTotal_ = 0;
};

class CServerCommand {
public:
    CServerCommand() = default;
    CServerCommand(uint8_t cmd, std::string payload) : cmd(cmd), length(static_cast<uint32_t>(payload.size())), payload(std::move(payload)) {}
    virtual ~CServerCommand() = default;

    // Copies what remains of n bytes, advancing the read position; answers the count.
    uint32_t ReadBytes(void* dest, uint32_t n);
    uint32_t Remaining() const { return readPos >= static_cast<int32_t>(payload.size()) ? 0 : static_cast<uint32_t>(payload.size() - readPos); }
    bool AtEnd() const { return Remaining() == 0; }

    uint8_t cmd = 0;
    uint32_t length = 0;
    std::string payload;
    int32_t readPos = 0;
    uint16_t cmd16 = 0;
};

// The classic unpackers (little-endian); a field running past the end reads what remains.
int32_t UnpackInt(CServerCommand& command, int n);
int64_t UnpackLong(CServerCommand& command, int n);
int UnpackSignedChar(CServerCommand& command);
// Bits counted from the top of the byte; the byte is consumed by the field ending at its
// lowest bit. Broken bounds or nothing left: 0 and the position does not move.
int UnpackBit(CServerCommand& command, int bitOffset, int bitCount);
// n bytes (the rest when n is 0 or more than remains): the text up to the first zero byte.
std::string UnpackText(CServerCommand& command, int n);
// n = 0: the rest; n > 0: exactly n bytes, zeros standing for what lay beyond the payload.
std::string UnpackBinary(CServerCommand& command, int n);

}  // namespace engine::net
