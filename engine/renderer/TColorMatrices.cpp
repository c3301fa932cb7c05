/*
 * Turns the text of colour records into numbers and arranges three records as the matrices and
 * vectors used for drawing. parseTColorValue yields one record per text, the TColorMatrices
 * constructor spreads the red, green and blue records over the matrix columns, and
 * convertTColorMatrices adapts the result to raw mask texels. Everything works on values and keeps
 * no state between calls.
 */
#include "engine/renderer/TColorMatrices.h"

#include <cctype>
#include <cstdint>

namespace engine {

namespace {

constexpr float kUnit = 0.00390625f;  // 1 / 256
constexpr std::size_t kMaxNumbers = 12;
constexpr std::size_t kDiagonalPieces = 8;

// Leading blanks, an optional sign, digits; the first other character ends the number.
// Saturates instead of overflowing on absurdly long digit runs.
int parseLeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Digits stop being added once the value reaches INT32_MAX, so it stays far below the
        // 64-bit limit; the clamp after the loop brings it back into int range.
        if (value < INT32_MAX) value = value * 10 + (text[i] - '0');
    }
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int>(negative ? -value : value);
}

void setIdentity(float* m) {
    // The diagonal of a 4x4 matrix lies at 0, 5, 10 and 15, the multiples of five.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace

TColorRecord TColorRecord::identity() {
    TColorRecord record;
    record.c[0] = record.c[4] = record.c[8] = 1.0f;
    return record;
}

TColorRecord TColorRecord::allOnes() {
    TColorRecord record;
    for (std::size_t i = 0; i < 9; ++i) record.c[i] = 1.0f;
    return record;
}

// "256,128,0" has three pieces and gives c0 = 1, c4 = 0.5 and c8 = 0. Empty text counts as one
// piece of value 0 and gives an all-zero record. Pieces after the twelfth are ignored.
TColorRecord parseTColorValue(std::string_view text) {
    TColorRecord record;
    std::size_t pieces = 0;
    std::size_t start = 0;
    while (pieces < kMaxNumbers) {
        std::size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        record.c[pieces++] = static_cast<float>(parseLeadingInt(piece)) * kUnit;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The first three numbers were stored side by side and must move to the diagonal; pieces four
    // to eight are dropped. From nine pieces on the record stays as read, with missing offsets at
    // zero.
    if (pieces <= kDiagonalPieces) {
        const float c0 = record.c[0], c1 = record.c[1], c2 = record.c[2];
        record = TColorRecord{};
        record.c[0] = c0;
        record.c[4] = c1;
        record.c[8] = c2;
    }
    return record;
}

TColorMatrices::TColorMatrices() : vector{} {
    for (auto& m : matrix) setIdentity(m);
}

// Green's c3, c4 and c5, for example, land in matrix[1][4], [5] and [6], the second column of the
// second matrix. The delegated constructor has already set the fourth row and column to the
// identity and the vectors' fourth component to zero.
TColorMatrices::TColorMatrices(const TColorRecord& red, const TColorRecord& green, const TColorRecord& blue)
    : TColorMatrices() {
    const TColorRecord* channels[3] = {&red, &green, &blue};
    for (int m = 0; m < 3; ++m) {
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) matrix[m][column * 4 + row] = channels[column]->c[m * 3 + row];
        }
    }
    for (int v = 0; v < 3; ++v) {
        for (int i = 0; i < 3; ++i) vector[v][i] = channels[v]->c[9 + i];
    }
}

// Each line below is one column, not a row. A texel (1, 0, 0, 1) becomes (1, 0, 0, 0).
const float kTColorMaskConversion[16] = {
    0, -1, 0, 1,   //
    -1, 0, 0, 1,   //
    -1, -1, 1, 1,  //
    1, 1, 0, -1,   //
};

TColorMatrices convertTColorMatrices(const TColorMatrices& matrices) {
    TColorMatrices converted = matrices;
    const float* b = kTColorMaskConversion;
    for (int m = 0; m < 3; ++m) {
        // Reads from the argument, not from the copy being written, so no sum sees an already
        // converted element.
        const float* a = matrices.matrix[m];
        float* out = converted.matrix[m];
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
                out[column * 4 + row] = sum;
            }
        }
    }
    return converted;
}

}  // namespace engine
