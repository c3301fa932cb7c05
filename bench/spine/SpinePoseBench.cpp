// Animating 50 skeletons of 30 bones each frame: state update, apply and world transform,
// against a hand-written loop of the same key searches, interpolation and bone matrix products.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "spine/AnimationState.h"
#include "spine/Skeleton.h"

using namespace spine;

namespace {

constexpr int kSkeletons = 50;
constexpr int kBones = 30;
constexpr float kFrame = 1.f / 60;

// Bones in a tree of chains of five; one animation rotating and moving every bone.
spSkeletonData* makeData() {
    spSkeletonData* d = spSkeletonData_create();
    for (int i = 0; i < kBones; ++i) {
        spBoneData* parent = i == 0 ? nullptr : d->bones[(size_t)(i % 5 == 1 ? 0 : i - 1)].get();
        auto bone = std::make_unique<spBoneData>(i, "b" + std::to_string(i), parent);
        bone->x = 10, bone->rotation = (float)(i * 7 % 40), bone->length = 10;
        d->bones.push_back(std::move(bone));
    }
    spAnimation* walk = spAnimation_create("walk", kBones * 2);
    for (int i = 0; i < kBones; ++i) {
        spTimeline* rotate = spRotateTimeline_create(3);
        rotate->index = i;
        spRotateTimeline_setFrame(rotate, 0, 0, 0);
        spRotateTimeline_setFrame(rotate, 1, 0.5f, 30);
        spRotateTimeline_setFrame(rotate, 2, 1, 0);
        spAnimation_addTimeline(walk, rotate);
        spTimeline* translate = spTranslateTimeline_create(2);
        translate->index = i;
        spTranslateTimeline_setFrame(translate, 0, 0, 0, 0);
        spTranslateTimeline_setFrame(translate, 1, 1, 2, 3);
        spAnimation_addTimeline(walk, translate);
    }
    walk->duration = 1;
    spSkeletonData_addAnimation(d, walk);
    return d;
}

// The engine's side: 50 skeletons playing the walk from staggered times.
struct EngineSkeletons {
    spSkeletonData* data = makeData();
    spAnimationStateData* stateData = spAnimationStateData_create(data);
    std::vector<spSkeleton*> skeletons;
    std::vector<spAnimationState*> states;
    std::vector<spTrackEntry*> entries;

