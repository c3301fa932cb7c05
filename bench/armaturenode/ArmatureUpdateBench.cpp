// Updating 100 armatures of 50 bones by one frame (tweens, then the bone transforms down the
// tree), against a hand-written loop doing the same interpolation and bone matrix products.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armaturenode/Armature.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/Bone.h"

using namespace armature;

namespace {

constexpr int kArmatures = 100;
constexpr int kBones = 50;
constexpr float kFrame = 1.f / 60;

std::string boneName(int i) { return "b" + std::to_string(i); }
// A tree of chains of five under the root.
int parentOf(int i) { return i == 0 ? -1 : (i % 5 == 1 ? 0 : i - 1); }

// One looping movement of 60 frames whose every track moves, turns and scales its bone.
void registerData() {
    auto armature = makeData<ArmatureData>();
    armature->name = "bench";
    armature->dataVersion = 1.0f;
    auto animation = makeData<AnimationData>();
    animation->name = "bench";
    auto walk = makeData<MovementData>();
    walk->name = "walk";
    walk->duration = 60;
    walk->loop = true;
    for (int i = 0; i < kBones; ++i) {
        auto bone = makeData<BoneData>();
        bone->name = boneName(i);
        if (parentOf(i) >= 0) bone->parentName = boneName(parentOf(i));
        bone->transform.x = 10;
        armature->boneDataDic[bone->name] = bone;
        auto track = makeData<MovementBoneData>();
        track->name = bone->name;
        for (int k = 0; k < 3; ++k) {
            auto frame = makeData<FrameData>();
            frame->frameID = k * 30;
            frame->duration = 30;
            frame->transform.x = 2.f * k;
            frame->transform.skewX = frame->transform.skewY = 0.3f * (k % 2);
            frame->transform.scaleX = 1 + 0.1f * k;
            track->frameList.push_back(frame);
        }
        walk->movBoneDataDic[track->name] = track;
    }
    animation->movementDataDic["walk"] = walk;
    animation->movementNames.push_back("walk");
    ArmatureDataManager::getInstance()->addArmatureData("bench", armature.get(), "bench.c2b");
    ArmatureDataManager::getInstance()->addAnimationData("bench", animation.get(), "bench.c2b");
}

void BM_ArmatureUpdate(benchmark::State& st) {
    registerData();
    std::vector<Armature*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        Armature* a = Armature::create("bench");
        a->retain();
        a->getAnimation()->play("walk", 0);
        a->update(i * 0.005f);
        armatures.push_back(a);
    }
    for (auto _ : st) {
        for (Armature* a : armatures) a->update(kFrame);
        benchmark::DoNotOptimize(armatures.back()->getBone(boneName(kBones - 1))->getNodeToArmatureTransform().m[12]);
    }
    st.SetItemsProcessed(st.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureUpdate);

// The anchor: per bone, find the key frame pair in the bone's own track, interpolate the pose,
// make its matrix and multiply it under the parent's.
struct Pose {
    float x, y, skewX, skewY, scaleX, scaleY;
};

void BM_HandWrittenBoneLoop(benchmark::State& st) {
    struct Key {
        int frame;
        Pose pose;
    };
    std::vector<std::vector<Key>> tracks(kBones);
    for (std::vector<Key>& keys : tracks)
        for (int k = 0; k < 3; ++k)
            keys.push_back({k * 30, {2.f * k, 0, 0.3f * (k % 2), 0.3f * (k % 2), 1 + 0.1f * k, 1}});
    std::vector<float> clocks(kArmatures);
    for (int i = 0; i < kArmatures; ++i) clocks[i] = i * 0.3f;
    std::vector<float> world(size_t(kArmatures) * kBones * 6);
    for (auto _ : st) {
        for (int a = 0; a < kArmatures; ++a) {
            clocks[a] = std::fmod(clocks[a] + 1, 60.f);
            const float played = 59 * clocks[a] / 60;
            float* out = &world[size_t(a) * kBones * 6];
            for (int b = 0; b < kBones; ++b) {
                const std::vector<Key>& keys = tracks[size_t(b)];
                std::size_t k = 0;
                while (k + 2 < keys.size() && played >= float(keys[k + 1].frame)) ++k;
                const float t = (played - float(keys[k].frame)) / float(keys[k + 1].frame - keys[k].frame);
                const Pose& p = keys[k].pose;
                const Pose& q = keys[k + 1].pose;
                const float x = 10 + p.x + (q.x - p.x) * t, y = p.y + (q.y - p.y) * t;
                const float kx = p.skewX + (q.skewX - p.skewX) * t, ky = p.skewY + (q.skewY - p.skewY) * t;
                const float sx = p.scaleX + (q.scaleX - p.scaleX) * t, sy = p.scaleY + (q.scaleY - p.scaleY) * t;
                float m[6] = {sx * std::cos(ky), sx * std::sin(ky), -sy * std::sin(kx), sy * std::cos(kx), x, y};
                const int parent = parentOf(b);
                if (parent >= 0) {
                    const float* w = &out[parent * 6];
                    const float px = w[0] * m[4] + w[2] * m[5] + w[4], py = w[1] * m[4] + w[3] * m[5] + w[5];
                    const float a0 = w[0] * m[0] + w[2] * m[1], a1 = w[1] * m[0] + w[3] * m[1];
                    const float a2 = w[0] * m[2] + w[2] * m[3], a3 = w[1] * m[2] + w[3] * m[3];
                    m[0] = a0, m[1] = a1, m[2] = a2, m[3] = a3, m[4] = px, m[5] = py;
                }
                for (int j = 0; j < 6; ++j) out[b * 6 + j] = m[j];
            }
        }
        benchmark::DoNotOptimize(world.back());
    }
    st.SetItemsProcessed(st.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_HandWrittenBoneLoop);

}  // namespace
