// Twin armatures played alike through random movements (blends, loops, speed scales, lists,
// jumps, pauses, stops, bones added and removed mid-run, single tweens paused, scaled or moved,
// frame events that play another movement): one updates as a game does, its tweens taking one
// clock step worked for all whose clocks are alike; the other steps each tween by itself.
// After every frame the tweens' clocks, the bones' poses, orders, blending and displays and
// the events in order are equal, bit for bit. And the key search, which starts from the last
// key found, poses each tween as a scan of the frame list from its start does.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "armature/TweenEasing.h"
#include "tests/armaturenode/ArmatureFixture.h"

namespace armature::test {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

class ArmatureTweenClockTest : public ArmatureFixture {
protected:
    // Random bones (some showing skins) and three to five movements of random length, loop,
    // blend, tween span, scale and easing; tracks of one to five key frames for some bones,
    // some key frames with events ("jump" plays another movement from the handler).
    void registerRandomRig(const std::string& name) {
        auto data = makeData<ArmatureData>();
        data->name = name;
        data->dataVersion = pick(2) ? 1.0f : 0.2f;
        const int bones = 3 + pick(25);
        for (int i = 0; i < bones; ++i) {
            const std::string parent = i == 0 || pick(4) == 0 ? "" : boneName(pick(i));
            std::vector<std::string> skins;
            if (pick(3) == 0) skins = {"red.png", "green.png"};
            DataPtr<BoneData> b = bone(boneName(i), parent, skins);
            b->transform.x = value(10);
            b->transform.zOrder = pick(5);
            data->boneDataDic[b->name] = b;
        }
        auto animation = makeData<AnimationData>();
        animation->name = name;
        const int movements = 3 + pick(3);
        for (int m = 0; m < movements; ++m) {
            const int duration = pick(6) == 0 ? pick(2) : 2 + pick(40);
            auto walk = movement("m" + std::to_string(m), duration, pick(2) == 0, {});
            walk->durationTo = pick(8);
            walk->durationTween = pick(3) == 0 ? 0 : 1 + pick(50);
            walk->scale = std::vector<float>{1, 1, 0.5f, 1.7f}[static_cast<std::size_t>(pick(4))];
            walk->tweenEasing = pick(4) - 1;
            for (int i = 0; i < bones; ++i) {
                if (pick(4) == 0) continue;
                auto track = makeData<MovementBoneData>();
                track->name = boneName(i);
                const int keys = 1 + pick(5);
                int frame = 0;
                for (int k = 0; k < keys; ++k) {
                    auto key = makeData<FrameData>();
                    key->frameID = frame;
                    // Mostly rising, some repeated and some falling frame numbers.
                    const int move = pick(8);
                    frame = move == 0 ? std::max(0, frame - 1 - pick(6)) : move == 1 ? frame : frame + 1 + pick(std::max(1, duration / keys + 1));
                    key->transform.x = value(10);
                    key->transform.y = value(10);
                    key->transform.skewX = value(2);
                    key->transform.skewY = value(2);
                    key->transform.scaleX = 1 + value(0.5f);
                    key->transform.zOrder = pick(4);
                    key->transform.tweenRotate = pick(5) == 0 ? float(pick(3)) - 1 : 0;
                    if (pick(6) == 0) {
                        key->transform.isUseColorInfo = true;
                        key->transform.a = pick(256);
                        key->transform.r = pick(256);
                    }
                    key->tweenEasing = pick(5) - 1;
                    key->isTween = pick(5) != 0;
                    key->displayIndex = pick(4) - 1;
                    key->blendDst = pick(4) == 0 ? 1 : 771;
                    if (pick(5) == 0) key->strEvent = pick(4) == 0 ? "jump" : "hit" + std::to_string(k);
                    track->frameList.push_back(key);
                }
                walk->movBoneDataDic[track->name] = track;
            }
            animation->movementDataDic[walk->name] = walk;
            animation->movementNames.push_back(walk->name);
        }
        ArmatureDataManager::getInstance()->addArmatureData(name, data.get(), name + ".c2b");
        ArmatureDataManager::getInstance()->addAnimationData(name, animation.get(), name + ".c2b");
    }

