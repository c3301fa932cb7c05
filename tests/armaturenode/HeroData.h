#pragma once
// The armature test data: a 16 x 16 sheet whose quadrants are the frames
// "red.png", "green.png", "blue.png" and "white.png" (8 x 8 each), and the registered armature
// "hero" built in code:
//   body (top bone, at (32, 24))  displays: skin red, skin green
//   hand (child of body)          displays: skin blue
//   tail (top bone)               displays: skin white
// Its animation "hero" has the movements (in this order):
//   stand  10 frames, looping: body frame 0 display 0 at (0, 0); hand frame 0 display 0 at (4, 0)
//   wave   4 frames, once: body frames 0 ("up", display 1) and 2 ("down", display 0, x 2),
//          hand frame 0; no track for tail
//   still  1 frame, once: body frame 0
//   blink  4 frames, once: body frames 0 (display -1) and 2 (display 0)
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "engine/2d/SpriteFrameCache.h"
#include "tests/engine/2d/SheetFixtures.h"

namespace armature::test {

struct Key {
    int frameID;
    int displayIndex = 0;
    float x = 0;
    const char* event = "";
};

inline DataPtr<MovementBoneData> track(const std::string& bone, const std::vector<Key>& keys) {
    auto data = makeData<MovementBoneData>();
    data->name = bone;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto frame = makeData<FrameData>();
        frame->frameID = keys[i].frameID;
        frame->duration = i + 1 < keys.size() ? keys[i + 1].frameID - keys[i].frameID : 1;
        frame->displayIndex = keys[i].displayIndex;
        frame->transform.x = keys[i].x;
        frame->strEvent = keys[i].event;
        data->frameList.push_back(frame);
    }
    return data;
}

inline DataPtr<MovementData> movement(const std::string& name, int duration, bool loop,
                                      std::vector<DataPtr<MovementBoneData>> tracks) {
    auto data = makeData<MovementData>();
    data->name = name;
    data->duration = duration;
    data->loop = loop;
    for (auto& t : tracks) data->movBoneDataDic[t->name] = t;
    return data;
}

inline DataPtr<BoneData> bone(const std::string& name, const std::string& parent, std::vector<std::string> skins) {
    auto data = makeData<BoneData>();
    data->name = name;
    data->parentName = parent;
    for (const std::string& skin : skins) data->displayDataList.push_back(makeData<SpriteDisplayData>(CS_DISPLAY_SPRITE, skin));
    return data;
}

// The quadrant frames: red bottom-left, green bottom-right, blue top-left, white top-right.
inline std::string quadrantSheet(const std::string& texture) {
    using engine::testing::boolEntry;
    using engine::testing::entry;
    using engine::testing::frame;
    auto quadrant = [](const char* name, const char* rect) {
        return frame(name, entry("frame", rect) + entry("offset", "{0,0}") + boolEntry("rotated", false) +
                               entry("sourceSize", "{8,8}"));
    };
    return engine::testing::plistText(quadrant("blue.png", "{{0,0},{8,8}}") + quadrant("white.png", "{{8,0},{8,8}}") +
                                          quadrant("red.png", "{{0,8},{8,8}}") + quadrant("green.png", "{{8,8},{8,8}}"),
                                      engine::testing::metadata(2, texture));
}

inline void registerHeroData() {
    auto armature = makeData<ArmatureData>();
    armature->name = "hero";
    armature->dataVersion = 1.0f;
    for (auto b : {bone("body", "", {"red.png", "green.png"}), bone("hand", "body", {"blue.png"}),
                   bone("tail", "", {"white.png"})})
        armature->boneDataDic[b->name] = b;
    auto animation = makeData<AnimationData>();
    animation->name = "hero";
    for (auto m : {movement("stand", 10, true, {track("body", {{0}}), track("hand", {{0, 0, 4}})}),
                   movement("wave", 4, false,
                            {track("body", {{0, 1, 0, "up"}, {2, 0, 2, "down"}}), track("hand", {{0}})}),
                   movement("still", 1, false, {track("body", {{0}})}),
                   movement("blink", 4, false, {track("body", {{0, -1}, {2, 0}})})}) {
        animation->movementDataDic[m->name] = m;
        animation->movementNames.push_back(m->name);
}
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    manager->addArmatureData("hero", armature.get(), "hero.c2b");
    manager->addAnimationData("hero", animation.get(), "hero.c2b");
}

// The sheet PNG and its plist in the folder, loaded into the sprite-frame cache.
inline void loadQuadrantSheet(const std::string& folder) {
    engine::testing::writeSheetPng(folder, "quadrants.png");
    const std::string plist = engine::testing::writeText(folder + "/quadrants.plist", quadrantSheet("quadrants.png"));
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

}  // namespace armature::test
