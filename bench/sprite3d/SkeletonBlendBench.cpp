// Per-frame skeleton work: 60 bones in a chain, each given two weighted contributions, blended
// and composed into world matrices, against a hand-written loop of the same Mat4 products (the
// anchor). Curve evaluation of a 100-key curve against std::upper_bound plus a lerp (its anchor).
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/3d/Bundle3DData.h"
#include "engine/base/AutoreleasePool.h"
#include "sprite3d/AnimationCurve.h"
#include "sprite3d/Skeleton3D.h"

namespace engine {
namespace {

constexpr int kBones = 60;
constexpr int kKeys = 100;

// Builds the records recursively, each owning the next as its single child: chain(0) returns bone0
// holding bone1 and so on, and depth 59 ends it because 59 + 1 is not below kBones.
std::unique_ptr<NodeData> chain(int depth) {
    auto record = std::make_unique<NodeData>();
    record->id = "bone" + std::to_string(depth);
    record->transform = Mat4::translation(0, 1, 0);
    if (depth + 1 < kBones) record->children.push_back(chain(depth + 1));
    return record;
}

void BM_SkeletonBlendAndUpdate(benchmark::State& state) {
    AutoreleasePool pool("bench");
    std::vector<std::unique_ptr<NodeData>> records;
    records.push_back(chain(0));
    Skeleton3D* skeleton = Skeleton3D::create(records);
    std::vector<Bone3D*> bones(skeleton->getBoneMap().bones());
    const float t1[3] = {0, 1, 0}, t2[3] = {0, 2, 0};
    const float r1[4] = {0, 0, 0.0998f, 0.995f}, r2[4] = {0, 0, -0.0998f, 0.995f};
    const float s[3] = {1, 1, 1};
    // Only the addresses of these are passed on, a different one for each contribution, so they
    // must stay two separate variables that outlive the loop.
    int first = 0, second = 0;
    for (auto _ : state) {
        for (Bone3D* bone : bones) {
            // The weights add up to 1, so the blended height is 0.7 * 1 + 0.3 * 2 = 1.3.
            // BM_HandWrittenPoseLoop repeats these poses and weights, and the two must change
            // together.
            bone->setAnimationValue(t1, r1, s, &first, 0.7f);
            bone->setAnimationValue(t2, r2, s, &second, 0.3f);
        }
        skeleton->updateBoneMatrix();
        benchmark::DoNotOptimize(bones.front()->getWorldMat().m[13]);
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_SkeletonBlendAndUpdate);

// The anchor: per bone the same weighted sums and translate x rotate x scale, times the
// parent's world matrix, in a flat loop.
void BM_HandWrittenPoseLoop(benchmark::State& state) {
    std::vector<Mat4> world(kBones);
    const Vec3 t1{0, 1, 0}, t2{0, 2, 0};
    const Quaternion r1{0, 0, 0.0998f, 0.995f}, r2{0, 0, -0.0998f, 0.995f};
    for (auto _ : state) {
        // Declared inside the timed loop so that each round starts again at the root; otherwise
        // the last bone's matrix would be carried into the next round's chain.
        Mat4 parent;
        for (int b = 0; b < kBones; ++b) {
            const Vec3 t = t1 * 0.7f + t2 * 0.3f;
            // The weighted sum of two unit quaternions is shorter than 1: z is 0.4 * 0.0998 =
            // 0.0399 and w stays 0.995, a length of about 0.9958, so it is normalized before it
            // becomes a matrix.
            const Quaternion q = Quaternion(r1.x * 0.7f + r2.x * 0.3f, r1.y * 0.7f + r2.y * 0.3f,
                                            r1.z * 0.7f + r2.z * 0.3f, r1.w * 0.7f + r2.w * 0.3f)
                                     .normalized();
            world[std::size_t(b)] = parent * (Mat4::translation(t.x, t.y, t.z) * Mat4::rotation(q) * Mat4::scale(1, 1, 1));
            parent = world[std::size_t(b)];
        }
        benchmark::DoNotOptimize(world.front().m[13]);
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_HandWrittenPoseLoop);

struct CurveKeys {
    std::vector<float> times, values;
    // Times run evenly from 0 to 1 inclusive, hence the division by 99. Values are squares, so the
    // slope differs from gap to gap: 1 between the first two keys, 3 between the next two, per
    // key.
    CurveKeys() {
        for (int k = 0; k < kKeys; ++k) times.push_back(float(k) / (kKeys - 1)), values.push_back(float(k * k));
    }
};

void BM_CurveEvaluate(benchmark::State& state) {
    AutoreleasePool pool("bench");
    const CurveKeys keys;
    auto* curve = AnimationCurve<1>::create(keys.times.data(), keys.values.data(), kKeys);
    float time = 0.0001f, out = 0;
    for (auto _ : state) {
        curve->evaluate(time, &out, EvaluateType::Linear);
        benchmark::DoNotOptimize(out);
        // A step of 0.0137 is about 1.36 gaps between keys (each 1/99 wide), so successive
        // evaluations fall in different gaps.
        time = time > 0.999f ? 0.0001f : time + 0.0137f;
    }
}
BENCHMARK(BM_CurveEvaluate);

void BM_UpperBoundLerp(benchmark::State& state) {
    const CurveKeys keys;
    float time = 0.0001f, out = 0;
    for (auto _ : state) {
        const auto next = std::upper_bound(keys.times.begin(), keys.times.end(), time);
        const std::size_t i = std::size_t(next - keys.times.begin()) - 1;
        const float f = (time - keys.times[i]) / (keys.times[i + 1] - keys.times[i]);
        out = keys.values[i] + (keys.values[i + 1] - keys.values[i]) * f;
        benchmark::DoNotOptimize(out);
        time = time > 0.999f ? 0.0001f : time + 0.0137f;
    }
}
BENCHMARK(BM_UpperBoundLerp);

}  // namespace
}  // namespace engine