    // One twin: its armature and the events it delivered, in order.
    struct Twin {
        Armature* armature = nullptr;
        std::vector<std::string> events;
    };
    void makeTwin(Twin& twin, const std::string& name) {
        twin.armature = Armature::create(name);
        ASSERT_NE(twin.armature, nullptr);
        kept_.push_back(DataPtr<Armature>((twin.armature->retain(), twin.armature)));
        ArmatureAnimation* animation = twin.armature->getAnimation();
        animation->setFrameEventCallFunc([&twin, animation](Bone* bone, const std::string& event, int origin, int current) {
            twin.events.push_back(bone->getName() + " " + event + " " + std::to_string(origin) + " " + std::to_string(current));
            if (event == "jump") animation->playWithIndex(origin % animation->getMovementCount(), 2, -1);
        });
        animation->setMovementEventCallFunc([&twin](Armature*, int type, const std::string& id) {
            twin.events.push_back("movement " + std::to_string(type) + " " + id);
        });
    }

    // The per-tween road: the animation's own clock, then each tween's own step; the update past
    // one second that follows moves no clock, delivers the events and runs the bone pass.
    static void stepEachTween(Armature* armature, float dt) {
        ArmatureAnimation* animation = armature->getAnimation();
        animation->ProcessBase::update(dt);
        const std::vector<Tween*>& tweens = animation->getTweens();
        for (std::size_t i = 0; i < tweens.size(); ++i) tweens[i]->update(dt);
        armature->update(2);
    }

    // One change to both twins between frames.
    void change(Twin& shared, Twin& alone) {
        ArmatureAnimation* a = shared.armature->getAnimation();
        ArmatureAnimation* b = alone.armature->getAnimation();
        const int count = a->getMovementCount();
        switch (pick(14)) {
        case 0:
        case 1: {
            const int index = pick(count), durationTo = pick(8) - 1, loop = pick(3) - 1;
            a->playWithIndex(index, durationTo, loop);
            b->playWithIndex(index, durationTo, loop);
            break;
        }
        case 2: {
            std::vector<int> list;
            for (int n = 1 + pick(3); n > 0; --n) list.push_back(pick(count));
            const int durationTo = pick(6) - 1;
            const bool loop = pick(2) == 0;
            a->playWithIndexes(list, durationTo, loop);
            b->playWithIndexes(list, durationTo, loop);
            break;
        }
        case 3: {
            const float scale = std::vector<float>{0.5f, 1, 1.5f, 2.5f, 0, -1}[static_cast<std::size_t>(pick(6))];
            a->setSpeedScale(scale);
            b->setSpeedScale(scale);
            break;
        }
        case 4:
            a->pause();
            b->pause();
            break;
        case 5:
            a->resume();
            b->resume();
            break;
        case 6:
            a->stop();
            b->stop();
            break;
        case 7:
        case 8: {
            const int duration = a->getFrameCountByName("");
            const int frame = duration > 0 ? pick(duration + 1) : 0;
            if (pick(2)) {
                a->gotoAndPlay(frame);
                b->gotoAndPlay(frame);
            } else {
                a->gotoAndPause(frame);
                b->gotoAndPause(frame);
            }
            break;
        }
        case 9: {
            const std::string name = "added" + std::to_string(added_++);
            const std::string parent = pick(2) ? boneName(0) : "";
            shared.armature->addBone(Bone::create(name), parent);
            alone.armature->addBone(Bone::create(name), parent);
            break;
        }
        case 10: {
            // A leaf: a removed bone's children would keep it as their parent.
            const std::string name = boneName(pick(3));
            Bone* one = shared.armature->getBone(name);
            Bone* other = alone.armature->getBone(name);
            if (one && other && one->getChildBones().empty()) {
                shared.armature->removeBone(one, true);
                alone.armature->removeBone(other, true);
            }
            break;
        }
        default: {
            // One bone's tween alone: its clock leaves the others'.
            const std::string name = boneName(pick(4));
            Bone* one = shared.armature->getBone(name);
            Bone* other = alone.armature->getBone(name);
            if (!one || !other) break;
            Tween* x = one->getTween();
            Tween* y = other->getTween();
            const int what = pick(4);
            const int frame = pick(std::max(1, x->getRawDuration()));
            const float scale = 0.5f + value(0.4f);
            for (Tween* tween : {x, y}) {
                if (what == 0) tween->pause();
                if (what == 1) tween->resume();
                if (what == 2) tween->setProcessScale(scale);
                if (what == 3) tween->gotoAndPlay(frame);
            }
            break;
        }
        }
    }

