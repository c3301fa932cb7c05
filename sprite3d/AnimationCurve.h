#pragma once
// Key-frame curves of N floats per key: flat key arrays, the interval found by binary search,
// five evaluation modes. Key times are fractions of the clip, non-decreasing. Game thread.
#include <cstring>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

enum class EvaluateType { Linear = 0, Nearest = 1, QuatSlerp = 2, UserFunction = 3, LinearOrNearest = 4 };

// LinearOrNearest treats keys closer than this fraction of the clip as Nearest.
inline constexpr float kLinearOrNearestGap = 0.035f;

// True when the times never decrease and none is NaN: the only keys the search can walk.
bool keyTimesAreOrdered(const float* keytimes, int count);

template <int N>
class AnimationCurve : public Ref {
public:
    static constexpr int kComponents = N;

    // Copies count times and count x N values; count must be at least 1.
    static AnimationCurve* create(const float* keytimes, const float* values, int count) {
        auto* curve = new AnimationCurve();
        curve->keytimes_.assign(keytimes, keytimes + count);
        curve->values_.assign(values, values + count * N);
        curve->autorelease();
        return curve;
    }

    // Writes N floats; an unknown mode (or UserFunction without a function) writes nothing.
    void evaluate(float time, float* destination, EvaluateType type) const {
        const int count = getCount();
        // A NaN time is not above the first key and so answers it.
        if (count == 1 || !(time > keytimes_.front())) return copyKey(0, destination);
        if (time >= keytimes_.back()) return copyKey(count - 1, destination);
        const int mid = findInterval(time);
        const float gap = keytimes_[std::size_t(mid) + 1] - keytimes_[std::size_t(mid)];
        if (type == EvaluateType::LinearOrNearest) type = gap < kLinearOrNearestGap ? EvaluateType::Nearest : EvaluateType::Linear;
        const float f = (time - keytimes_[std::size_t(mid)]) / gap;
        const float* from = &values_[std::size_t(mid) * N];
        const float* to = from + N;
        switch (type) {
            case EvaluateType::Linear:
                for (int c = 0; c < N; ++c) destination[c] = from[c] + (to[c] - from[c]) * f;
                break;
            case EvaluateType::Nearest:
                std::memcpy(destination, std::fabs(f) > 0.5f ? to : from, sizeof(float) * N);
                break;
            case EvaluateType::QuatSlerp:
                if constexpr (N == 4) {
                    const Quaternion a(from[0], from[1], from[2], from[3]), b(to[0], to[1], to[2], to[3]);
                    const Quaternion q = f < 0 ? slerp(b, a, f) : slerp(a, b, f);
                    destination[0] = q.x, destination[1] = q.y, destination[2] = q.z, destination[3] = q.w;
                }
                break;
            case EvaluateType::UserFunction:
                if (evaluateFunction) evaluateFunction(time, destination);
                break;
            default:
                break;
        }
    }

    int getCount() const { return static_cast<int>(keytimes_.size()); }
    const float* getKeytimes() const { return keytimes_.data(); }
    const float* getValues() const { return values_.data(); }
    float getStartTime() const { return keytimes_.front(); }
    float getEndTime() const { return keytimes_.back(); }

    std::function<void(float, float*)> evaluateFunction;

private:
    AnimationCurve() = default;

    void copyKey(int key, float* destination) const {
        std::memcpy(destination, &values_[std::size_t(key) * N], sizeof(float) * N);
    }
    // For a time strictly between the first and the last key of ordered keys.
    int findInterval(float time) const {
        int lo = 0, hi = getCount() - 1, mid = 0;
        while (lo <= hi) {
            mid = (lo + hi) / 2;
            if (keytimes_[std::size_t(mid)] <= time && time <= keytimes_[std::size_t(mid) + 1]) break;
            if (time < keytimes_[std::size_t(mid)])
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return mid;
    }

    std::vector<float> values_;
    std::vector<float> keytimes_;
};

}  // namespace engine
