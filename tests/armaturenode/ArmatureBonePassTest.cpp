// Random rigs played while their bone trees, node transforms and displays change: after every
// frame each bone's matrix, world pose and position equal, bit for bit, a plain model of the
// bone pass worked bone by bone down the tree (the full matrix product, every matrix stored).
// Bones without displays keep their matrix apart and make it on a read, and some frames read
// nothing, so a matrix is also read many frames after its pass wrote it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/armaturenode/ArmatureFixture.h"

namespace armature::test {
namespace {

// What the model expects of a bone: its matrix and world pose, and the tween data as the bone
// was last worked (the world info's other fields).
struct Expected {
    engine::Mat4 matrix;
    float x = 0, y = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    NodeTransform copied{};
};

// The bone's world pose from its pose, setup, node transform and its parent's expected one.
Expected modelPose(const Bone* bone, const Expected* parent) {
    const NodeTransform& pose = bone->getTweenData().transform;
    float x = pose.x, y = pose.y, skewX = pose.skewX, skewY = pose.skewY, scaleX = pose.scaleX, scaleY = pose.scaleY;
    if (bone->getDataVersion() >= 0.3f) {
        const NodeTransform& b = bone->getBoneData()->transform;
        x += b.x;
        y += b.y;
        skewX += b.skewX;
        skewY += b.skewY;
        scaleX += b.scaleX - 1;
        scaleY += b.scaleY - 1;
    }
    constexpr float kRadians = std::numbers::pi_v<float> / 180;
    scaleX *= bone->getScaleX();
    scaleY *= bone->getScaleY();
    skewX = (bone->getSkewX() + bone->getRotationSkewX()) * kRadians + skewX;
    skewY = (bone->getSkewY() - bone->getRotationSkewY()) * kRadians + skewY;
    if (parent) {
        const engine::Vec3 p = parent->matrix.transformPoint({x, y, 0});
        x = p.x;
        y = p.y;
        scaleX *= parent->scaleX;
        scaleY *= parent->scaleY;
        skewX += parent->skewX;
        skewY += parent->skewY;
    }
    Expected out;
    out.matrix.m[0] = scaleX * std::cos(skewY);
    out.matrix.m[1] = scaleX * std::sin(skewY);
    out.matrix.m[4] = -scaleY * std::sin(skewX);
    out.matrix.m[5] = scaleY * std::cos(skewX);
    out.matrix.m[12] = x;
    out.matrix.m[13] = y;
    out.x = x, out.y = y, out.skewX = skewX, out.skewY = skewY, out.scaleX = scaleX, out.scaleY = scaleY;
    out.copied = pose;
    return out;
}

class ArmatureBonePassTest : public ArmatureFixture {
protected:
    // A rig of random bones (each under an earlier one or on top, some showing a skin), a
    // looping movement with tracks for some of them. Coloured, its key frames also carry Z
    // orders and some colours, and a second movement ("run") has tracks for other bones.
    void registerRandomRig(const std::string& name, int bones, bool coloured = false) {
        auto data = makeData<ArmatureData>();
        data->name = name;
        data->dataVersion = pick(2) ? 1.0f : 0.2f;
        auto walk = movement("walk", 30, true, {});
        auto run = movement("run", 20, false, {});
        for (int i = 0; i < bones; ++i) {
            const std::string parent = i == 0 || pick(5) == 0 ? "" : boneName(pick(i));
            DataPtr<BoneData> b = bone(boneName(i), parent, pick(3) == 0 ? std::vector<std::string>{"red.png"} : std::vector<std::string>{});
            randomPose(b->transform, 20, 1, 0.5f);
            data->boneDataDic[b->name] = b;
            if (pick(4) == 0) continue;  // no track: still unless its parent moves
            auto track = makeData<MovementBoneData>();
            track->name = b->name;
            const int keys = 1 + pick(4);
            for (int k = 0; k < keys; ++k) {
                auto frame = makeData<FrameData>();
                frame->frameID = k * 29 / keys;
                randomPose(frame->transform, 10, 2, 0.3f);
                frame->transform.tweenRotate = pick(4) == 0 ? float(pick(3)) - 1 : 0;
                frame->tweenEasing = pick(5);
                frame->isTween = pick(5) != 0;
                if (coloured) randomColour(frame->transform);
                track->frameList.push_back(frame);
            }
            (coloured && pick(2) ? run : walk)->movBoneDataDic[track->name] = track;
        }
        auto animation = makeData<AnimationData>();
        animation->name = name;
        animation->movementDataDic["walk"] = walk;
        animation->movementNames.push_back("walk");
        if (coloured) {
            animation->movementDataDic["run"] = run;
            animation->movementNames.push_back("run");
        }
        ArmatureDataManager::getInstance()->addArmatureData(name, data.get(), name + ".c2b");
        ArmatureDataManager::getInstance()->addAnimationData(name, animation.get(), name + ".c2b");
    }