    void expectAlike(const Twin& shared, const Twin& alone, const std::string& when) {
        ASSERT_EQ(shared.events, alone.events) << when;
        const ArmatureAnimation* a = shared.armature->getAnimation();
        const ArmatureAnimation* b = alone.armature->getAnimation();
        ASSERT_EQ(a->getCurrentMovementID(), b->getCurrentMovementID()) << when;
        ASSERT_EQ(a->getTweens().size(), b->getTweens().size()) << when;
        const auto& bonesA = shared.armature->getBoneDic();
        const auto& bonesB = alone.armature->getBoneDic();
        ASSERT_EQ(bonesA.size(), bonesB.size()) << when;
        for (auto itA = bonesA.begin(), itB = bonesB.begin(); itA != bonesA.end(); ++itA, ++itB) {
            const std::string where = when + " bone " + itA->first;
            ASSERT_EQ(itA->first, itB->first) << where;
            Bone* x = itA->second;
            Bone* y = itB->second;
            const Tween* tx = x->getTween();
            const Tween* ty = y->getTween();
            ASSERT_EQ(bits(tx->getCurrentPercent()), bits(ty->getCurrentPercent())) << where;
            ASSERT_EQ(bits(tx->getProcessScale()), bits(ty->getProcessScale())) << where;
            ASSERT_EQ(tx->getCurrentFrameIndex(), ty->getCurrentFrameIndex()) << where;
            ASSERT_EQ(tx->getRawDuration(), ty->getRawDuration()) << where;
            ASSERT_EQ(tx->getLoopType(), ty->getLoopType()) << where;
            ASSERT_EQ(tx->isComplete(), ty->isComplete()) << where;
            ASSERT_EQ(tx->isPlaying(), ty->isPlaying()) << where;
            ASSERT_EQ(tx->isPause(), ty->isPause()) << where;
            const NodeTransform& px = x->getTweenData().transform;
            const NodeTransform& py = y->getTweenData().transform;
            const float poseX[6] = {px.x, px.y, px.skewX, px.skewY, px.scaleX, px.scaleY};
            const float poseY[6] = {py.x, py.y, py.skewX, py.skewY, py.scaleX, py.scaleY};
            for (int i = 0; i < 6; ++i) ASSERT_EQ(bits(poseX[i]), bits(poseY[i])) << where << " pose field " << i;
            ASSERT_EQ(px.isUseColorInfo, py.isUseColorInfo) << where;
            ASSERT_EQ(std::vector<int>({px.a, px.r, px.g, px.b}), std::vector<int>({py.a, py.r, py.g, py.b})) << where;
            const float* mx = x->getNodeToArmatureTransform().m;
            const float* my = y->getNodeToArmatureTransform().m;
            for (int i = 0; i < 16; ++i) ASSERT_EQ(bits(mx[i]), bits(my[i])) << where << " matrix entry " << i;
            ASSERT_EQ(x->getLocalZOrder(), y->getLocalZOrder()) << where;
            ASSERT_EQ(x->getBlendFunc().src, y->getBlendFunc().src) << where;
            ASSERT_EQ(x->getBlendFunc().dst, y->getBlendFunc().dst) << where;
            ASSERT_EQ(x->getDisplayManager()->getCurrentDisplayIndex(), y->getDisplayManager()->getCurrentDisplayIndex())
                << where;
        }
    }

