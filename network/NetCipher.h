#pragma once
// The classic protocol's keystream: one state per direction, a 32-bit feedback shift register
// that fills 4096-byte blocks, re-mixed with the seed's parameters between blocks. Bytes are
// XORed in; the stream runs on across calls whatever their sizes.
#include <cstddef>
#include <cstdint>

namespace engine::net {

struct NetKeystream {
    uint32_t reg = 0;
    uint32_t used = 0;
    uint32_t block[1024] = {};
    uint32_t paramA = 0;
    uint32_t paramB = 0;
};

struct NetSeedParams {
    uint32_t receiveA, sendA, receiveB, sendB;
};

void NetCipher_Init(NetKeystream& state, uint32_t value);
// Null data only consumes n keystream bytes.
void NetCipher_Xor(NetKeystream& state, uint8_t* data, size_t n);
uint32_t NetCipher_Refill(NetKeystream& state);
uint32_t NetCipher_Generate(NetKeystream& state);
NetSeedParams NetCipher_DeriveSeeds(uint32_t seed);
// The SetSeed2 value turned into the seed SetSeed takes.
uint32_t NetCipher_Seed2ToSeed(uint32_t value);
// Both directions set up from the seed, as the client's SetSeed does (the peer swaps them).
void NetCipher_SetUp(uint32_t seed, NetKeystream& receive, NetKeystream& send);

}  // namespace engine::net
