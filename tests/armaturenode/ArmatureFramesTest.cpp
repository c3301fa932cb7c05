// A nine-bone armature played through blends, speed changes, loop ends, a one-off movement, a
// single-frame movement, a list, a jump, a pause and long steps: every frame's bone transforms,
// world poses, orders, displays, skin quads and colours, and the events in their order, equal
// the recorded frames of tests/data/armaturenode/rig-frames.txt bit for bit.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "armature/TweenEasing.h"
#include "armaturenode/Skin.h"
#include "tests/armaturenode/ArmatureFixture.h"

namespace armature::test {
namespace {

// One key frame in short form. The tables below fill it by position, so a new field belongs at the
// end, and reaching a late field means spelling out those before it: {6, 0.5f, 0, 0.4f, 1,
// kCubicIn, 1, "", 0, true, 0, 120} is frame 6 with display 1 and alpha 120.
struct RigKey {
    int frameID;
    float x, y, skew, scale;
    int easing = kLinear;
    // An index of -1 stands for no display, as in the tail track at frame 8.
    int displayIndex = 0;
    const char* event = "";
    float tweenRotate = 0;
    bool isTween = true;
    int zOrder = 0;
    int alpha = -1;  // colour info when set: alpha and a red falling with it
};

// Expands the short keys into a bone's track. Keys must come in rising frame order, because each
// duration is worked out from the key that follows.
DataPtr<MovementBoneData> rigTrack(const std::string& bone, const std::vector<RigKey>& keys) {
    auto data = makeData<MovementBoneData>();
    data->name = bone;
    for (size_t i = 0; i < keys.size(); ++i) {
        const RigKey& k = keys[i];
        auto frame = makeData<FrameData>();
        frame->frameID = k.frameID;
        // The gap to the next key, and 1 for the last: keys at 0, 12 and 23 get durations 12, 11
        // and 1.
        frame->duration = i + 1 < keys.size() ? keys[i + 1].frameID - k.frameID : 1;
        frame->transform.x = k.x;
        frame->transform.y = k.y;
        frame->transform.skewX = k.skew;
        // The two skews and the two scales are kept apart on purpose of the comparison: a skew of
        // 0.2 gives 0.2 and 0.15, a scale of 1.1 gives 1.1 and 0.9, so swapped axes change the
        // recorded matrix.
        frame->transform.skewY = k.skew * 0.75f;
        frame->transform.scaleX = k.scale;
        frame->transform.scaleY = 2 - k.scale;
        frame->transform.tweenRotate = k.tweenRotate;
        frame->transform.zOrder = k.zOrder;
        // The default of -1 leaves the colour info alone, while 0 is a real alpha. Alpha 120 gives
        // red 255 - 60 = 195; alpha 255 gives 255 - 127 = 128, as the halving is in integers.
        if (k.alpha >= 0) {
            frame->transform.isUseColorInfo = true;
            frame->transform.a = k.alpha;
            frame->transform.r = 255 - k.alpha / 2;
        }
        frame->tweenEasing = k.easing;
        frame->displayIndex = k.displayIndex;
        frame->strEvent = k.event;
        frame->isTween = k.isTween;
        data->frameList.push_back(frame);
    }
    return data;
}

DataPtr<BoneData> rigBone(const std::string& name, const std::string& parent, float x, float y, float skew, float scale,
                          int zOrder, std::vector<std::string> skins) {
    DataPtr<BoneData> data = bone(name, parent, std::move(skins));
    data->transform.x = x;
    data->transform.y = y;
    data->transform.skewX = skew;
    // Opposite signs make the setup pose a shear. With equal skews the bone matrix, as modelPose
    // in ArmatureBonePassTest.cpp works it out, would be a plain rotation.
    data->transform.skewY = -skew;
    data->transform.scaleX = scale;
    data->transform.scaleY = scale;
    data->transform.zOrder = zOrder;
    return data;
}

// "rig": bones root > spine > (head, armL > handL, armR), root > legL > footL, and tail on top.
// Movements "run" (24 frames, looping), "jump" (12 frames once over a tween of 16, eased),
// "pose" (one frame).
void registerRigData() {
    auto armature = makeData<ArmatureData>();
    armature->name = "rig";
    // From version 0.3 on, the setup pose is added to the tweened one, with scales added less 1.
    // The spine's setup scale of 1.1 and a key of 1.2 make 1.3 across, and 1.1 with 0.8 make 0.9
    // down.
    armature->dataVersion = 1.0f;
    // The legL bone has no skin but a child that has one, so a bone without a display must still
    // pass its transform on. The head has two skins, so that its track can switch between them.
    for (auto b : {rigBone("root", "", 5, 3, 0, 1, 0, {"red.png"}), rigBone("spine", "root", 0, 10, 0.1f, 1.1f, 1, {"green.png"}),
                   rigBone("head", "spine", 0, 8, -0.2f, 0.9f, 2, {"blue.png", "white.png"}),
                   rigBone("armL", "spine", -4, 6, 0.5f, 1, 3, {"white.png"}),
                   rigBone("handL", "armL", 3, 0, 0.25f, 0.8f, 4, {"blue.png"}),
                   rigBone("armR", "spine", 4, 6, -0.4f, 1, -1, {"red.png"}), rigBone("legL", "root", -2, -1, 0.3f, 1.2f, 0, {}),
                   rigBone("footL", "legL", 0, -6, -0.1f, 1, 5, {"green.png"}), rigBone("tail", "", 10, 0, 0.7f, 1.3f, 6, {"white.png"})})
        armature->boneDataDic[b->name] = b;

    // The tracks differ on purpose of coverage: several easings, a full turn on armL, a held key
    // on handL (frame 15, isTween false), Z orders on armR, colour on head and a hidden stretch on
    // tail. Some end before the last frame, such as head at 18, so the way back to the first key
    // is covered too.
    auto run = movement("run", 24, true,
                        {rigTrack("root", {{0, 0, 0, 0, 1}, {12, 3, 1, 0.2f, 1.1f, kSineInOut}, {23, 0, 0, 0, 1}}),
                         rigTrack("spine", {{0, 0, 0, -0.1f, 1, kQuadOut}, {8, 1, 2, 0.3f, 1.2f, kBackOut}, {16, -1, 1, 0, 0.9f},
                                            {23, 0, 0, -0.1f, 1}}),
                         rigTrack("head", {{0, 0, 0, 0, 1, kLinear, 0, "", 0, true, 0, 255},
                                           {6, 0.5f, 0, 0.4f, 1, kCubicIn, 1, "", 0, true, 0, 120},
                                           {18, 0, 0, 0, 1, kLinear, 0, "", 0, true, 0, 200}}),
                         rigTrack("armL", {{0, 0, 0, 0, 1, kLinear, 0, "", 1}, {12, 0, 0, 0.5f, 1}}),
                         rigTrack("handL", {{0, 0, 0, 0, 1, kLinear, 0, "swing"}, {5, 1, 1, 0.1f, 1.3f, kElasticOut},
                                            {15, 2, 0, 0, 1, kLinear, 0, "", 0, false}, {20, 0, 0, 0, 1}}),
                         rigTrack("armR", {{0, 0, 0, 0, 1, kLinear, 0, "", 0, true, 0}, {10, 1, 0, -0.3f, 1, kLinear, 0, "", 0, true, 7},
                                           {20, 0, 0, 0, 1, kLinear, 0, "", 0, true, -2}}),
                         rigTrack("legL", {{0, 0, 0, 0.2f, 1, kCircInOut}, {12, 0, 0, -0.2f, 1, kCircInOut}, {23, 0, 0, 0.2f, 1}}),
                         rigTrack("footL", {{0, 0, 0, 0, 1, kLinear, 0, "step"}, {11, 0, 1, 0, 1}, {12, 0, 1, 0, 1, kLinear, 0, "step"},
                                            {23, 0, 0, 0, 1}}),
                         rigTrack("tail", {{0, 0, 0, 0, 1}, {8, 0, 0, 0, 1, kLinear, -1}, {16, 0, 0, 0.6f, 1.5f}})});
    // Five of the nine bones (head, armL, handL, armR and tail) have no track here, and footL has
    // a single key, so changing to this movement also covers bones that lose their track.
    auto jump = movement("jump", 12, false,
                         {rigTrack("root", {{0, 0, 0, 0, 1, kQuadIn, 0, "crouch"}, {4, 0, -3, 0, 1.2f, kBounceOut}, {11, 0, 8, 0, 1}}),
                          rigTrack("spine", {{0, 0, 0, 0.2f, 1}, {11, 0, 0, -0.2f, 1}}),
                          rigTrack("legL", {{0, 0, 0, 0.5f, 1, kExpoOut}, {6, 0, 0, -0.5f, 1, kLinear, 0, "kick"}, {11, 0, 0, 0, 1}}),
                          rigTrack("footL", {{0, 1, 0, 0, 1}})});
    jump->durationTween = 16;
    jump->tweenEasing = kQuadOut;
    // The head's one key carries display 1 and alpha 90, which makes its red 255 - 45 = 210.
    auto pose = movement("pose", 1, false,
                         {rigTrack("root", {{0, 2, 2, 0.1f, 1}}), rigTrack("spine", {{0, 0, 1, 0, 1}}),
                          rigTrack("head", {{0, 0, 0, 0, 1, kLinear, 1, "", 0, true, 0, 90}})});
    auto animation = makeData<AnimationData>();
    animation->name = "rig";
    for (auto m : {run, jump, pose}) {
        animation->movementDataDic[m->name] = m;
        animation->movementNames.push_back(m->name);
    }
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // Both sets are registered under the same name, "rig", the one the tests create their
    // armatures by.
    manager->addArmatureData("rig", armature.get(), "rig.c2b");
    manager->addAnimationData("rig", animation.get(), "rig.c2b");
}

// Writes the float's bit pattern, so text equality is bit equality: 1.0f becomes " 3f800000", and
// 0.0f and -0.0f differ. The text takes a space, eight digits and the terminator, 10 of the 12
// bytes.
std::string bits(float v) {
    char text[12];
    std::snprintf(text, sizeof text, " %08x", std::bit_cast<std::uint32_t>(v));
    return text;
}

class ArmatureFramesTest : public ArmatureFixture {
protected:
    // One line per bone: its armature-space matrix, world scales and skews, position, Z order,
    // display index and visibility, and for a skin its quad's corners, colour and opacity as
    // the draw places them.
    static std::string boneLine(Bone* bone, int frame) {
        std::string line = std::to_string(frame) + " " + bone->getName();
        const float* m = bone->getNodeToArmatureTransform().m;
        // The 2D part of the column-major matrix: two axes (0, 1 and 4, 5) and the translation
        // (12, 13).
        for (int i : {0, 1, 4, 5, 12, 13}) line += bits(m[i]);
        const NodeTransform& w = bone->getWorldInfo();
        for (float v : {w.scaleX, w.scaleY, w.skewX, w.skewY, bone->getPosition().x, bone->getPosition().y}) line += bits(v);
        line += " " + std::to_string(bone->getLocalZOrder()) + " " +
                std::to_string(bone->getDisplayManager()->getCurrentDisplayIndex()) + (bone->isVisible() ? " v" : " h");
        // The cast gives null for a bone that shows nothing as well as for other node types, so
        // such a line simply ends after the visibility.
        if (auto* skin = dynamic_cast<Skin*>(bone->getDisplayRenderNode())) {
            // These armatures are outside the scene and are not drawn, so the quad has to be
            // brought up to date here before its corners are read.
            skin->updateTransform();
            const engine::SpriteQuad& q = skin->getQuad();
            for (float v : {q.tl.x, q.tl.y, q.br.x, q.br.y, q.tr.x, q.bl.y}) line += bits(v);
            const engine::Color3B c = skin->getColor();
            line += " " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                    std::to_string(skin->getOpacity());
        }
        return line;
    }
    // Adds nine lines a frame for the rig, in the order getBoneDic gives. The recorded file relies
    // on that order.
    void recordFrame(Armature* armature, int frame) {
        for (const auto& [name, bone] : armature->getBoneDic()) lines_.push_back(boneLine(bone, frame));
    }
    // Events go into the same list as the bone lines, so their place is checked as well as their
    // content: an event raised inside an update stands before the lines of that frame. The
    // callbacks hold this fixture, and TearDown drops the kept armatures while it still exists.
    void listen(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc([this](Armature*, int type, const std::string& id) {
            lines_.push_back("movement " + std::to_string(type) + " " + id);
        });
        armature->getAnimation()->setFrameEventCallFunc([this](Bone* bone, const std::string& event, int origin, int now) {
            lines_.push_back("event " + bone->getName() + " " + event + " " + std::to_string(origin) + " " + std::to_string(now));
        });
    }
    // Steps first and records after, with a frame number that runs on across calls, so each line
    // in the file belongs to one step of the whole sequence.
    void run(Armature* armature, int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) {
            armature->update(dt);
            recordFrame(armature, frame_++);
        }
    }
    std::vector<std::string> lines_;
    int frame_ = 0;
};

TEST_F(ArmatureFramesTest, EveryFrameEqualsTheRecordedFrames) {
    registerRigData();
    Armature* armature = Armature::create("rig");
    ASSERT_NE(armature, nullptr);
    kept_.push_back(DataPtr<Armature>((armature->retain(), armature)));
    // These node settings are made before the first recording, so they are part of every recorded
    // frame.
    armature->getBone("tail")->setIgnoreMovementBoneData(true);
    armature->getBone("spine")->setScaleX(1.25f);
    armature->getBone("armR")->setRotationSkewX(15);
    // Attached before the first play so that events raised by play itself are recorded too.
    listen(armature);
    ArmatureAnimation* animation = armature->getAnimation();
    // Frame 0 is the rig as created, before any movement has been played.
    recordFrame(armature, frame_++);

    ASSERT_TRUE(animation->play("run", 4));
    // At normal speed, 40 steps cover the blend of 4 and the 24 frames of the loop, and go on into
    // the next round.
    run(armature, 40);
    animation->setSpeedScale(1.75f);
    run(armature, 30);
    // The speed of 1.75 stays in force from here through the list below, until it is set to 0.6.
    ASSERT_TRUE(animation->play("jump", 6));
    run(armature, 30);
    ASSERT_TRUE(animation->play("pose", 3));
    run(armature, 8);
    animation->playWithNames({"jump", "run"}, 2, false);
    run(armature, 50);
    animation->setSpeedScale(0.6f);
    animation->gotoAndPlay(7);
    run(armature, 20);
    animation->pause();
    // Frames are recorded during the pause as well, so a pose that drifts while paused would show
    // up.
    run(armature, 3);
    animation->resume();
    run(armature, 10);
    run(armature, 1, 1.5f);  // above a second: ignored
    // Each step is 15 frames of time at 60 a second, or 9 at speed 0.6, enough to pass more than
    // one key of some tracks at once.
    run(armature, 3, 0.25f);
    ASSERT_TRUE(animation->play("run", 0, 0));
    run(armature, 30);

    std::ifstream file(std::string(ZQ_TEST_DATA) + "/armaturenode/rig-frames.txt");
    ASSERT_TRUE(file.good());
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) expected.push_back(line);
    // Must come before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(lines_.size(), expected.size());
    // Stops at the first difference, since a wrong frame tends to upset those after it. The number
    // counts from 1 and so matches the line in the data file.
    for (size_t i = 0; i < lines_.size(); ++i) ASSERT_EQ(lines_[i], expected[i]) << "line " << i + 1;
}

}  // namespace
}  // namespace armature::test

