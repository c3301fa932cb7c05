#pragma once
// Axis-aligned box. The reset state (min 99999, max -99999) is what stored boxes and model
// readers expect of an empty box; merging or widening from it starts a real box.
#include <algorithm>

#include "engine/kit/Math.h"

namespace engine {

struct AABB {
    Vec3 min{99999.0f, 99999.0f, 99999.0f};
    Vec3 max{-99999.0f, -99999.0f, -99999.0f};

    constexpr AABB() = default;
    constexpr AABB(Vec3 lo, Vec3 hi) : min(lo), max(hi) {}
    bool operator==(const AABB&) const = default;

    void reset() { *this = AABB(); }
    void set(Vec3 lo, Vec3 hi) { min = lo, max = hi; }
    void updateMinMax(Vec3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void merge(const AABB& o) {
        min = {std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)};
        max = {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)};
    }
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    // The box around the transformed corners; an empty box stays empty.
    void transform(const Mat4& m) {
        if (isEmpty()) return;
        AABB out;
        for (int i = 0; i < 8; ++i)
            out.updateMinMax(m.transformPoint({i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}));
        *this = out;
    }
};

}  // namespace engine
