#pragma once
// Bulk bytes for a render twin ride in the game thread's command buffer as the payload of a
// data-block record (id 96); a render task posted in the same frame carries a ticket to them.
// After the swap the render side takes the bytes only when the record header in front of them
// is a data block of the same length and their first word still matches, so a task that looks
// at the wrong frame or a wrong offset is refused instead of reading someone else's bytes.
#include <cstdint>
#include <optional>

namespace engine {

class ZQCommandBuffer;

struct DataBlockTicket {
    std::uint32_t offset = 0;  // of the payload, right behind its record header
    std::uint32_t length = 0;
    std::uint32_t check = 0;   // the payload's first bytes (fewer than four for short payloads)

    // Render thread: the payload in the swapped buffer, or null when it is not there.
    const std::uint8_t* find(const ZQCommandBuffer& rendered) const;
};

// A reserved payload to fill in place; ticket() once it is filled. The bytes are valid only
// until the next record is written.
struct DataBlockReservation {
    std::uint8_t* bytes = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    DataBlockTicket ticket() const;
};

std::optional<DataBlockReservation> reserveDataBlock(ZQCommandBuffer& buffer, std::uint32_t length);
// Reserves and copies.
std::optional<DataBlockTicket> shipDataBlock(ZQCommandBuffer& buffer, const void* data, std::uint32_t length);

}  // namespace engine
