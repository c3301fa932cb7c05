/*
 * Stores bulk bytes in a command buffer as a data-block record and finds them again through a
 * ticket. A reservation is filled in place by its caller, while shipping reserves and copies in
 * one call. The ticket of a reservation reads the payload's first word, so it must be taken after
 * the bytes are filled and while their pointer is still valid.
 */
#include "engine/base/DataBlockPayload.h"

#include <cstring>

#include "engine/base/CommandHandlersCore.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {
std::uint32_t firstWord(const void* bytes, std::uint32_t length) {
    std::uint32_t word = 0;
    // A payload of one to three bytes fills part of the word and the rest stays zero, so equal
    // payloads give equal words. Length 0 gives 0 without reading the pointer.
    if (length >= sizeof word)
        std::memcpy(&word, bytes, sizeof word);
    else if (length)
        std::memcpy(&word, bytes, length);
    return word;
}
}  // namespace

DataBlockTicket DataBlockReservation::ticket() const { return {offset, length, firstWord(bytes, length)}; }

const std::uint8_t* DataBlockTicket::find(const ZQCommandBuffer& rendered) const {
    // A smaller offset leaves no room for a header, and the unsigned subtraction below would wrap
    // around.
    if (offset < DataBlockRecord::kSize) return nullptr;
    const std::uint32_t start = offset - DataBlockRecord::kSize;
    const std::uint8_t* record = rendered.dataAt(start, DataBlockRecord::kSize + length);
    if (!record || readCommandHeader(record).id != core_command::kDataBlock ||
        readCommandField<std::uint32_t>(record, DataBlockRecord::kLength) != length)
        return nullptr;
    const std::uint8_t* payload = record + DataBlockRecord::kSize;
    return firstWord(payload, length) == check ? payload : nullptr;
}

std::optional<DataBlockReservation> reserveDataBlock(ZQCommandBuffer& buffer, std::uint32_t length) {
    const auto reserved = reserveDataRecord(buffer, length);
    if (!reserved) return std::nullopt;
    return DataBlockReservation{reserved->second, reserved->first, length};
}

std::optional<DataBlockTicket> shipDataBlock(ZQCommandBuffer& buffer, const void* data, std::uint32_t length) {
    auto reservation = reserveDataBlock(buffer, length);
    if (!reservation) return std::nullopt;
    copyBytes(reservation->bytes, data, length);
    // Taken from the source: reading the fresh copy back would wait for its stores.
    return DataBlockTicket{reservation->offset, length, firstWord(data, length)};
}

}  // namespace engine
