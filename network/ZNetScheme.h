#pragma once
// The ZNet handshake's fixed values, as the game server speaks them. This is obfuscation of
// the stream, not security; the test peer reads the same table.
#include <cstdint>

namespace ZNet::Scheme {

// The plain seed block carries seed ^ kSeedMask.
inline constexpr uint32_t kSeedMask = 0x5A17C3E9u;
// The wrapped seed block opens with these two words.
inline constexpr uint32_t kMagic0 = 0x544E515Au;  // "ZQNT"
inline constexpr uint32_t kMagic1 = 0x31444545u;  // "EED1"
// Cipher type 1: seed ^ kType1Xor, then its two middle bytes swapped.
inline constexpr uint32_t kType1Xor = 0x3C6EF372u;
// Cipher type 3: seed ^ kType3Xor, then rotated left by (that value % kType3Rotation).
inline constexpr uint32_t kType3Xor = 0xA54FF53Au;
inline constexpr uint32_t kType3Rotation = 29u;
// The client sends with the key of seed + kSendAddend and receives with seed + kReceiveAddend.
inline constexpr uint32_t kSendAddend = 0x6A09E667u;
inline constexpr uint32_t kReceiveAddend = 0xBB67AE85u;
// Stands in for a zero seed when keying.
inline constexpr uint32_t kDefaultSeed = 0x1F83D9ABu;

// Mixed with the process id into every hello key of a process.
inline constexpr uint32_t kHelloKeyMix = 0x2545F491u;

// The client key's bytes are stored XORed with this sequence, repeated.
inline constexpr uint8_t kKeyScramble[7] = {0x5Au, 0x4Eu, 0x3Fu, 0x91u, 0xC2u, 0x17u, 0x6Du};

// The seed reply's value.
inline constexpr uint32_t ReplyOf(uint32_t seed) {
    const uint32_t mixed = (seed ^ 0x9E3779B9u) * 0x85EBCA6Bu;
    return mixed ^ (mixed >> 13);
}

inline constexpr uint32_t SwapMiddleBytes(uint32_t value) {
    return (value & 0xFF0000FFu) | ((value & 0x00FF0000u) >> 8) | ((value & 0x0000FF00u) << 8);
}

inline constexpr uint32_t RotateLeft(uint32_t value, uint32_t shift) {
    shift &= 31;
    return shift == 0 ? value : (value << shift) | (value >> (32 - shift));
}

}  // namespace ZNet::Scheme
