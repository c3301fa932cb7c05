#pragma once
// Colour tables: one colour record per mask channel and colour name, and the three 4x4
// matrices (column-major) plus three vectors that a colour key of three names selects.
#include <array>
#include <string_view>

namespace engine {

// Twelve numbers c0..c11 of one named colour transform.
struct TColorRecord {
    std::array<float, 12> c{};

    // c0..c8 the 3x3 identity, c9..c11 zero: the transform of a name a list does not hold.
    static TColorRecord identity();
    // All nine matrix numbers 1.0: what a colour table without a configuration gives.
    static TColorRecord allOnes();
};

// The text of a "value" attribute: up to twelve comma-separated integers, 256 standing for
// 1.0; at most eight pieces make a diagonal (c0, c4 = second, c8 = third).
TColorRecord parseTColorValue(std::string_view text);

struct TColorMatrices {
    float matrix[3][16];  // R, G, B
    float vector[3][4];

    TColorMatrices();
    // Each record gives one column to each matrix: the column of its mask channel.
    TColorMatrices(const TColorRecord& red, const TColorRecord& green, const TColorRecord& blue);
};
static_assert(sizeof(TColorMatrices) == 240, "shared with the 2D materials and the 3D sprites");

// Turns a mask texel (r, g, b, a) into (a - g - b, a - r - b, b, r + g + b - a); column-major.
extern const float kTColorMaskConversion[16];

// Each matrix multiplied on the right by the mask conversion; the vectors unchanged.
TColorMatrices convertTColorMatrices(const TColorMatrices& matrices);

}  // namespace engine
