#pragma once
// Keyframe tracks of the effect-unit actions: keys at integer millisecond ages, mostly ranges
// from which a unit's own random number picks its value; a life ratio stretches the timeline
// per unit. Built once on the loading thread, read-only afterwards (any thread).
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"

#include <cmath>
#include <cstddef>
#include <list>
#include <vector>

namespace Eff3D {

template <class V>
struct RangeKeyOf {
    int time = 0;
    V min{};
    V max{};
    bool operator==(const RangeKeyOf&) const = default;
};
using RangeKey = RangeKeyOf<float>;
using ColorRangeKey = RangeKeyOf<engine::Color4F>;
using Vec3RangeKey = RangeKeyOf<engine::Vec3>;

struct ValueKey {
    int time = 0;
    float value = 0;
    bool operator==(const ValueKey&) const = default;
};
struct Vec2Key {
    int time = 0;
    float u = 0;
    float v = 0;
    bool operator==(const Vec2Key&) const = default;
};

// The two keys around an age and the weight between them; past the end, the last key twice.
struct KeyPair {
    std::size_t lo = 0, hi = 0;
    float w = 0;
};
// Inlined: it runs per unit per track in every step.
template <class Key>
[[gnu::always_inline]] inline KeyPair FindKeyPair(const std::vector<Key>& keys, int time, float ratio) {
    const float t = float(time < 0 ? 0 : time);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!(t < float(keys[k].time) * ratio)) continue;
        if (k == 0) return {0, 0, 0};
        const float from = float(keys[k - 1].time) * ratio;
        return {k - 1, k, (t - from) / (float(keys[k].time) * ratio - from)};
    }
    return {keys.size() - 1, keys.size() - 1, 0};
}

namespace track_math {
inline float lerp(float a, float b, float x) { return a + (b - a) * x; }
inline engine::Vec3 lerp(engine::Vec3 a, engine::Vec3 b, float x) {
    return {lerp(a.x, b.x, x), lerp(a.y, b.y, x), lerp(a.z, b.z, x)};
}
inline engine::Color4F lerp(const engine::Color4F& a, const engine::Color4F& b, float x) {
    return {lerp(a.r, b.r, x), lerp(a.g, b.g, x), lerp(a.b, b.b, x), lerp(a.a, b.a, x)};
}
inline engine::Vec3 lerp(engine::Vec3 a, engine::Vec3 b, engine::Vec3 x) {
    return {lerp(a.x, b.x, x.x), lerp(a.y, b.y, x.y), lerp(a.z, b.z, x.z)};
}
inline bool isNaN(float v) { return std::isnan(v); }
inline bool isNaN(engine::Vec3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
inline bool isNaN(const engine::Color4F& c) {
    return std::isnan(c.r) || std::isnan(c.g) || std::isnan(c.b) || std::isnan(c.a);
}
}  // namespace track_math

// Range tracks: Rnd is one float, or a Vec3 blending each component apart.
template <class V, class Rnd = float>
class CRangeTrackOf {
public:
    using Key = RangeKeyOf<V>;
    CRangeTrackOf() = default;
    explicit CRangeTrackOf(const std::vector<Key>& keys) {
        if (keys.empty()) return;
        m_ConstMin = keys.front().min;
        m_ConstMax = keys.front().max;
        m_IsConst = !track_math::isNaN(m_ConstMin) && !track_math::isNaN(m_ConstMax);
        for (std::size_t k = 0; k < keys.size() && m_IsConst; ++k)
            m_IsConst = keys[k].min == keys[k].max && (k == 0 || keys[k].min == keys[k - 1].min);
        if (!m_IsConst) m_Keys = keys;
    }
    V Get(int time, Rnd rnd, float ratio) const {
        if (m_IsConst) return m_ConstMin;
        const KeyPair p = FindKeyPair(m_Keys, time, ratio);
        const Key& lo = m_Keys[p.lo];
        const Key& hi = m_Keys[p.hi];
        return track_math::lerp(track_math::lerp(lo.min, hi.min, p.w), track_math::lerp(lo.max, hi.max, p.w), rnd);
    }

    std::vector<Key> m_Keys;
    V m_ConstMin{};
    V m_ConstMax{};
    bool m_IsConst = true;
};
using CRangeTrack = CRangeTrackOf<float>;
using CColorRangeTrack = CRangeTrackOf<engine::Color4F>;
using CVec3RangeTrack = CRangeTrackOf<engine::Vec3, engine::Vec3>;

// Value tracks: no random; Vec2Key's (u, v) travel as a Vec2.
inline float keyValue(const ValueKey& key) { return key.value; }
inline engine::Vec2 keyValue(const Vec2Key& key) { return {key.u, key.v}; }
inline bool valueIsNaN(float v) { return std::isnan(v); }
inline bool valueIsNaN(engine::Vec2 v) { return std::isnan(v.x) || std::isnan(v.y); }

template <class K, class V>
class CValueTrackOf {
public:
    using Key = K;
    CValueTrackOf() = default;
    explicit CValueTrackOf(const std::vector<Key>& keys) {
        if (keys.empty()) return;
        m_ConstValue = keyValue(keys.front());
        m_IsConst = !valueIsNaN(m_ConstValue);
        for (std::size_t k = 1; k < keys.size() && m_IsConst; ++k) m_IsConst = keyValue(keys[k]) == keyValue(keys[k - 1]);
        if (!m_IsConst) m_Keys = keys;
    }
    V Get(int time, float ratio) const {
        if (m_IsConst) return m_ConstValue;
        const KeyPair p = FindKeyPair(m_Keys, time, ratio);
        const V lo = keyValue(m_Keys[p.lo]), hi = keyValue(m_Keys[p.hi]);
        return lo + (hi - lo) * p.w;
    }

    std::vector<Key> m_Keys;
    V m_ConstValue{};
    bool m_IsConst = true;
};
using CValueTrack = CValueTrackOf<ValueKey, float>;
using CVec2Track = CValueTrackOf<Vec2Key, engine::Vec2>;

// The loader's key-list builders.
std::vector<ColorRangeKey> MergeColorAlphaKeys(const std::vector<ColorRangeKey>& colourKeys,
                                               const std::vector<ColorRangeKey>& alphaKeys);
std::vector<ValueKey> BuildUniformKeys(const std::vector<Vec3RangeKey>& vec3Keys);

// A constant range over [start, end] as two keys; increments split it and ramp its end.
class KeySegment {
public:
    KeySegment(int start, int end, float min, float max);
    RangeKey& SplitAt(int time);
    std::list<RangeKey>& keys() { return m_Keys; }
    const std::list<RangeKey>& keys() const { return m_Keys; }

private:
    std::list<RangeKey> m_Keys;
};
struct KeyIncrement {
    int start = 0;
    int end = 0;
    float rate = 0;
};
std::vector<RangeKey> BuildSegmentedKeys(std::list<KeySegment> segments, const std::vector<KeyIncrement>& increments);

}  // namespace Eff3D