namespace armature::test {
namespace {

// The armature's flat bone pass against the tree walk it stands for (the animation, then each
// top bone's recursive update), on twin armatures whose bone trees change while they play:
// moved bones, a bone made top, bones added under a bone by the armature and by the bone
// itself, and bones removed with and without their subtrees.
TEST_F(ArmatureFramesTest, TheBonePassFollowsTreeChangesAsTheTreeWalkDoes) {
    registerRigData();
    Armature* flat = Armature::create("rig");
    Armature* walked = Armature::create("rig");
    ASSERT_TRUE(flat && walked);
    std::vector<DataPtr<Bone>> extras;
    for (Armature* a : {flat, walked}) {
        kept_.push_back(DataPtr<Armature>((a->retain(), a)));
        // Both twins start the same movement with the same blend, so any later difference comes
        // from how their bones are updated.
        ASSERT_TRUE(a->getAnimation()->play("run", 3));
    }
    using Edit = std::function<void(Armature*, std::vector<Bone*>&)>;
    // Entries must be in rising frame order and below 60: the loop waits at the next entry until
    // its frame comes, so one listed too late would hold back all that follow. Bones are looked up
    // by name because each twin has its own. By frame 42 the armL bone is on top and handL has
    // been under armR since frame 5, so removing armL with its subtree leaves handL in place.
    const std::vector<std::pair<int, Edit>> edits = {
        {5, [](Armature* a, std::vector<Bone*>&) { a->changeBoneParent(a->getBone("handL"), "armR"); }},
        {12, [](Armature* a, std::vector<Bone*>&) { a->changeBoneParent(a->getBone("armL"), ""); }},
        {18, [](Armature* a, std::vector<Bone*>& own) {
             Bone* extra = Bone::create("extra");
             extra->setRotationSkewX(30);
             a->addBone(extra, "head");
             // Both twins run the same edits in the same order, so equal positions in the two
             // lists are counterparts. The removal at frame 30 takes the last entry, which is the
             // loose bone.
             own.push_back(extra);
         }},
        {24, [](Armature* a, std::vector<Bone*>& own) {
             Bone* loose = Bone::create("loose");
             loose->setScaleX(2);
             // Goes through the bone and not through the armature, so the new bone is compared by
             // way of this list instead of by name.
             a->getBone("footL")->addChildBone(loose);
             own.push_back(loose);
         }},
        {30, [](Armature* a, std::vector<Bone*>& own) { a->getBone("footL")->removeChildBone(own.back(), false); }},
        {36, [](Armature* a, std::vector<Bone*>&) { a->removeBone(a->getBone("legL"), false); }},
        {42, [](Armature* a, std::vector<Bone*>&) { a->removeBone(a->getBone("armL"), true); }},
        {48, [](Armature* a, std::vector<Bone*>&) { a->changeBoneParent(a->getBone("tail"), "spine"); }},
    };
    std::vector<Bone*> flatOwn, walkedOwn;
    size_t next = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // A loop and not a single test, so that several edits may share a frame. They are made on
        // both twins before either is updated.
        for (; next < edits.size() && edits[next].first == frame; ++next) {
            edits[next].second(flat, flatOwn);
            edits[next].second(walked, walkedOwn);
        }
        flat->update(1.0f / 60);
        // The animation goes first because it poses the bones' tweens; the walk from each top bone
        // then carries the new poses down to the children.
        walked->getAnimation()->update(1.0f / 60);
        for (Bone* bone : walked->getTopBones()) bone->update(1.0f / 60);
        // The loop below goes by the flat twin's names, so a bone left over in the walked twin
        // alone would be noticed only by this count.
        ASSERT_EQ(flat->getBoneDic().size(), walked->getBoneDic().size());
        for (const auto& [name, bone] : flat->getBoneDic())
            ASSERT_EQ(boneLine(bone, frame), boneLine(walked->getBone(name), frame));
        for (size_t i = 0; i < flatOwn.size(); ++i) ASSERT_EQ(boneLine(flatOwn[i], frame), boneLine(walkedOwn[i], frame));
    }
    EXPECT_EQ(flat->getBone("legL"), nullptr);
    EXPECT_EQ(flat->getBone("extra")->getParentBone(), flat->getBone("head"));
    // The bone has no x of its own here, so a nonzero translation has to come from the head above
    // it.
    EXPECT_NE(flat->getBone("extra")->getNodeToArmatureTransform().m[12], 0) << "the added bone moves with its parent";
}

}  // namespace
}  // namespace armature::test