    // The model's pass: in tree order, each bone posed by its tween, marked, or under such a
    // bone is worked again; the others keep what they had.
    void modelPass(const Bone* bone, const Expected* parent, bool parentDirty) {
        const bool dirty = parentDirty || marked_.count(bone) || posed_.count(bone);
        if (dirty) expected_[bone] = modelPose(bone, parent);
        for (const Bone* child : bone->getChildBones()) modelPass(child, &expected_[bone], dirty);
    }
    // The bones whose tweens pose them in the next frame: a tween with a track, not complete
    // (a single key frame completes after its blend) nor paused.
    void notePosed(Armature* armature) {
        posed_.clear();
        for (const auto& [name, bone] : armature->getBoneDic()) {
            const Tween* tween = bone->getTween();
            if (tween->hasTrack() && !tween->isComplete() && !tween->isPause()) posed_.insert(bone);
        }
    }
    // The model's pass for a pass the animation runs itself, which works every bone in `worked`.
    void modelOwnPass(Armature* armature, const std::set<const Bone*>& worked) {
        marked_.insert(worked.begin(), worked.end());
        posed_.clear();
        for (const Bone* top : armature->getTopBones()) modelPass(top, nullptr, false);
        marked_.clear();
    }
    std::set<const Bone*> trackedBones(Armature* armature) {
        std::set<const Bone*> tracked;
        for (const auto& [name, bone] : armature->getBoneDic())
            if (bone->getTween()->hasTrack()) tracked.insert(bone);
        return tracked;
    }
    std::set<const Bone*> allBones(Armature* armature) {
        std::set<const Bone*> all;
        for (const auto& [name, bone] : armature->getBoneDic()) all.insert(bone);
        return all;
    }

    void expectModel(Armature* armature, const std::string& when) {
        for (const auto& [name, bone] : armature->getBoneDic()) {
            auto found = expected_.find(bone);
            ASSERT_NE(found, expected_.end()) << when << " " << name;
            const Expected& e = found->second;
            const float* m = bone->getNodeToArmatureTransform().m;
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(m[i]), std::bit_cast<std::uint32_t>(e.matrix.m[i]))
                    << when << " " << name << " matrix entry " << i;
            const NodeTransform& w = bone->getWorldInfo();
            const float got[8] = {w.x, w.y, w.skewX, w.skewY, w.scaleX, w.scaleY, bone->getPosition().x, bone->getPosition().y};
            const float want[8] = {e.x, e.y, e.skewX, e.skewY, e.scaleX, e.scaleY, e.x, e.y};
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
                    << when << " " << name << " world field " << i;
        }
    }

    // The world info whole: the pass's fields as expectModel has them, the others as the tween
    // data stood when the bone was last worked.
    void expectWholeWorldInfo(Armature* armature, const std::string& when) {
        expectModel(armature, when);
        for (const auto& [name, bone] : armature->getBoneDic()) {
            const NodeTransform w = bone->getWorldInfo();
            const NodeTransform& e = expected_.at(bone).copied;
            const std::vector<std::int64_t> got = {w.zOrder, std::bit_cast<std::uint32_t>(w.tweenRotate), w.isUseColorInfo,
                                                   w.a, w.r, w.g, w.b};
            const std::vector<std::int64_t> want = {e.zOrder, std::bit_cast<std::uint32_t>(e.tweenRotate), e.isUseColorInfo,
                                                    e.a, e.r, e.g, e.b};
            ASSERT_EQ(got, want) << when << " " << name << " (z order, turns, colour flag, a, r, g, b)";
        }
    }

    // Whether `bone` lies in the subtree of `root`.
    static bool under(const Bone* bone, const Bone* root) {
        for (const Bone* b = bone; b; b = b->getParentBone())
            if (b == root) return true;
        return false;
    }
    Bone* anyBone(Armature* armature) {
        const auto& bones = armature->getBoneDic();
        auto it = bones.begin();
        std::advance(it, pick(static_cast<int>(bones.size())));
        return it->second;
    }

    // One change between frames: a new parent, a removed or added bone, a node transform, a
    // mark, or a display added or shown.
    void change(Armature* armature) {
        Bone* bone = anyBone(armature);
        switch (pick(8)) {
        case 0: {
            Bone* parent = anyBone(armature);
            armature->changeBoneParent(bone, under(parent, bone) ? "" : parent->getName());
            break;
        }
        case 1:
            // A leaf: a removed bone's children would keep it as their parent.
            if (armature->getBoneDic().size() > 3 && bone->getChildBones().empty()) {
                expected_.erase(bone);
                armature->removeBone(bone, pick(2) == 0);
            }
            break;
        case 2: {
            Bone* added = Bone::create("added" + std::to_string(added_++));
            armature->addBone(added, pick(2) ? bone->getName() : "");
            marked_.insert(added);
            break;
        }
        case 3:
            bone->setScaleX(1 + value(0.5f));
            bone->setSkewY(value(30));
            bone->setTransformDirty(true);
            marked_.insert(bone);
            break;
        case 4:
            bone->setRotationSkewX(value(90));
            bone->setScaleY(1 + value(0.5f));
            break;  // read only once the bone is worked again
        case 5:
            bone->setTransformDirty(true);
            marked_.insert(bone);
            break;
        case 6:
            bone->addDisplay(engine::Node::create(), -1);
            break;
        default:
            bone->changeDisplayWithIndex(0, true);
            break;
        }
    }

