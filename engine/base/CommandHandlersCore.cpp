/*
 * Writes the engine core's records into a command buffer and supplies the handlers that consume
 * them. A writer reserves a record, fills its fields and reports failure when the buffer could not
 * grow; the matching handler returns the same size, which keeps the executor on record boundaries.
 * Handlers installed by registration records are also remembered, because a table built later
 * starts empty while their writers do not register again.
 */
#include "engine/base/CommandHandlersCore.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/Log.h"
#include "platform/ByteCopy.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

// What registration records installed (render thread). Their writers register once per process,
// so a later render thread's fresh table gets them again.
std::vector<std::pair<uint16_t, CommandHandler>>& recordedHandlers() {
    // Never destroyed, so the list stays usable while other statics are torn down at exit.
    static auto& handlers = *new std::vector<std::pair<uint16_t, CommandHandler>>();
    return handlers;
}

uint32_t RCMD_RegisterHandler(const uint8_t* record) {
    const auto id = readCommandField<uint16_t>(record, RegistrationRecord::kCommandId);
    const auto handler = readCommandField<CommandHandler>(record, RegistrationRecord::kHandler);
    if (installCommandHandler(id, handler)) {
        auto& recorded = recordedHandlers();
        // One entry per id: a repeated registration replaces the handler, so a replay installs
        // just the latest one.
        auto it = std::find_if(recorded.begin(), recorded.end(), [id](const auto& entry) { return entry.first == id; });
        if (it != recorded.end())
            it->second = handler;
        else
            recorded.emplace_back(id, handler);
    }
    // The size is returned even when the id was refused, otherwise the executor would lose the
    // next record.
    return RegistrationRecord::kSize;
}

uint32_t RCMD_DataBlock(const uint8_t* record) {
    const auto length = readCommandField<uint32_t>(record, DataBlockRecord::kLength);
    // Skips header, data and padding: a length of 5 gives 8 + 8 = 16 bytes.
    return uint32_t(DataBlockRecord::kSize + alignCommandSize(length));
}

uint32_t RCMD_FlushMarker(const uint8_t*) { return kHeaderOnlyRecordSize; }

}  // namespace

void installCoreCommandHandlers() {
    installCommandHandler(core_command::kRegisterHandler, RCMD_RegisterHandler);
    installCommandHandler(core_command::kDataBlock, RCMD_DataBlock);
    installCommandHandler(core_command::kFlushMarker, RCMD_FlushMarker);
    for (const auto& [id, handler] : recordedHandlers()) installCommandHandler(id, handler);
}

bool writeRegistrationRecord(ZQCommandBuffer& buffer, uint16_t commandId, CommandHandler handler) {
    uint8_t* record = beginCommandRecord(buffer, RegistrationRecord::kSize, core_command::kRegisterHandler,
                                         kCommandFlagPrepass);
    if (!record) return false;
    writeCommandField(record, RegistrationRecord::kCommandId, commandId);
    writeCommandField<uint16_t>(record, RegistrationRecord::kCommandId + 2, 0);
    writeCommandField(record, RegistrationRecord::kHandler, handler);
    return true;
}

std::optional<std::pair<uint32_t, uint8_t*>> reserveDataRecord(ZQCommandBuffer& buffer, uint32_t length) {
    // Rounding up wraps for lengths from 0xFFFFFFFD, where the result is 0 and thus smaller than
    // the length.
    if (alignCommandSize(length) < length) {
        logError("command buffer %s: data block of %u bytes is too large", buffer.name().c_str(), length);
        return std::nullopt;
    }
    uint8_t* record = beginCommandRecord(buffer, DataBlockRecord::kSize, core_command::kDataBlock, 0);
    if (!record) return std::nullopt;
    // Written before the data is reserved, because a reservation that grows the buffer may move
    // the storage and leave this pointer stale.
    writeCommandField(record, DataBlockRecord::kLength, length);
    // Taken between the two reservations, so it names the first data byte and not the record's
    // header.
    const uint32_t offset = buffer.getUsedSize();
    uint8_t* bytes = buffer.allocData(length);
    if (!bytes) {
        // A failed reservation leaves the storage in place: keep the counted record valid, empty.
        writeCommandField<uint32_t>(record, DataBlockRecord::kLength, 0);
        return std::nullopt;
    }
    // Clears the 0 to 3 padding bytes; a length of 5 clears three.
    std::memset(bytes + length, 0, alignCommandSize(length) - length);
    return std::make_pair(offset, bytes);
}

std::optional<uint32_t> writeDataRecord(ZQCommandBuffer& buffer, const void* data, uint32_t length) {
    const auto reserved = reserveDataRecord(buffer, length);
    if (!reserved) return std::nullopt;
    copyBytes(reserved->second, data, length);
    return reserved->first;
}

std::optional<uint32_t> writeFlushMarker(ZQCommandBuffer& buffer) {
    const uint32_t offset = buffer.getUsedSize();
    if (!beginCommandRecord(buffer, kHeaderOnlyRecordSize, core_command::kFlushMarker, 0)) return std::nullopt;
    return offset;
}

std::optional<uint16_t> RuntimeCommand::acquire(ZQCommandBuffer& buffer) {
    if (!registered_) {
        if (!writeRegistrationRecord(buffer, id_, handler_)) return std::nullopt;
        // Set only after the record was written, so a failed attempt is repeated by the next call.
        registered_ = 1;
    }
    return id_;
}

}  // namespace engine
