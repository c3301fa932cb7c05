/*
 * Fills the cipher tables once from a seeded generator and hands out that single instance by
 * reference, so two peers running this code hold identical tables.
 */
#include "network/ProtocolTables.h"

#include <numeric>

namespace engine::net::tables {
namespace {

// A fixed generator so the tables are the same in every build (xorshift32).
struct TableGenerator {
    // Must stay non-zero: shifts and XORs of zero give zero forever.
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    void shuffle(std::array<uint8_t, 256>& table) {
        std::iota(table.begin(), table.end(), 0);
        for (int i = 255; i > 0; --i) std::swap(table[i], table[next() % static_cast<uint32_t>(i + 1)]);
    }
};

ImCipherTables build() {
    ImCipherTables tables{};
    TableGenerator generator{0x1B873593u};
    // The tables share one stream of draws, so changing the order or number of shuffles changes
    // every later table.
    for (auto& table : tables.key) generator.shuffle(table);
    for (int position = 0; position < 8; ++position) {
        generator.shuffle(tables.encrypt[position]);
        for (int value = 0; value < 256; ++value) tables.decrypt[position][tables.encrypt[position][value]] = static_cast<uint8_t>(value);
    }
    return tables;
}

}  // namespace

const ImCipherTables& imCipherTables() {
    static const ImCipherTables tables = build();
    return tables;
}

}  // namespace engine::net::tables
