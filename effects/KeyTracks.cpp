/*
 * Builds the key lists that the tracks are made from. Colour and alpha lists are merged onto one
 * set of times, Vec3 ranges are reduced to a flag per key, and constant segments are joined into
 * one timeline whose values increments then ramp.
 */
#include "effects/KeyTracks.h"

#include <algorithm>
#include <set>

namespace Eff3D {
namespace {

// The colour list's range at a time: interpolated between its keys, the last key after them,
// the first before them, white for an empty list.
std::pair<engine::Color4F, engine::Color4F> rangeAt(const std::vector<ColorRangeKey>& keys, int t) {
    if (keys.empty()) return {{1, 1, 1, 1}, {1, 1, 1, 1}};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (t >= keys[k].time) continue;
        if (k == 0) return {keys[0].min, keys[0].max};
        const ColorRangeKey& lo = keys[k - 1];
        const ColorRangeKey& hi = keys[k];
        // The keys before k were passed because t had reached them, so lo.time <= t < hi.time and
        // the divisor stays above zero even when keys share a time. Keys at 0 and 100 give t = 25
        // the weight 0.25.
        const float w = float(t - lo.time) / float(hi.time - lo.time);
        return {track_math::lerp(lo.min, hi.min, w), track_math::lerp(lo.max, hi.max, w)};
    }
    return {keys.back().min, keys.back().max};
}

}  // namespace

std::vector<ColorRangeKey> MergeColorAlphaKeys(const std::vector<ColorRangeKey>& colourKeys,
                                               const std::vector<ColorRangeKey>& alphaKeys) {
    // The set sorts the times and drops duplicates, giving one merged key per distinct time:
    // colour keys at 0 and 100 with alpha keys at 0 and 50 give 0, 50 and 100.
    std::set<int> times;
    for (const ColorRangeKey& key : colourKeys) times.insert(key.time);
    for (const ColorRangeKey& key : alphaKeys) times.insert(key.time);
    std::vector<ColorRangeKey> merged;
    merged.reserve(times.size());
    for (int t : times) {
        const auto [cmin, cmax] = rangeAt(colourKeys, t);
        const auto [amin, amax] = rangeAt(alphaKeys, t);
        merged.push_back({t, {cmin.r, cmin.g, cmin.b, amin.a}, {cmax.r, cmax.g, cmax.b, amax.a}});
    }
    return merged;
}

std::vector<ValueKey> BuildUniformKeys(const std::vector<Vec3RangeKey>& vec3Keys) {
    std::vector<ValueKey> keys;
    keys.reserve(vec3Keys.size());
    for (const Vec3RangeKey& key : vec3Keys) {
        const bool uniform = key.min.x == key.min.y && key.min.y == key.min.z && key.max.x == key.max.y &&
                             key.max.y == key.max.z;
        keys.push_back({key.time, uniform ? 1.0f : 0.0f});
    }
    return keys;
}

// A negative start becomes 0 and an end before the start is raised to it, so (100, 40) gives two
// keys at 100.
KeySegment::KeySegment(int start, int end, float min, float max) {
    const int s = std::max(start, 0);
    m_Keys.push_back({s, min, max});
    m_Keys.push_back({std::max(s, end), min, max});
}

RangeKey& KeySegment::SplitAt(int time) {
    if (time <= m_Keys.front().time) return m_Keys.front();
    if (time >= m_Keys.back().time) return m_Keys.back();
    for (auto it = m_Keys.begin(); it != m_Keys.end(); ++it) {
        if (it->time == time) return *it;
        // The new key copies the range of the key after it. List insertion leaves references to
        // other keys valid.
        if (it->time > time) return *m_Keys.insert(it, RangeKey{time, it->min, it->max});
    }
    return m_Keys.back();
}

std::vector<RangeKey> BuildSegmentedKeys(std::list<KeySegment> segments, const std::vector<KeyIncrement>& increments) {
    if (segments.empty() && increments.empty()) return {RangeKey{0, 0, 0}};
    int end = 0;
    // Only the last segment and last increment are looked at, so both lists must be in time order
    // for this to be the latest time.
    if (!segments.empty()) end = std::max(end, segments.back().keys().back().time);
    if (!increments.empty()) end = std::max(end, increments.back().end);
    if (segments.empty()) {
        segments.emplace_back(0, end, 0.0f, 0.0f);
    } else {
        const int first = segments.front().keys().front().time;
        // The time before the first segment is filled with zeros, so the timeline starts at 0.
        if (first != 0) segments.emplace_front(0, first, 0.0f, 0.0f);
        segments.back().keys().back().time = end;
    }
    for (const KeyIncrement& increment : increments) {
        for (KeySegment& segment : segments) {
            if (segment.keys().front().time > increment.end || segment.keys().back().time < increment.start) continue;
            // Times outside the segment clamp to its end keys, so an increment spanning two
            // segments ramps each only by the part inside it.
            const int t1 = segment.SplitAt(increment.start).time;
            RangeKey& k2 = segment.SplitAt(increment.end);
            // A segment 0..1000 at 5 with an increment 200..600 at rate 0.5 gains 400 * 0.5 = 200:
            // the keys at 600 and 1000 become 205.
            const float g = float(k2.time - t1) * increment.rate;
            k2.min += g;
            k2.max += g;
            segment.keys().back().min = k2.min;
            segment.keys().back().max = k2.max;
        }
    }
    std::vector<RangeKey> keys;
    for (const KeySegment& segment : segments) keys.insert(keys.end(), segment.keys().begin(), segment.keys().end());
    return keys;
}

}  // namespace Eff3D
