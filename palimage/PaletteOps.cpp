/*
 * Recomputes the colours of a 256-entry palette, four bytes per entry. Grey and Pro read the
 * resource palette; Light and Set do so only when reset_ is true and otherwise build on the
 * working palette, so repeated calls add up. A null source leaves the working palette untouched.
 */
#include "palimage/PaletteOps.h"

#include <algorithm>

namespace engine {

namespace {

uint8_t clampByte(int64_t value) { return uint8_t(std::clamp<int64_t>(value, 0, 255)); }

}  // namespace

void CPaletteGrey::Apply(uint8_t* working, const uint8_t* resource) const {
    if (!resource) return;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* s = resource + 4 * i;
        // The weights add up to 128, so the shift by 7 keeps white at 255; (100, 50, 200) gives
        // 10700 >> 7 = 83.
        const uint8_t grey = clampByte((38 * s[0] + 74 * s[1] + 16 * s[2]) >> 7);
        uint8_t* d = working + 4 * i;
        d[0] = d[1] = d[2] = grey;
        d[3] = 0;
    }
}

void CPaletteLight::Apply(uint8_t* working, const uint8_t* resource) const {
    const uint8_t* source = reset_ ? resource : working;
    if (!source) return;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const int64_t v = source[4 * i + c];
            // Level 8 leaves a colour unchanged and 4 halves it; 16 adds 64 instead of doubling,
            // so 100 becomes 164.
            working[4 * i + c] = level_ == 16 ? clampByte(v + 64) : clampByte((v * level_) >> 3);
        }
}

void CPalettePro::Apply(uint8_t* working, const uint8_t* resource) const {
    if (!resource) return;
    const auto& k = k_;
    for (int i = std::max(from_, 0); i <= std::min(to_, 255); ++i) {
        const int64_t r = resource[4 * i], g = resource[4 * i + 1], b = resource[4 * i + 2];
        uint8_t* d = working + 4 * i;
        d[0] = clampByte((k[0] * r + 2 * k[1] * g + k[2] * b) >> 8);
        // The shift by 9 offsets the factor 2 on k[4]: with k[4] = 256 alone, g = 100 gives 51200
        // >> 9 = 100.
        d[1] = clampByte((k[3] * r + 2 * k[4] * g + k[5] * b) >> 9);
        d[2] = clampByte((k[6] * r + 2 * k[7] * g + k[8] * b) >> 8);
    }
}

void CPaletteSet::Apply(uint8_t* working, const uint8_t* resource) const {
    const uint8_t* source = reset_ ? resource : working;
    if (!source) return;
    for (int i = 0; i < 256; ++i) {
        working[4 * i] = clampByte(int64_t(source[4 * i]) + 8 * int64_t(r_));
        working[4 * i + 1] = clampByte(int64_t(source[4 * i + 1]) + 8 * int64_t(g_));
        working[4 * i + 2] = clampByte(int64_t(source[4 * i + 2]) + 8 * int64_t(b_));
    }
}

}  // namespace engine
