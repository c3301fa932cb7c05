#pragma once
// The scripts' reproducible draw: the same seed, times and modulus always give the same
// number, so a draw can be repeated elsewhere. All steps wrap modulo 2^32.
#include <cstdint>

namespace engine::Python::sys {

// modulus must not be 0.
inline uint32_t randomByTimes(uint32_t seed, int times, uint32_t modulus)
{
    uint32_t x = seed * 4806313u + 427085447u;
    for (int i = 0; i < times; ++i)
        x = ((x + 912347u) * 10807u) & 0x7FFFFFFFu;
    return x % modulus;
}

}  // namespace engine::Python::sys
