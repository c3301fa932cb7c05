#pragma once
// DES block cipher (FIPS 46-3) on 8-byte blocks, and its three-key triple form.
// Key set-up checks neither parity bits nor weak keys.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

struct DesKeySchedule {
    std::array<uint64_t, 16> roundKeys{};  // 48-bit round keys, one per round
};

void desSetKey(DesKeySchedule& schedule, const uint8_t key[8]);
void desEncryptBlock(const DesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]);
void desDecryptBlock(const DesKeySchedule& schedule, const uint8_t in[8], uint8_t out[8]);

}  // namespace engine
