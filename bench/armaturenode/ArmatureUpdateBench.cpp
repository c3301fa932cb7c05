// Updating 100 armatures of 50 bones by one frame (tweens, then the bone transforms down the
// tree), against hand-written loops doing the same interpolation and carrying each pose into
// its parent's space, checked against the armatures' bones before timing: two that give the
// world poses alone, and one that also gives what the update gives besides them (the kept
// poses and a node per bone placed where the bone stands).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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

// The armatures, each started a little further into the walk.
std::vector<Armature*> makeArmatures() {
    static const bool registered = (registerData(), true);
    (void)registered;
    std::vector<Armature*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        Armature* a = Armature::create("bench");
        a->retain();
        a->getAnimation()->play("walk", 0);
        a->update(i * 0.005f);
        armatures.push_back(a);
    }
    return armatures;
}

void BM_ArmatureUpdate(benchmark::State& st) {
    std::vector<Armature*> armatures = makeArmatures();
    for (auto _ : st) {
        for (Armature* a : armatures) a->update(kFrame);
        benchmark::DoNotOptimize(armatures.back()->getBone(boneName(kBones - 1))->getNodeToArmatureTransform().m[12]);
    }
    st.SetItemsProcessed(st.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureUpdate);

// The anchors: per bone, find the key frame pair in the bone's own track, interpolate the pose,
// add the bone's setup pose (the pose-only loops take its x, the one part not zero), carry it
// into the parent's space (position through the parent's matrix, skews added, scales
// multiplied) and make its matrix, as the armature does.
struct Pose {
    float x, y, skewX, skewY, scaleX, scaleY;
};

// shareTurns: one sine and cosine for a bone whose skews are alike (a turn without shear), as the
// armature does; the plain loop makes both pairs. placeNodes: the loop also gives what an
// armature's update gives besides the world pose: each bone's interpolated pose kept, and a node
// per bone (under a node per armature) placed at the world position with its own skews,
// rotations and scales taken in, as a bone's are.
template <bool placeNodes>
void handWrittenBoneLoop(benchmark::State& st, bool shareTurns) {
    struct Key {
        int frame;
        Pose pose;
    };
    // Per bone: its matrix (a, b, c, d, x, y), then its world scales and skews.
    constexpr int kFields = 10;
    constexpr float kRadians = std::numbers::pi_v<float> / 180;
    std::vector<std::vector<Key>> tracks(kBones);
    for (std::vector<Key>& keys : tracks)
        for (int k = 0; k < 3; ++k)
            keys.push_back({k * 30, {2.f * k, 0, 0.3f * (k % 2), 0.3f * (k % 2), 1 + 0.1f * k, 1}});
    const std::vector<Pose> setups(kBones, Pose{10, 0, 0, 0, 1, 1});
    std::vector<float> clocks(kArmatures);
    for (int i = 0; i < kArmatures; ++i) clocks[i] = i * 0.3f;
    std::vector<float> world(size_t(kArmatures) * kBones * kFields);
    std::vector<Pose> poses(placeNodes ? size_t(kArmatures) * kBones : 0);  // the kept poses
    std::vector<engine::Node*> parents, nodes;
    if constexpr (placeNodes)
        for (int a = 0; a < kArmatures; ++a) {
            parents.push_back(engine::Node::create());
            parents.back()->retain();
            for (int b = 0; b < kBones; ++b) {
                nodes.push_back(engine::Node::create());
                parents.back()->addChild(nodes.back());
            }
        }
    auto frame = [&] {
        for (int a = 0; a < kArmatures; ++a) {
            clocks[a] = std::fmod(clocks[a] + 1, 60.f);
            const float played = 59 * clocks[a] / 60;
            float* out = &world[size_t(a) * kBones * kFields];
            for (int b = 0; b < kBones; ++b) {
                const std::vector<Key>& keys = tracks[size_t(b)];
                std::size_t k = 0;
                while (k + 2 < keys.size() && played >= float(keys[k + 1].frame)) ++k;
                const float t = (played - float(keys[k].frame)) / float(keys[k + 1].frame - keys[k].frame);
                const Pose& p = keys[k].pose;
                const Pose& q = keys[k + 1].pose;
                const Pose local{p.x + (q.x - p.x) * t,         p.y + (q.y - p.y) * t,
                                 p.skewX + (q.skewX - p.skewX) * t, p.skewY + (q.skewY - p.skewY) * t,
                                 p.scaleX + (q.scaleX - p.scaleX) * t, p.scaleY + (q.scaleY - p.scaleY) * t};
                float x = local.x + 10, y = local.y, kx = local.skewX, ky = local.skewY;
                float sx = local.scaleX, sy = local.scaleY;
                engine::Node* node = nullptr;
                if constexpr (placeNodes) {
                    node = nodes[size_t(a) * kBones + size_t(b)];
                    poses[size_t(a) * kBones + size_t(b)] = local;
                    const Pose& s = setups[size_t(b)];
                    kx = (node->getSkewX() + node->getRotationSkewX()) * kRadians + (local.skewX + s.skewX);
                    ky = (node->getSkewY() - node->getRotationSkewY()) * kRadians + (local.skewY + s.skewY);
                    x = local.x + s.x, y = local.y + s.y;
                    sx = (local.scaleX + (s.scaleX - 1)) * node->getScaleX();
                    sy = (local.scaleY + (s.scaleY - 1)) * node->getScaleY();
                }
                const int parent = parentOf(b);
                if (parent >= 0) {
                    const float* w = &out[parent * kFields];
                    const float px = w[0] * x + w[2] * y + w[4];
                    y = w[1] * x + w[3] * y + w[5], x = px;
                    sx *= w[6], sy *= w[7], kx += w[8], ky += w[9];
                }
                float* m = &out[b * kFields];
                const float cosY = std::cos(ky), sinY = std::sin(ky);
                const bool turnOnly = shareTurns && kx == ky;
                const float cosX = turnOnly ? cosY : std::cos(kx), sinX = turnOnly ? sinY : std::sin(kx);
                m[0] = sx * cosY, m[1] = sx * sinY, m[2] = -sy * sinX, m[3] = sy * cosX;
                m[4] = x, m[5] = y, m[6] = sx, m[7] = sy, m[8] = kx, m[9] = ky;
                // Called as a bone calls it on itself: without a virtual call.
                if constexpr (placeNodes) node->engine::Node::setPosition(x, y);
            }
        }
    };
    // Fair only while it poses the bones where the armatures do (to float rounding).
    auto near = [](float ours, float theirs) {
        return std::fabs(ours - theirs) <= 1e-3f * std::max(1.f, std::fabs(theirs));
    };
    std::vector<Armature*> armatures = makeArmatures();
    for (Armature* a : armatures) a->update(kFrame);
    frame();
    for (int a = 0; a < kArmatures; ++a)
        for (int b = 0; b < kBones; ++b) {
            const Bone* bone = armatures[size_t(a)]->getBone(boneName(b));
            const float* m = bone->getNodeToArmatureTransform().m;
            const float theirs[6] = {m[0], m[1], m[4], m[5], m[12], m[13]};
            const float* ours = &world[(size_t(a) * kBones + size_t(b)) * kFields];
            for (int j = 0; j < 6; ++j)
                if (!near(ours[j], theirs[j]))
                    return st.SkipWithError("the hand-written pose differs from the armatures'");
            if constexpr (placeNodes) {
                const engine::Vec2 at = nodes[size_t(a) * kBones + size_t(b)]->getPosition();
                if (!near(at.x, bone->getPosition().x) || !near(at.y, bone->getPosition().y))
                    return st.SkipWithError("the hand-written nodes stand elsewhere than the bones");
            }
        }
    for (Armature* a : armatures) a->release();
    for (auto _ : st) {
        frame();
        benchmark::DoNotOptimize(world.back());
        if constexpr (placeNodes) benchmark::DoNotOptimize(poses.back());
    }
    for (engine::Node* parent : parents) parent->release();
    st.SetItemsProcessed(st.iterations() * kArmatures * kBones);
}
void BM_HandWrittenBoneLoop(benchmark::State& st) { handWrittenBoneLoop<false>(st, false); }
BENCHMARK(BM_HandWrittenBoneLoop);
void BM_HandWrittenBoneLoopSharingTurns(benchmark::State& st) { handWrittenBoneLoop<false>(st, true); }
BENCHMARK(BM_HandWrittenBoneLoopSharingTurns);
void BM_HandWrittenBoneLoopPlacingNodes(benchmark::State& st) { handWrittenBoneLoop<true>(st, true); }
BENCHMARK(BM_HandWrittenBoneLoopPlacingNodes);

}  // namespace
