#pragma once
// Segments of the unit-parameter list and their flattening into key lists.
#include "effects/KeyTracks.h"

#include <vector>

namespace Eff3D {

template <class V>
struct RangeSegment {
    int start = 0, end = 0;
    V min{}, max{};
};
struct ValueSegment {
    int start = 0, end = 0;
    float value = 0;
};
struct UVSegment {
    int start = 0, end = 0;
    float u = 0, v = 0;
};

inline RangeKeyOf<float> segmentKey(int time, const RangeSegment<float>& s) { return {time, s.min, s.max}; }
inline RangeKeyOf<engine::Vec3> segmentKey(int time, const RangeSegment<engine::Vec3>& s) { return {time, s.min, s.max}; }
inline ValueKey segmentKey(int time, const ValueSegment& s) { return {time, s.value}; }
inline Vec2Key segmentKey(int time, const UVSegment& s) { return {time, s.u, s.v}; }

// Fills the gaps before the first and after the last segment with the fill values (the list
// grows), then gives each segment a key at its start and one at its end, in list order.
template <class Segment>
auto FlattenSegments(std::vector<Segment>& segments, int end, Segment fill) {
    std::vector<decltype(segmentKey(0, fill))> keys;
    if (segments.empty()) return keys;
    if (segments.front().start > 0) {
        fill.start = 0, fill.end = segments.front().start;
        segments.insert(segments.begin(), fill);
    }
    if (segments.back().end < end) {
        fill.start = segments.back().end, fill.end = end;
        segments.push_back(fill);
    }
    keys.reserve(segments.size() * 2);
    for (const Segment& s : segments) {
        keys.push_back(segmentKey(s.start, s));
        keys.push_back(segmentKey(s.end, s));
    }
    return keys;
}

}  // namespace Eff3D
