#pragma once
// The fixed values of this system's own wire transforms, shared by the client and by the
// peers that speak to it (the test suite's server): the keystream generator's constants, the
// IM cipher's tables and the scheme-0 record byte transform. Changing any value breaks every
// peer and every stored scheme-0 record file.
#include <array>
#include <cstdint>

namespace engine::net::tables {

// Keystream generator.
inline constexpr uint32_t kInitialRegister = 0x6D2B79F5u;  // K
inline constexpr uint32_t kFeedbackMask = 0x80200003u;     // taps 32, 22, 2, 1
inline constexpr uint32_t kMixModuli[4] = {32749u, 32719u, 32717u, 32713u};
inline constexpr uint32_t kBoundModuli[2] = {4093u, 4091u};
inline constexpr uint32_t kSeed2Mask = 0x5AC3E17Bu;
inline constexpr int kDeriveRounds = 6;
// The order in which the two derivation values cycle through the mixing moduli (pairs of
// indices into kMixModuli, one pair per round, repeating).
inline constexpr int kReceiveModulusOrder[4][2] = {{0, 1}, {2, 3}, {1, 2}, {3, 0}};
inline constexpr int kSendModulusOrder[4][2] = {{3, 2}, {1, 0}, {0, 3}, {2, 1}};

// IM cipher: eight key-schedule tables and, per key position, an encryption permutation E
// and its inverse D.
struct ImCipherTables {
    std::array<std::array<uint8_t, 256>, 8> key;  // T0..T7
    std::array<std::array<uint8_t, 256>, 8> encrypt;
    std::array<std::array<uint8_t, 256>, 8> decrypt;
};
const ImCipherTables& imCipherTables();

// Scheme-0 record payload bytes.
inline uint8_t scrambleRecordByte(uint8_t b) { return static_cast<uint8_t>(((b << 3) | (b >> 5)) ^ 0xA7); }
inline uint8_t unscrambleRecordByte(uint8_t b) {
    const uint8_t x = static_cast<uint8_t>(b ^ 0xA7);
    return static_cast<uint8_t>((x >> 3) | (x << 5));
}

}  // namespace engine::net::tables
