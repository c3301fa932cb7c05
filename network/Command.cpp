/*
 * Builds outgoing commands in one growing buffer and unpacks fields from received ones. Reset or
 * ResetLong leaves room for the header, AddData appends the payload, and the matching Get call
 * cuts an oversized payload and fills the header in. On the receiving side the unpackers share
 * readPos, so fields must be read in the order they were written.
 */
#include "network/Command.h"

#include <algorithm>
#include <cstring>

#include "network/NetLog.h"
#include "platform/ByteCopy.h"

namespace engine::net {

void CClientCommand::Reset(uint8_t cmd) {
    cmd_ = cmd;
    shortLen_ = 0;
    count_ = 0;
    // Two bytes are held for id and length, so the payload starts at offset 2 and need not move
    // when the header is written.
    buffer_.assign(2, 0);
    finished_ = false;
}

void CClientCommand::ResetLong(uint16_t id) {
    longCmd_ = id;
    longTotal_ = 0;
    count_ = 0;
    // The long header takes four bytes. The buffer layout now fits GetLongPacket only.
    buffer_.assign(4, 0);
    finished_ = false;
}

uint16_t CClientCommand::AddData(const void* bytes, uint32_t n) {
    // The cast wraps: 65537 adds 1 byte and 65536 adds none.
    const uint16_t added = static_cast<uint16_t>(n);
    const auto* from = static_cast<const uint8_t*>(bytes);
    buffer_.insert(buffer_.end(), from, from + added);
    count_ += added;
    return added;
}

void CClientCommand::AppendZero() {
    buffer_.push_back(0);
    ++count_;
}

const std::vector<uint8_t>& CClientCommand::GetShortPacket(const std::function<std::string()>& callerPlace) {
    if (finished_) return buffer_;
    // The closing zero counts toward the limit: 249 data bytes plus zero just fit, while 250 make
    // 251 and the cut removes the zero again.
    AppendZero();
    if (count_ > kMaxShortPayload) {
        count_ = kMaxShortPayload;
        shortLen_ = kMaxShortPayload;
        buffer_.resize(2 + kMaxShortPayload);
        // Peers rely on the cut; the error output names the command so the fault is found.
        netPrintId(12, " ");
        if (callerPlace)
            netErrorId(12, " cmd:%d, py stack:\n: %s", cmd_, callerPlace().c_str());
        else
            netErrorId(12, " cmd:%d", cmd_);
    } else {
        shortLen_ = static_cast<uint8_t>(count_);
    }
    buffer_[0] = cmd_;
    buffer_[1] = shortLen_;
    finished_ = true;
    return buffer_;
}

const std::vector<uint8_t>& CClientCommand::GetLongPacket() {
    if (finished_) return buffer_;
    if (count_ > kMaxLongPayload) {
        count_ = kMaxLongPayload;
        buffer_.resize(4 + kMaxLongPayload);
        netPrintId(13, " ");
    }
    // The total includes its own 4 header bytes, so 10 payload bytes give 14, sent as 00 0E. The
    // largest payload gives 65534, which still fits 16 bits.
    longTotal_ = static_cast<uint16_t>(count_ + 4);
    buffer_[0] = static_cast<uint8_t>(longTotal_ >> 8);
    buffer_[1] = static_cast<uint8_t>(longTotal_);
    buffer_[2] = static_cast<uint8_t>(longCmd_ >> 8);
    buffer_[3] = static_cast<uint8_t>(longCmd_);
    finished_ = true;
    return buffer_;
}

uint32_t CServerCommand::ReadBytes(void* dest, uint32_t n) {
    const uint32_t count = std::min(n, Remaining());
    copyBytes(dest, payload.data() + readPos, count);
    readPos += static_cast<int32_t>(count);
    return count;
}

namespace {
uint64_t readLittleEndian(CServerCommand& command, int n) {
    // The zero fill supplies the high bytes when the payload ends early: 34 12 read with n = 4
    // gives 0x1234. Callers must keep n within 0 to 8.
    uint8_t bytes[8] = {};
    command.ReadBytes(bytes, static_cast<uint32_t>(n));
    uint64_t value = 0;
    for (int i = n - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The byte count a text unpacker takes: n, or the rest when n is 0 or more than remains.
uint32_t textSpan(const CServerCommand& command, int n) {
    const uint32_t rest = command.Remaining();
    return n <= 0 || static_cast<uint32_t>(n) > rest ? rest : static_cast<uint32_t>(n);
}
}  // namespace

int32_t UnpackInt(CServerCommand& command, int n) {
    // Widths below 4 are not sign-extended: FF FF with n = 2 is 65535, while four FF bytes give
    // -1.
    return static_cast<int32_t>(static_cast<uint32_t>(readLittleEndian(command, std::clamp(n, 0, 4))));
}

int64_t UnpackLong(CServerCommand& command, int n) {
    return static_cast<int64_t>(readLittleEndian(command, std::clamp(n, 0, 8)));
}

int UnpackSignedChar(CServerCommand& command) {
    int8_t value = 0;
    command.ReadBytes(&value, 1);
    return value;
}

int UnpackBit(CServerCommand& command, int bitOffset, int bitCount) {
    if (bitOffset < 0 || bitOffset > 7 || bitCount < 1 || bitOffset + bitCount > 8) return 0;
    uint8_t byte = 0;
    if (command.ReadBytes(&byte, 1) == 0) return 0;
    // For byte 0xB4 (10110100), offset 2 and count 3, the mask is 7 << 3 = 0x38, and 0x30 >> 3
    // gives 6.
    const unsigned mask = ((1u << bitCount) - 1) << (8 - bitCount - bitOffset);
    const int value = static_cast<int>((byte & mask) >> (8 - bitCount - bitOffset));
    // ReadBytes has already moved on; stepping back lets the next bit field read the same byte.
    if (bitOffset + bitCount != 8) --command.readPos;
    return value;
}

std::string UnpackText(CServerCommand& command, int n) {
    std::string bytes(textSpan(command, n), '\0');
    // The whole span is consumed even if the text ends sooner, which keeps fixed-width fields
    // aligned.
    command.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes.substr(0, bytes.find('\0'));
}

std::string UnpackBinary(CServerCommand& command, int n) {
    // The size follows n rather than the payload, so callers get the length they asked for;
    // readPos advances only over bytes that existed.
    std::string bytes(n > 0 ? static_cast<uint32_t>(n) : command.Remaining(), '\0');
    command.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

}  // namespace engine::net
