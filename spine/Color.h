/*
 * Holds an RGBA color as four floats, opaque white by default.
 */
#pragma once

namespace spine {

struct spColor {
    float r = 1, g = 1, b = 1, a = 1;
};

inline void spColor_setFromFloats(spColor* c, float r, float g, float b, float a) { *c = {r, g, b, a}; }

}  // namespace spine
