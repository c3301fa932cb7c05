/*
 * Supplies pee text and hash checks with constant pairs of a token, as it is written in a file,
 * and the number it hashes to. A test joins a token with its values to build a block, while code
 * that needs the whole set can loop over the array at the end.
 */
#pragma once
// Key tokens of the pee format with their HashResName values (made with tools/find_hash_token).
// Shared by the pee tests, the fuzz seeds and the benchmark.
#include <cstdint>

namespace engine::pee_keys {

// Both halves are typed in by hand and nothing here derives one from the other, so change them
// together.
struct Key {
    uint32_t hash;
    const char* token;
};

constexpr Key kTexture{0x1CC75BEC, "4T3C9C"};
constexpr Key kBlendMode{0x1C67659C, "yExfF"};
constexpr Key kWrap{0x3879FEE3, "mZgCAA"};
constexpr Key kUnusedInt{0x3CFD1FE7, "rs7h_"};
constexpr Key kCastShadow{0x4EA835BA, "4oRic"};
constexpr Key kLoop{0x55F91986, "jOvsvB"};
constexpr Key kRepeat{0x5E73B26F, "rXKAbC"};
constexpr Key kUnusedFour{0x6ECD4CFF, "VlLd7C"};
constexpr Key kNothing{0x6F602F47, "y53RDD"};
constexpr Key kSpeedMask{0x77CFCFC6, "xBe1hM"};
constexpr Key kNoDepthWrite{0x78EBF3EC, "sXcUYC"};
constexpr Key kSpeed{0xB3D1988F, "OhnNL"};
constexpr Key kMasked{0xB613241D, "37m6PM"};
constexpr Key kSpeedDivisor{0xB7101439, "2lhf3H"};
constexpr Key kSpace{0xB8468D23, "pHKw9B"};
constexpr Key kOffset{0xC7441791, "ANNrrA"};
constexpr Key kRenderStyle{0xCB450320, "rs"};
constexpr Key kNothingToo{0xCFD91209, "ef_ipD"};
constexpr Key kNoOutline{0xD60B1B59, "rFlxfF"};
constexpr Key kEdge{0xDC91F2CF, "r4IeC"};
constexpr Key kUnusedFourToo{0xE3BF08C5, "ZGyXlA"};

// This list is kept by hand: a key added above stays out of loops over it until it is named here
// too.
constexpr Key kAll[] = {kTexture,   kBlendMode,    kWrap,   kUnusedInt,    kCastShadow, kLoop,   kRepeat,
                        kUnusedFour, kNothing,     kSpeedMask, kNoDepthWrite, kSpeed,   kMasked, kSpeedDivisor,
                        kSpace,     kOffset,       kRenderStyle, kNothingToo, kNoOutline, kEdge, kUnusedFourToo};

}  // namespace engine::pee_keys
