#pragma once
// Record layouts of the engine core's commands (64-bit layout: a pointer field takes 8
// bytes), the core handlers and their writers.
//
// Ids 0 (run-time registration), 96 (data block) and 100 (flush marker) are handled here.
// Ids 6, 10, 11, 12 and 202 clear and set GL state; their layouts live here and their
// handlers are installed by the renderer through addCommandHandlerInstaller.
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandBufferRecord.h"

#include "engine/base/CommandBuffer.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace engine {

namespace core_command {
constexpr uint16_t kRegisterHandler = 0;
constexpr uint16_t kCamClearBackground = 6;
constexpr uint16_t kRendererClear = 10;
constexpr uint16_t kSetDepthTest = 11;
constexpr uint16_t kResetRenderState = 12;
constexpr uint16_t kDataBlock = 96;
constexpr uint16_t kFlushMarker = 100;
constexpr uint16_t kSetMultisample = 202;
}  // namespace core_command

// id 0, flag 1: installs handler for commandId on the render thread.
struct RegistrationRecord {
    static constexpr uint32_t kCommandId = 4;  // uint16_t; 6 and 7 are padding
    static constexpr uint32_t kHandler = 8;    // CommandHandler
    static constexpr uint32_t kSize = 16;
};
static_assert(RegistrationRecord::kHandler + sizeof(CommandHandler) == RegistrationRecord::kSize);

// id 96, flag 0: length bytes of data follow, rounded up to 4.
struct DataBlockRecord {
    static constexpr uint32_t kLength = 4;  // uint32_t
    static constexpr uint32_t kSize = 8;
};
static_assert(DataBlockRecord::kLength + sizeof(uint32_t) == DataBlockRecord::kSize);

// id 6: clears depth to the given value (offsets 4 to 7 are not read).
struct CamClearBackgroundRecord {
    static constexpr uint32_t kDepth = 8;  // float
    static constexpr uint32_t kSize = 12;
};
static_assert(CamClearBackgroundRecord::kDepth + sizeof(float) == CamClearBackgroundRecord::kSize);

// id 10: clears colour and depth.
struct RendererClearRecord {
    static constexpr uint32_t kRed = 4, kGreen = 8, kBlue = 12, kAlpha = 16;  // floats
    static constexpr uint32_t kDepth = 20;                                    // float, written as 1.0
    static constexpr uint32_t kSize = 24;
};
static_assert(RendererClearRecord::kDepth + sizeof(float) == RendererClearRecord::kSize);

// ids 11 and 202 (argument: on/off), 12 and 100: the header alone.
constexpr uint32_t kHeaderOnlyRecordSize = kCommandHeaderSize;

// Installs the handlers of ids 0, 96 and 100 and those registration records installed before
// (called by registerCommandHandlers).
void installCoreCommandHandlers();

// Reserves a record and writes its header; null when the buffer could not grow.
inline uint8_t* beginCommandRecord(ZQCommandBuffer& buffer, uint32_t size, uint16_t id, uint8_t flag,
                                   uint8_t argument = 0) {
    uint8_t* record = buffer.alloc(size);
    if (record) writeCommandHeader(record, id, flag, argument);
    return record;
}

bool writeRegistrationRecord(ZQCommandBuffer& buffer, uint16_t commandId, CommandHandler handler);

// Writes an id-96 record followed by the bytes and answers the bytes' offset, which a render
// task reads back after the swap with ZQCommandBuffer::dataAt.
std::optional<uint32_t> writeDataRecord(ZQCommandBuffer& buffer, const void* data, uint32_t length);
// The same record with its bytes left to the caller (zeroed padding only): the offset and the
// bytes, valid until the next record is written.
std::optional<std::pair<uint32_t, uint8_t*>> reserveDataRecord(ZQCommandBuffer& buffer, uint32_t length);

// Writes the 4-byte id-100 record and answers its offset.
std::optional<uint32_t> writeFlushMarker(ZQCommandBuffer& buffer);

// A command without a built-in table entry. The first write of a frame that uses it writes
// the registration record ahead of it, so the handler is installed before the record runs;
// its own records are written with flag 1 as well.
class RuntimeCommand {
public:
    constexpr RuntimeCommand(uint16_t id, CommandHandler handler) : id_(id), handler_(handler) {}
    // The id to write, after the registration on first use; nullopt when that could not be written.
    std::optional<uint16_t> acquire(ZQCommandBuffer& buffer);

private:
    uint16_t id_;
    CommandHandler handler_;
    uint16_t registered_ = 0;  // 0 until the registration record has been written
};

}  // namespace engine