    void randomPose(NodeTransform& pose, float move, float skew, float scale) {
        pose.x = value(move);
        pose.y = value(move);
        pose.skewX = value(skew);
        pose.skewY = value(skew);
        pose.scaleX = 1 + value(scale);
        pose.scaleY = 1 + value(scale);
    }
    void randomColour(NodeTransform& pose) {
        pose.zOrder = pick(9) - 4;
        pose.isUseColorInfo = pick(3) == 0;
        for (int* channel : {&pose.a, &pose.r, &pose.g, &pose.b}) *channel = pick(256);
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    float value(float range) { return std::uniform_real_distribution<float>(-range, range)(random_); }
    static std::string boneName(int i) { return "b" + std::to_string(i); }

    std::mt19937 random_{77};
    std::map<const Bone*, Expected> expected_;
    std::set<const Bone*> marked_, posed_;
    int added_ = 0;
};

TEST_F(ArmatureBonePassTest, EveryBoneEqualsTheBoneByBoneModelThroughTreeAndDisplayChanges) {
    for (int rig = 0; rig < 12; ++rig) {
        const std::string name = "random" + std::to_string(rig);
        registerRandomRig(name, 6 + pick(40));
        Armature* armature = Armature::create(name);
        ASSERT_NE(armature, nullptr);
        kept_.push_back(DataPtr<Armature>((armature->retain(), armature)));
        ASSERT_TRUE(armature->getAnimation()->play("walk", pick(2) ? 0 : 5));
        step(armature);
        // The model starts from the bones as they stand.
        expected_.clear();
        for (const auto& [boneName, bone] : armature->getBoneDic()) {
            const NodeTransform& w = bone->getWorldInfo();
            expected_[bone] = {bone->getNodeToArmatureTransform(), w.x, w.y, w.skewX, w.skewY, w.scaleX, w.scaleY};
        }
        for (int frame = 0; frame < 90; ++frame) {
            marked_.clear();
            if (pick(3) == 0) change(armature);
            notePosed(armature);
            step(armature);
            for (const Bone* top : armature->getTopBones()) modelPass(top, nullptr, false);
            if (frame % 7 == 6 || pick(3) == 0)
                expectModel(armature, name + " frame " + std::to_string(frame));
        }
        expectModel(armature, name + " at the end");
    }
}

// Besides the pass's fields, the world info holds the tween data as it stood when the bone was
// last worked: bones paused, sent to frames, replaying, easing colour and with their tween data
// written between frames (marked or not) answer the whole record so.
TEST_F(ArmatureBonePassTest, WorldInfoHoldsTheTweenDataAsTheBoneWasLastWorked) {
    for (int rig = 0; rig < 10; ++rig) {
        const std::string name = "coloured" + std::to_string(rig);
        registerRandomRig(name, 6 + pick(30), true);
        Armature* armature = Armature::create(name);
        ASSERT_NE(armature, nullptr);
        kept_.push_back(DataPtr<Armature>((armature->retain(), armature)));
        expected_.clear();
        ASSERT_TRUE(armature->getAnimation()->play("walk", pick(2) ? 0 : 5));
        modelOwnPass(armature, allBones(armature));
        ASSERT_NO_FATAL_FAILURE(expectWholeWorldInfo(armature, name + " at the start"));
        for (int frame = 0; frame < 120; ++frame) {
            const std::string when = name + " frame " + std::to_string(frame);
            ArmatureAnimation* animation = armature->getAnimation();
            marked_.clear();
            Bone* bone = anyBone(armature);
            switch (pick(10)) {
            case 0:
                change(armature);
                break;
            case 1:
                if (animation->isPause())
                    animation->resume();
                else
                    animation->pause();
                break;
            case 2:
            case 3: {
                const int to = pick(animation->getFrameCountByName("") + 1);
                if (pick(2))
                    animation->gotoAndPlay(to);
                else
                    animation->gotoAndPause(to);
                modelOwnPass(armature, trackedBones(armature));
                ASSERT_NO_FATAL_FAILURE(expectWholeWorldInfo(armature, when + " after going to frame " + std::to_string(to)));
                break;
            }
            case 4:
                ASSERT_TRUE(animation->play(pick(2) ? "run" : "walk", pick(3)));
                modelOwnPass(armature, allBones(armature));
                ASSERT_NO_FATAL_FAILURE(expectWholeWorldInfo(armature, when + " after a play"));
                break;
            case 5:
            case 6: {
                NodeTransform& pose = bone->getTweenData().transform;
                randomColour(pose);
                pose.tweenRotate = value(2);
                if (pick(2)) {
                    bone->setTransformDirty(true);
                    marked_.insert(bone);
                }
                break;
            }
            default:
                break;
            }
            notePosed(armature);
            step(armature);
            for (const Bone* top : armature->getTopBones()) modelPass(top, nullptr, false);
            ASSERT_NO_FATAL_FAILURE(expectWholeWorldInfo(armature, when));
        }
    }
}

}  // namespace
}  // namespace armature::test