    EngineSkeletons() {
        for (int i = 0; i < kSkeletons; ++i) {
            skeletons.push_back(spSkeleton_create(data));
            states.push_back(spAnimationState_create(stateData));
            entries.push_back(spAnimationState_setAnimation(states.back(), 0, data->animations[0].get(), true));
            spAnimationState_update(states.back(), i * 0.01f);
        }
    }
    ~EngineSkeletons() {
        for (int i = 0; i < kSkeletons; ++i) {
            spAnimationState_dispose(states[i]);
            _spAnimationState_disposeTrackEntry(entries[i]);
            spSkeleton_dispose(skeletons[i]);
        }
        spAnimationStateData_dispose(stateData);
        spSkeletonData_dispose(data);
    }
    void frame() {
        for (int i = 0; i < kSkeletons; ++i) {
            spAnimationState_update(states[i], kFrame);
            spAnimationState_apply(states[i], skeletons[i]);
            spSkeleton_updateWorldTransform(skeletons[i]);
        }
    }
};

void BM_SpineUpdateApplyWorld(benchmark::State& st) {
    EngineSkeletons engine;
    for (auto _ : st) {
        engine.frame();
        benchmark::DoNotOptimize(engine.skeletons[0]->bones[kBones - 1]->worldX);
    }
    st.SetItemsProcessed(st.iterations() * kSkeletons * kBones);
}
BENCHMARK(BM_SpineUpdateApplyWorld);

// The anchor: per skeleton its own time; per bone its rotate and translate keys searched and
// interpolated over the setup pose, then the same local matrices (rotation, scale, shear by cos
// and sin) and parent products, with the pose written directly.
void BM_HandWrittenBoneMatrices(benchmark::State& st) {
    struct Key {
        float time, x, y;  // rotate keys use x only
    };
    struct Bone {
        int parent;
        float x, y, rotation, a, b, c, d, wx, wy;
        std::vector<Key> rotate, translate;
    };
    // The key pair around t, interpolated; past the last key, the last key.
    auto sample = [](const std::vector<Key>& keys, float t, float& x, float& y) {
        std::size_t k = 1;
        while (k < keys.size() && keys[k].time <= t) ++k;
        if (k == keys.size()) {
            x = keys.back().x, y = keys.back().y;
            return;
        }
        const Key& p = keys[k - 1];
        const Key& q = keys[k];
        const float w = (t - p.time) / (q.time - p.time);
        x = p.x + (q.x - p.x) * w, y = p.y + (q.y - p.y) * w;
    };
    std::vector<std::vector<Bone>> skeletons(kSkeletons);
    for (auto& bones : skeletons)
        for (int i = 0; i < kBones; ++i)
            bones.push_back({i == 0 ? -1 : (i % 5 == 1 ? 0 : i - 1), 10, 0, (float)(i * 7 % 40), 1, 0, 0, 1, 0, 0,
                             {{0, 0, 0}, {0.5f, 30, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 2, 3}}});
    std::vector<float> times(kSkeletons);
    for (int i = 0; i < kSkeletons; ++i) times[(size_t)i] = i * 0.01f;
    const float toRad = 3.14159265f / 180;
    auto frame = [&] {
        for (int s = 0; s < kSkeletons; ++s) {
            std::vector<Bone>& bones = skeletons[(size_t)s];
            const float time = times[(size_t)s] = std::fmod(times[(size_t)s] + kFrame, 1.f);
            for (Bone& bone : bones) {
                float angle, unused, dx, dy;
                sample(bone.rotate, time, angle, unused);
                sample(bone.translate, time, dx, dy);
                float r = (bone.rotation + angle) * toRad, ry = r + 90 * toRad;
                float la = std::cos(r), lb = std::cos(ry), lc = std::sin(r), ld = std::sin(ry);
                float x = bone.x + dx, y = bone.y + dy;
                if (bone.parent < 0) {
                    bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld, bone.wx = x, bone.wy = y;
                    continue;
                }
                const Bone& p = bones[(size_t)bone.parent];
                bone.wx = p.a * x + p.b * y + p.wx;
                bone.wy = p.c * x + p.d * y + p.wy;
                bone.a = p.a * la + p.b * lc, bone.b = p.a * lb + p.b * ld;
                bone.c = p.c * la + p.d * lc, bone.d = p.c * lb + p.d * ld;
            }
        }
    };
    // Fair only while it poses the bones where the library does (to float rounding: its sine
    // and cosine are had another way).
    EngineSkeletons engine;
    engine.frame();
    frame();
    for (int s = 0; s < kSkeletons; ++s)
        for (int i = 0; i < kBones; ++i) {
            const spBone& e = *engine.skeletons[(size_t)s]->bones[(size_t)i];
            const Bone& h = skeletons[(size_t)s][(size_t)i];
            const float ours[6] = {h.a, h.b, h.c, h.d, h.wx, h.wy}, theirs[6] = {e.a, e.b, e.c, e.d, e.worldX, e.worldY};
            for (int k = 0; k < 6; ++k)
                if (std::fabs(ours[k] - theirs[k]) > 1e-3f * std::max(1.f, std::fabs(theirs[k])))
                    return st.SkipWithError("the hand-written pose differs from the library's");
        }
    for (auto _ : st) {
        frame();
        benchmark::DoNotOptimize(skeletons[0][kBones - 1].wx);
    }
    st.SetItemsProcessed(st.iterations() * kSkeletons * kBones);
}
BENCHMARK(BM_HandWrittenBoneMatrices);

}  // namespace
