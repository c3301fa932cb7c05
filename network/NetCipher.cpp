#include "network/NetCipher.h"

#include <algorithm>

#include "network/ProtocolTables.h"

namespace engine::net {
namespace {
constexpr uint32_t kTopBit = 0x80000000u;
constexpr uint32_t kBlockBytes = 4096;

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
    uint32_t reg = state.reg;
    for (uint32_t& word : state.block) {
        for (int step = 0; step < 32; ++step) {
            const uint32_t taps = reg & tables::kFeedbackMask;
            reg = reg << 1 | (__builtin_parity(taps) ? 1u : 0u);
        }
        word = reg;
    }
    state.reg = reg;
    return reg;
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
            for (size_t i = 0; i < take; ++i) data[i] ^= key[i];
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
