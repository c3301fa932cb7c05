// Data-block payloads: the render side finds the bytes only behind an id-96 header of the same
// length with the same first word, so a ticket of another frame or offset is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/DataBlockPayload.h"

namespace engine {
namespace {

TEST(DataBlockPayload, TicketsFindOnlyTheirOwnBytes) {
    ZQCommandBuffer buffer("test", 256);
    const std::uint8_t zeros[12] = {};
    const std::uint8_t bytes[10] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    writeFlushMarker(buffer);
    const auto first = shipDataBlock(buffer, zeros, sizeof zeros);
    const auto second = shipDataBlock(buffer, bytes, sizeof bytes);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->offset, 4u + DataBlockRecord::kSize);
    const std::uint8_t* found = second->find(buffer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::memcmp(found, bytes, sizeof bytes), 0);
    EXPECT_NE(first->find(buffer), nullptr);

    struct Case {
        const char* what;
        DataBlockTicket ticket;
    } refused[] = {
        // Zeros right after the header would match a zero check word at a wrong offset.
        {"offset into the zero payload", {first->offset + 4, 4, 0}},
        {"length of another block", {second->offset, 12, second->check}},
        {"other first word", {second->offset, 10, second->check + 1}},
        {"past the used bytes", {second->offset, 400, second->check}},
        {"offset before any header", {2, 2, 0}},
    };
    for (const Case& c : refused) EXPECT_EQ(c.ticket.find(buffer), nullptr) << c.what;

    // Filled in place.
    auto reservation = reserveDataBlock(buffer, 3);
    ASSERT_TRUE(reservation);
    std::memcpy(reservation->bytes, "abc", 3);
    const DataBlockTicket ticket = reservation->ticket();
    ASSERT_NE(ticket.find(buffer), nullptr);
    EXPECT_EQ(std::memcmp(ticket.find(buffer), "abc", 3), 0);
}

}  // namespace
}  // namespace engine
