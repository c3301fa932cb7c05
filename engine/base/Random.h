#pragma once
// The classic 15-bit generator behind rand()/srand(): numeric examples elsewhere rely on its
// exact sequence. One state per thread, seeded with 1 like the C library.

namespace engine {

inline constexpr int kRandMax = 32767;

// Next value in [0, kRandMax].
int rand15();
void srand15(unsigned int seed);

}  // namespace engine
