// The binary armature file: every record kind with its fields, W-ints on both sides of 256,
// the content scale on positions only, the data-version rules, the image list, and cut files
// that keep only whole records and read nothing past their end.
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "armature/C2BReader.h"
#include "tests/armature/C2BFixtures.h"

namespace armature::test {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Decodes from a heap block of exactly the file's size, so that a read past the end is caught.
DataReadContext decode(const Bytes& file, size_t size, bool autoLoad = true) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    std::copy(file.begin(), file.begin() + static_cast<long>(size), block.get());
    engine::BundleReader reader;
    reader.init(block.get(), size);
    DataReadContext context;
    context.filePath = "anims/hero.c2b";
    context.baseFolder = DataReadContext::baseFolderOf(context.filePath);
    context.autoLoadSheets = autoLoad;
    decodeC2B(reader, context);
    return context;
}
DataReadContext decode(const Bytes& file) { return decode(file, file.size()); }

std::string describe(const NodeTransform& t) {
    std::ostringstream s;
    s << t.x << ',' << t.y << ',' << t.zOrder << ',' << t.skewX << ',' << t.skewY << ',' << t.scaleX << ','
      << t.scaleY << ',' << t.isUseColorInfo << ',' << t.a << ',' << t.r << ',' << t.g << ',' << t.b;
    return s.str();
}

// Every field of every record, for comparing a cut file's records with the whole file's.
std::string describe(const DataReadContext& c) {
    std::ostringstream s;
    for (const auto& a : c.armatures) {
        s << "A " << a->name << ' ' << a->dataVersion << '\n';
        for (const auto& [name, b] : a->boneDataDic) {
            s << " B " << name << '<' << b->parentName << ' ' << describe(b->transform) << '\n';
            for (const auto& d : b->displayDataList) {
                s << "  D " << d->displayType << ' ' << d->displayName;
                if (auto* sprite = dynamic_cast<SpriteDisplayData*>(d.get())) s << ' ' << describe(sprite->skinData);
                s << '\n';
            }
        }
    }
    for (const auto& a : c.animations) {
        s << "N " << a->name;
        for (const auto& n : a->movementNames) s << ' ' << n;
        s << '\n';
        for (const auto& [name, m] : a->movementDataDic) {
            s << " M " << name << ' ' << m->duration << ' ' << m->durationTween << ' ' << m->durationTo << ' '
              << m->scale << ' ' << m->loop << ' ' << m->tweenEasing << '\n';
            for (const auto& [bone, t] : m->movBoneDataDic) {
                s << "  T " << bone << ' ' << t->delay << ' ' << t->duration << '\n';
                for (const auto& f : t->frameList) {
                    s << "   F " << describe(f->transform) << ' ' << f->tweenEasing << ' ' << f->displayIndex << ' '
                      << f->blendSrc << ' ' << f->blendDst << ' ' << f->isTween << ' ' << f->strEvent << ' '
                      << f->duration << ' ' << f->frameID;
                    for (float p : f->easingParams) s << ' ' << p;
                    s << '\n';
                }
            }
        }
    }
    for (const auto& t : c.textures) {
        s << "X " << t->name << ' ' << t->width << ' ' << t->height << ' ' << t->pivotX << ' ' << t->pivotY;
        for (const auto& contour : t->contourDataList)
            for (const auto& v : contour.vertexList) s << ' ' << v.x << ':' << v.y;
        s << '\n';
    }
    return s.str();
}

TEST(C2BReader, AFileOfZeroCountsHoldsNothing) {
    const DataReadContext c = decode(emptyFile());
    EXPECT_EQ(describe(c), "");
    EXPECT_TRUE(c.sheetQueue.empty());
    EXPECT_EQ(c.contentScale, 1.0f);
}