    // The pose a bone's tween shows on its track: the key frame found by a scan of the frame
    // list from its start and the pose eased from it into the next, worked from the frames.
    static void expectPlainScanPose(Armature* armature, const std::string& when) {
        constexpr float kTurn = 2 * std::numbers::pi_v<float>;
        for (const auto& [name, bone] : armature->getBoneDic()) {
            const Tween* tween = bone->getTween();
            if (!tween->hasTrack() || (tween->getLoopType() != LoopType::Ended && tween->getLoopType() != LoopType::LoopFront))
                continue;
            const auto& frames = tween->getMovementBoneData()->frameList;
            const float played = static_cast<float>(tween->getRawDuration() - 1) * tween->getCurrentPercent();
            std::size_t index = 0;
            while (index + 1 < frames.size() && static_cast<float>(frames[index + 1]->frameID) <= played) ++index;
            const FrameData& from = *frames[index];
            const bool tweens = index + 1 < frames.size() && from.isTween;
            const FrameData& to = tweens ? *frames[index + 1] : from;
            float t = 0;
            if (tweens) {
                const float span = static_cast<float>(to.frameID - from.frameID);
                t = easeTween(from.tweenEasing, span > 0 ? (played - static_cast<float>(from.frameID)) / span : 0);
            }
            const NodeTransform& a = from.transform;
            const NodeTransform& b = to.transform;
            auto lerp = [t](float p, float q) { return p + (q - p) * t; };
            const float want[6] = {lerp(a.x, b.x),
                                   lerp(a.y, b.y),
                                   lerp(a.skewX, b.skewX + a.tweenRotate * kTurn),
                                   lerp(a.skewY, b.skewY + a.tweenRotate * kTurn),
                                   lerp(a.scaleX, b.scaleX),
                                   lerp(a.scaleY, b.scaleY)};
            const NodeTransform& p = bone->getTweenData().transform;
            const float got[6] = {p.x, p.y, p.skewX, p.skewY, p.scaleX, p.scaleY};
            for (int i = 0; i < 6; ++i)
                ASSERT_EQ(bits(got[i]), bits(want[i])) << when << " bone " << name << " key " << index << " pose field " << i;
        }
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    float value(float range) { return std::uniform_real_distribution<float>(-range, range)(random_); }
    static std::string boneName(int i) { return "b" + std::to_string(i); }

    std::mt19937 random_{78};
    int added_ = 0;
};

TEST_F(ArmatureTweenClockTest, SharedClockStepEqualsEachTweensOwnStep) {
    std::size_t events = 0;
    for (int rig = 0; rig < 16; ++rig) {
        const std::string name = "clock" + std::to_string(rig);
        registerRandomRig(name);
        Twin shared, alone;
        makeTwin(shared, name);
        makeTwin(alone, name);
        if (HasFatalFailure()) return;
        const int first = pick(shared.armature->getAnimation()->getMovementCount());
        shared.armature->getAnimation()->playWithIndex(first);
        alone.armature->getAnimation()->playWithIndex(first);
        for (int frame = 0; frame < 240; ++frame) {
            if (pick(8) == 0) change(shared, alone);
            const int kind = pick(20);
            const float dt = kind == 0 ? 0.25f : kind == 1 ? 1.5f : kind == 2 ? 1.0f / 30 : 1.0f / 60;
            shared.armature->update(dt);
            stepEachTween(alone.armature, dt);
            expectAlike(shared, alone, name + " frame " + std::to_string(frame));
            if (HasFatalFailure()) return;
        }
        events += shared.events.size();
        // The handlers hold the twins of this rig only.
        for (Twin* twin : {&shared, &alone}) {
            twin->armature->getAnimation()->setFrameEventCallFunc(nullptr);
            twin->armature->getAnimation()->setMovementEventCallFunc(nullptr);
        }
    }
    // The rigs raise events, so their order and arguments were compared too.
    EXPECT_GT(events, 100u);
}

}  // namespace
}  // namespace armature::test

namespace armature::test {
namespace {

// Key frames in and out of order (repeated and falling frame numbers among them) played at
// random speeds, also backwards, across loops and movement changes: each tween's pose equals
// the one found by scanning the frame list from its start, whatever key the last search found.
TEST_F(ArmatureTweenClockTest, KeySearchEqualsAScanOfTheFrameListFromItsStart) {
    int checked = 0;
    for (int rig = 0; rig < 12; ++rig) {
        const std::string name = "keys" + std::to_string(rig);
        registerRandomRig(name);
        Armature* armature = Armature::create(name);
        ASSERT_NE(armature, nullptr);
        kept_.push_back(DataPtr<Armature>((armature->retain(), armature)));
        ArmatureAnimation* animation = armature->getAnimation();
        animation->playWithIndex(pick(animation->getMovementCount()), pick(3), 1);
        for (int frame = 0; frame < 300; ++frame) {
            if (pick(40) == 0) animation->playWithIndex(pick(animation->getMovementCount()), pick(3), pick(2));
            if (pick(30) == 0)
                animation->setSpeedScale(std::vector<float>{1, 0.3f, 2.5f, 7, -1, -3}[static_cast<std::size_t>(pick(6))]);
            armature->update(pick(10) == 0 ? 0.3f : 1.0f / 60);
            expectPlainScanPose(armature, name + " frame " + std::to_string(frame));
            if (HasFatalFailure()) return;
            for (const Tween* tween : animation->getTweens()) checked += tween->getLoopType() == LoopType::LoopFront;
        }
    }
    // Most steps pose tracks rather than blends.
    EXPECT_GT(checked, 10000);
}

}  // namespace
}  // namespace armature::test
