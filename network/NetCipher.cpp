#include "network/NetCipher.h"

#include <algorithm>
#include <cstring>

#include "network/ProtocolTables.h"

namespace engine::net {
namespace {
constexpr uint32_t kTopBit = 0x80000000u;
constexpr uint32_t kBlockBytes = 4096;

constexpr int kBlockWords = kBlockBytes / 4;
// Words of a block made by stepping the register before the word recurrence holds.
constexpr int kSeededWords = 31;
static_assert(tables::kFeedbackMask == 0x80200003u, "the word recurrence is derived from these taps");

constexpr uint32_t stepOneBitAtATime(uint32_t reg, int steps) {
    for (int step = 0; step < steps; ++step) reg = reg << 1 | static_cast<uint32_t>(__builtin_parity(reg & tables::kFeedbackMask));
    return reg;
}

// 32 steps are linear over GF(2): the register after them is the XOR of each byte's own image.
struct StepTables {
    uint32_t byteImage[4][256];
    constexpr uint32_t advance(uint32_t reg) const {
        return byteImage[0][reg & 0xFF] ^ byteImage[1][reg >> 8 & 0xFF] ^ byteImage[2][reg >> 16 & 0xFF] ^ byteImage[3][reg >> 24];
    }
};

constexpr StepTables makeStepTables() {
    StepTables tables{};
    for (int byte = 0; byte < 4; ++byte)
        for (uint32_t value = 0; value < 256; ++value) tables.byteImage[byte][value] = stepOneBitAtATime(value << (8 * byte), 32);
    return tables;
}

uint32_t mix(uint32_t value, const int (&pair)[2]) {
    value |= kTopBit;
    return (value % tables::kMixModuli[pair[0]]) * 65536u + value % tables::kMixModuli[pair[1]];
}
}  // namespace

void NetCipher_Init(NetKeystream& state, uint32_t value) {
    state.reg = value ^ tables::kInitialRegister;
    state.used = kBlockBytes;
}

uint32_t NetCipher_Generate(NetKeystream& state) {
    // The register's output bits obey s[t] = s[t-1] ^ s[t-2] ^ s[t-22] ^ s[t-32]; squaring the
    // feedback polynomial five times gives s[t] = s[t-32] ^ s[t-64] ^ s[t-704] ^ s[t-1024], and
    // 32 bits are one block word, so from word 31 on each word is an XOR of four earlier ones
    // (the register before the block standing as word -1). The first words come from the
    // 32-step table.
    static constexpr StepTables kStep = makeStepTables();
    uint32_t* word = state.block;
    const uint32_t before = state.reg;
    uint32_t reg = before;
    for (int n = 0; n < kSeededWords; ++n) word[n] = reg = kStep.advance(reg);
    word[kSeededWords] = word[kSeededWords - 1] ^ word[kSeededWords - 2] ^ word[kSeededWords - 22] ^ before;
    for (int n = kSeededWords + 1; n < kBlockWords; ++n) word[n] = word[n - 1] ^ word[n - 2] ^ word[n - 22] ^ word[n - 32];
    state.reg = word[kBlockWords - 1];
    return state.reg;
}

uint32_t NetCipher_Refill(NetKeystream& state) {
    if (state.paramA && state.paramB) {
        uint32_t reg = state.reg | kTopBit;
        reg = (reg % tables::kMixModuli[0]) * 65536u + reg % tables::kMixModuli[1] + state.paramA;
        reg |= kTopBit;
        reg = (reg % tables::kMixModuli[2]) * 65536u + reg % tables::kMixModuli[3] + state.paramB;
        state.reg = reg;
    }
    return NetCipher_Generate(state);
}

void NetCipher_Xor(NetKeystream& state, uint8_t* data, size_t n) {
    while (n > 0) {
        if (state.used == kBlockBytes) {
            const uint32_t reg = NetCipher_Refill(state);
            state.reg = reg ? reg : tables::kInitialRegister;
            state.used = 0;
        }
        const size_t take = std::min<size_t>(n, kBlockBytes - state.used);
        if (data) {
            // Little-endian words: the block's memory order is the stream's byte order.
            const auto* key = reinterpret_cast<const uint8_t*>(state.block) + state.used;
            size_t i = 0;
            for (; i + 8 <= take; i += 8) {
                uint64_t d, k;
                std::memcpy(&d, data + i, 8);
                std::memcpy(&k, key + i, 8);
                d ^= k;
                std::memcpy(data + i, &d, 8);
            }
            for (; i < take; ++i) data[i] ^= key[i];
            data += take;
        }
        state.used += static_cast<uint32_t>(take);
        n -= take;
    }
}

NetSeedParams NetCipher_DeriveSeeds(uint32_t seed) {
    uint32_t first = seed | kTopBit;
    uint32_t second = seed | kTopBit;
    for (int round = 0; round < tables::kDeriveRounds; ++round) {
        first = mix(first, tables::kReceiveModulusOrder[round % 4]);
        second = mix(second, tables::kSendModulusOrder[round % 4]);
    }
    const uint32_t half = first / 2 + second / 2;
    return {first, second, half % tables::kBoundModuli[0], half % tables::kBoundModuli[1]};
}

uint32_t NetCipher_Seed2ToSeed(uint32_t value) {
    const uint32_t v = value ^ tables::kSeed2Mask;
    return (v & 0xFF0000FFu) | (v & 0x0000FF00u) << 8 | (v & 0x00FF0000u) >> 8;
}

void NetCipher_SetUp(uint32_t seed, NetKeystream& receive, NetKeystream& send) {
    const NetSeedParams params = NetCipher_DeriveSeeds(seed);
    receive.paramA = params.receiveA;
    receive.paramB = params.receiveB;
    send.paramA = params.sendA;
    send.paramB = params.sendB;
    NetCipher_Init(receive, receive.paramA);
    NetCipher_Xor(receive, nullptr, receive.paramB);
    NetCipher_Init(send, send.paramA);
    NetCipher_Xor(send, nullptr, send.paramB);
}

}  // namespace engine::net