TEST(C2BReader, BonesWithEveryDisplayKind) {
    const DataReadContext c = decode(sampleFile());
    ASSERT_EQ(c.armatures.size(), 1u);
    const ArmatureData& hero = *c.armatures[0];
    EXPECT_EQ(hero.name, "hero");
    EXPECT_EQ(hero.dataVersion, 1.5f);
    EXPECT_EQ(c.contentScale, 2.0f);
    ASSERT_EQ(hero.boneDataDic.size(), 2u);

    const BoneData& root = *hero.boneDataDic.at("root");
    EXPECT_EQ(root.parentName, "");
    EXPECT_EQ(describe(root.transform), "20,-8,3,0.5,0.25,1.5,2,0,255,255,255,255") << "positions scaled only";
    ASSERT_EQ(root.displayDataList.size(), 7u);
    struct Expected {
        int type;
        const char* name;
        const char* skin;
    };
    const Expected expected[] = {
        {0, "hero/arm.png", "2,4,0,0.1,0.2,3,4,0,255,255,255,255"},
        {0, "plain.png", "0,0,0,0,0,1,1,0,255,255,255,255"},
        {1, "weapon", nullptr},
        {2, "anims/fire.plist", nullptr},
        {3, "", ""},
        {4, "", ""},
        {200, "", ""},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const DisplayData* d = root.displayDataList[i].get();
        EXPECT_EQ(d->displayType, expected[i].type);
        EXPECT_EQ(d->displayName, expected[i].name);
        auto* sprite = dynamic_cast<const SpriteDisplayData*>(d);
        EXPECT_EQ(sprite != nullptr, expected[i].skin != nullptr);
        if (sprite && *expected[i].skin) {
            EXPECT_EQ(describe(sprite->skinData), expected[i].skin);
        }
    }
    EXPECT_NE(dynamic_cast<const ArmatureDisplayData*>(root.displayDataList[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<const ParticleDisplayData*>(root.displayDataList[3].get()), nullptr);

    const BoneData& arm = *hero.boneDataDic.at("arm");
    EXPECT_EQ(describe(arm.transform), "6,10,9,0,0,1,1,1,128,10,20,30") << "the second bone of a name replaces the first";
    EXPECT_EQ(arm.parentName, "root");
}

TEST(C2BReader, MovementsOnBothSidesOf256Frames) {
    const DataReadContext c = decode(sampleFile());
    ASSERT_EQ(c.animations.size(), 1u);
    const AnimationData& anim = *c.animations[0];
    EXPECT_EQ(anim.movementNames, (std::vector<std::string>{"short", "long", "short"}));
    ASSERT_EQ(anim.movementDataDic.size(), 2u);
    EXPECT_EQ(anim.movementDataDic.at("short")->duration, 1) << "the later movement of a name is kept";

    const MovementData& longer = *anim.movementDataDic.at("long");
    EXPECT_EQ(longer.duration, 256);
    EXPECT_EQ(longer.durationTween, 300);
    EXPECT_FALSE(longer.loop);
    const MovementBoneData& track = *longer.movBoneDataDic.at("root");
    ASSERT_EQ(track.frameList.size(), 1u);
    EXPECT_EQ(track.frameList[0]->frameID, 300) << "two-byte frame index";
    EXPECT_EQ(track.duration, 0.0f);
    EXPECT_EQ(track.scale, 1.0f);

}

TEST(C2BReader, OneByteFieldsBelow256Frames) {
    // The animation's movement count (after its name, the third "hero") cut to 1: only the
    // 255-frame movement is read, and what follows it is taken for the texture count.
    const Bytes file = sampleFile();
    const std::string hero = "hero";
    auto at = file.begin();
    for (int i = 0; i < 3; ++i) at = std::search(at + (i ? 4 : 0), file.end(), hero.begin(), hero.end());
    ASSERT_NE(at, file.end());
    Bytes single = file;
    single[static_cast<size_t>(at - file.begin()) + 4] = 1;
    const DataReadContext s = decode(single);
    ASSERT_EQ(s.animations.size(), 1u);
    const MovementData& m = *s.animations[0]->movementDataDic.at("short");
    EXPECT_EQ(m.duration, 255);
    EXPECT_EQ(m.durationTween, 254);
    EXPECT_EQ(m.durationTo, 6);
    EXPECT_EQ(m.scale, 0.5f);
    EXPECT_TRUE(m.loop);
    EXPECT_EQ(m.tweenEasing, 3);
    const MovementBoneData& t = *m.movBoneDataDic.at("root");
    EXPECT_EQ(t.delay, 0.25f);
    ASSERT_EQ(t.frameList.size(), 2u);
    const FrameData& a = *t.frameList[0];
    EXPECT_EQ(describe(a.transform), "4,6,4,0.5,0,1,1,1,255,1,2,3");
    EXPECT_EQ(a.displayIndex, 1);
    EXPECT_EQ(a.strEvent, "step");
    EXPECT_EQ(a.easingParams, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(a.duration, 1);
    const FrameData& b = *t.frameList[1];
    EXPECT_EQ(b.frameID, 254);
    EXPECT_EQ(b.tweenEasing, 7);
    EXPECT_EQ(b.displayIndex, -1);
    EXPECT_EQ(b.blendSrc, 770);
    EXPECT_EQ(b.blendDst, 1);
    EXPECT_FALSE(b.isTween);
}

TEST(C2BReader, TexturesAreNotScaled) {
    const DataReadContext c = decode(sampleFile());
    ASSERT_EQ(c.textures.size(), 1u);
    const TextureData& t = *c.textures[0];
    EXPECT_EQ(t.name, "arm");
    EXPECT_EQ(t.width, 10.0f);
    EXPECT_EQ(t.height, 20.0f);
    EXPECT_EQ(t.pivotX, 0.25f);
    EXPECT_EQ(t.pivotY, 0.75f);
    ASSERT_EQ(t.contourDataList.size(), 1u);
    const auto& v = t.contourDataList[0].vertexList;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].x, 5.0f);
    EXPECT_EQ(v[2].y, 6.0f);
}

TEST(C2BReader, TheImageListUpToAnEmptyName) {
    const DataReadContext c = decode(sampleFile());
    EXPECT_EQ(std::vector<std::string>(c.sheetQueue.begin(), c.sheetQueue.end()),
              (std::vector<std::string>{"hero", "extra.v2", "noext"}));
    const DataReadContext skipped = decode(sampleFile(), sampleFile().size(), false);
    EXPECT_TRUE(skipped.sheetQueue.empty());
    EXPECT_EQ(describe(skipped), describe(c));
}

TEST(C2BReader, DataVersionRules) {
    struct Case {
        float version;
        std::vector<std::pair<float, int>> frames;
        std::vector<int> ids;
        std::vector<float> skews;
        float trackDuration;
    };
    const Case cases[] = {
        {0.2f, {{0, 3}, {0, 5}}, {0, 3, 8}, {0, 0, 0}, 8},
        {0.2f, {}, {}, {}, 0},
        {0.2f, {{0, 2000000000}, {0, 2000000000}}, {0, 2000000000, 2147483647}, {0, 0, 0}, 4e9f},
        {0.5f, {{3.0f, 1}, {-3.0f, 1}}, {0, 1}, {3.0f - 2 * kPi, -3.0f}, 0},
        {0.5f, {{-3.0f, 1}, {3.0f, 1}, {3.0f, 1}}, {0, 1, 2}, {-3.0f + 2 * kPi, 3.0f, 3.0f}, 0},
        {1.0f, {{3.0f, 1}, {-3.0f, 1}}, {0, 1}, {3.0f, -3.0f}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.version << " with " << test.frames.size() << " frames");
        const DataReadContext c = decode(trackFile(test.version, test.frames));
        ASSERT_EQ(c.animations.size(), 1u);
        const MovementBoneData& t = *c.animations[0]->movementDataDic.at("m")->movBoneDataDic.at("b");
        std::vector<int> ids;
        std::vector<float> skews;
        for (const auto& f : t.frameList) ids.push_back(f->frameID), skews.push_back(f->transform.skewX);
        EXPECT_EQ(ids, test.ids);
        ASSERT_EQ(skews.size(), test.skews.size());
        for (size_t i = 0; i < skews.size(); ++i) EXPECT_NEAR(skews[i], test.skews[i], 1e-5f);
        EXPECT_EQ(t.duration, test.trackDuration);
        if (test.version < 0.3f && t.frameList.size() == 3) {
            EXPECT_EQ(t.frameList[2]->duration, test.frames.back().second) << "a copy of the last";
        }
    }
}

TEST(C2BReader, AnimationsBeforeAnyArmatureUseTheNewestRules) {
    // Without the armature record the movement's frames are read as W-int indices.
    Bytes alone = {'C', '2', 'B', 0, 0, 0, 0x80, 0x3F, 0, 0};
    const Bytes withFrame = trackFile(1.0f, {{0.5f, 0}});
    const size_t armature = 4 + 4 + 2 + 4 + 1 + 4 + 2;  // header, count, "a", version, bone count
    alone.insert(alone.end(), withFrame.begin() + static_cast<long>(armature), withFrame.end());
    const DataReadContext c = decode(alone);
    ASSERT_EQ(c.animations.size(), 1u);
    EXPECT_EQ(c.dataVersion, kNewestDataVersion);
    EXPECT_EQ(c.animations[0]->movementDataDic.at("m")->movBoneDataDic.at("b")->frameList.size(), 1u);
}

TEST(C2BReader, BadFilesStopBeforeTheirFirstRecord) {
    Bytes wrongMagic = emptyFile();
    wrongMagic[3] = 'X';
    for (const Bytes& file : {wrongMagic, Bytes{'C', '2', 'B', 0, 0, 0}}) {
        const DataReadContext c = decode(file);
        EXPECT_EQ(describe(c), "");
    }
    Bytes hugeString = sampleFile();
    hugeString[10] = 0xFF;  // the armature name's length runs past the end
    EXPECT_EQ(describe(decode(hugeString)), "");
}

// Every cut of the fixture keeps only records that are whole, each equal to the whole file's,
// in file order; the reader never leaves the block (ASan).
TEST(C2BReader, EveryTruncationKeepsOnlyWholeRecords) {
    for (const Bytes& file : {sampleFile(), trackFile(0.2f, {{1, 3}, {2, 5}}), trackFile(0.5f, {{3, 1}, {-3, 1}})}) {
        const DataReadContext whole = decode(file);
        const std::string all = describe(whole);
        for (size_t size = 0; size < file.size(); ++size) {
            SCOPED_TRACE(size);
            const DataReadContext cut = decode(file, size);
            DataReadContext expected;
            for (size_t i = 0; i < cut.armatures.size(); ++i) expected.armatures.push_back(whole.armatures[i]);
            if (cut.armatures.size() == whole.armatures.size())
                for (size_t i = 0; i < cut.animations.size(); ++i) expected.animations.push_back(whole.animations[i]);
            if (cut.animations.size() == whole.animations.size() && cut.armatures.size() == whole.armatures.size())
                for (size_t i = 0; i < cut.textures.size(); ++i) expected.textures.push_back(whole.textures[i]);
            ASSERT_LE(cut.armatures.size(), whole.armatures.size());
            ASSERT_LE(cut.animations.size(), whole.animations.size());
            ASSERT_LE(cut.textures.size(), whole.textures.size());
            EXPECT_EQ(describe(cut), describe(expected));
            EXPECT_LT(describe(cut).size() + cut.sheetQueue.size(), all.size() + whole.sheetQueue.size() + 1);
        }
    }
}

}  // namespace
}  // namespace armature::test
