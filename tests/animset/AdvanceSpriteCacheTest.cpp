// Advance-sprite configurations: the XML form's defaults and attributes, the plist found by
// the configuration's name, failures that store nothing, bundles with circle counts and
// missing frames, copies of animations, and asynchronous loads of one name.
#include <fstream>
#include <string>

#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Holds one case per rule. The listed plist does not exist, the third frame of walk has no id, the
// last animation has no name, and run refers to a frame that is never registered.
constexpr const char* kHero =
    "<Animations><Plist path=\"missing.plist\"/>"
    "<Anim name=\"walk\"><frame id=\"w1\" offset=\"(10,5)\" circlecount=\"3\" iskeyframe=\"1\"/>"
    "<frame id=\"w2\" circlecount=\"0\" isvisible=\"0\" framedescription=\"\xc4\xe3\xba\xc3\"/><frame/></Anim>"
    "<Anim name=\"run\" framesPerSecond=\"12\" flipX=\"1\"><frame id=\"gone\"/></Anim>"
    "<Anim framesPerSecond=\"3\"/></Animations>";

class AdvanceSpriteCacheTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        hero_ = write("hero.xml", kHero);
        // The plist next to the configuration has an empty frame list, so it only has to be found.
        // The frames w1 and w2 are put into the cache by hand, which leaves "gone" missing.
        write("hero.plist", "<plist><dict><key>frames</key><dict/></dict></plist>");
        for (const char* name : {"w1", "w2"}) {
            SpriteFrame* frame = SpriteFrame::create(nullptr, Rect(0, 0, 4, 4));
            SpriteFrameCache::getInstance()->addSpriteFrameWithName(frame, name);
        }
    }
    // Both caches are singletons, so they are destroyed here to keep one test's configurations and
    // frames out of the next. This happens before the base class tears down.
    void TearDown() override {
        AdvanceSpriteCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        GLTestFixture::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    AdvanceSpriteCache* cache() { return AdvanceSpriteCache::getInstance(); }

    // GoogleTest builds a new fixture for each test, so the exact counts checked below cover that
    // test's own messages.
    CapturedErrors errors;
    platform::test::TempFolder folder_;
    std::string hero_;
};

TEST_F(AdvanceSpriteCacheTest, TheXmlFormWithItsDefaults) {
    AdvanceSpriteConfigData* config = cache()->getConfigData(hero_);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->plistPath, folder_.path() + "/hero.plist") << "found by the configuration's name";
    // Three animations are written but two are stored: the one without a name is dropped.
    ASSERT_EQ(config->animations.size(), 2u);
    const AdvanceSpriteAnimConfig& walk = config->animations.at("walk");
    // walk gives no rate, so 8 is the default; run overrides it with 12.
    EXPECT_EQ(walk.framesPerSecond, 8);
    // The frame element without an id is not counted.
    ASSERT_EQ(walk.frames.size(), 2u);
    EXPECT_EQ(walk.frames[0].offsetX, 10);
    // The vertical offset changes sign: "(10,5)" is stored as 10 and -5.
    EXPECT_EQ(walk.frames[0].offsetY, -5);
    EXPECT_EQ(walk.frames[0].circleCount, 3);
    EXPECT_TRUE(walk.frames[0].keyFrame);
    EXPECT_TRUE(walk.frames[0].visible);
    EXPECT_EQ(walk.frames[1].circleCount, 1) << "below 1 counts 1";
    EXPECT_FALSE(walk.frames[1].visible);
    EXPECT_EQ(walk.frames[1].description, "\xe4\xbd\xa0\xe5\xa5\xbd") << "GBK becomes UTF-8";
    const AdvanceSpriteAnimConfig& run = config->animations.at("run");
    EXPECT_EQ(run.framesPerSecond, 12);
    EXPECT_TRUE(run.flipX);
    EXPECT_FALSE(run.flipY);
    EXPECT_EQ(cache()->getConfigData(hero_), config) << "stored once";
    director()->purgeDirector(false);
    EXPECT_EQ(cache()->findConfigData(hero_), config) << "kept by a partial purge";
    director()->purgeDirector(true);
    EXPECT_EQ(cache()->findConfigData(hero_), nullptr) << "the director's end destroys the cache";
}

// Each case must log its own line, return null and leave nothing to find, so a later call cannot
// pick up a half-read configuration.
TEST_F(AdvanceSpriteCacheTest, FailuresLogTheirLineAndStoreNothing) {
    struct Case {
        const char* file;
        const char* text;  // null: no file
        const char* line;
    } cases[] = {
        {"none.xml", nullptr, "AdvanceSpriteCache::loadConfigData file not found!"},
        {"empty.xml", "", "loadConfigData load error!"},
        {"noplist.xml", "<Animations><Anim name=\"a\"/></Animations>", "is not a valid anim config!"},
        {"broken.xml", "<Animations><Plist path=\"\"", "is not a valid anim config!"},
    };
    for (const Case& c : cases) {
        const std::string path = c.text ? write(c.file, c.text) : std::string(c.file);
        // Two cases share one message, so the count is compared with its value just before the
        // call rather than with 1.
        const int before = errors.count(c.line);
        EXPECT_EQ(cache()->getConfigData(path), nullptr) << c.file;
        EXPECT_EQ(errors.count(c.line), before + 1) << c.file;
        EXPECT_EQ(cache()->findConfigData(path), nullptr) << c.file;
    }
    // Besides its own line, each of the four failures logs this general one.
    EXPECT_GE(errors.count("ERROR:advanceSprite:Load Failed"), 4);
    // The counterpart of noplist.xml: a Plist element with an empty path is enough to be valid. No
    // lone.plist exists either, so the missing plist is logged with an empty name, yet the
    // configuration is still returned.
    write("lone.xml", "<Animations><Plist path=\"\"/></Animations>");
    ASSERT_NE(cache()->getConfigData(folder_.path() + "/lone.xml"), nullptr);
    EXPECT_EQ(errors.count("ERROR:advanceSprite--Can not find plist file: !"), 1);
}

TEST_F(AdvanceSpriteCacheTest, BundlesRepeatCircleCountsAndSkipMissingFrames) {
    AdvanceSpriteConfigData* config = cache()->getConfigData(hero_);
    ASSERT_NE(config, nullptr);
    AnimationBundle* bundle = cache()->getAnimationBundle(*config, hero_);
    // The second request returns the same bundle. The counts of 1 further down also depend on
    // this, since building it twice would log the missing frame twice.
    EXPECT_EQ(cache()->getAnimationBundle(*config, hero_), bundle);
    ASSERT_EQ(bundle->getAnimations().size(), 2u);
    EXPECT_EQ(bundle->getAnimations()[0].first, "run") << "name order";
    AdvanceSpriteAnimation* walk = bundle->find("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->shared);
    // Three entries for w1 with circle count 3, plus one for w2 whose 0 counts as 1, make 4.
    // Indices 0 to 2 therefore show w1 and index 3 shows w2.
    ASSERT_EQ(walk->getFrameCount(), 4);
    SpriteFrame* w1 = SpriteFrameCache::getInstance()->getSpriteFrameByName("w1");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(walk->getFrame(i)->getSpriteFrame(), w1);
    // Index 4 is one past the end; both ends of the range give null instead of failing.
    EXPECT_EQ(walk->getFrame(4), nullptr);
    EXPECT_EQ(walk->getFrame(-1), nullptr);
    // An animation whose frames are all missing stays in the bundle with zero frames. It logs one
    // line for the frame and one for the empty animation.
    EXPECT_EQ(bundle->find("run")->getFrameCount(), 0);
    EXPECT_EQ(errors.count("spriteFrame has been released:gone!"), 1);
    EXPECT_EQ(errors.count("no spriteFrame found in the animation!"), 1);

    AdvanceSpriteAnimation own;
    // The copy gets its own frame objects with equal contents and is not marked shared, so
    // changing it leaves the bundle's animation alone.
    walk->copyInfoToAdvanceSpriteAnimation(own);
    EXPECT_FALSE(own.shared);
    ASSERT_EQ(own.getFrameCount(), 4);
    EXPECT_EQ(own.getFrame(0)->offsetY, -5);
    EXPECT_NE(own.getFrame(0), walk->getFrame(0));
    EXPECT_EQ(own.getFrame(3)->description, walk->getFrame(3)->description);
}

// Both loads are requested before any frame is run here, so neither request can count on the
// other's result being stored. Each must still call back once, and both must receive the same
// configuration.
TEST_F(AdvanceSpriteCacheTest, TwoAsynchronousLoadsOfOneNameStoreOne) {
    int calls = 0;
    AdvanceSpriteConfigData* seen[2] = {};
    for (int k = 0; k < 2; ++k)
        cache()->loadConfigDataAsync(
            hero_,
            [&, k](const AdvanceSpriteCache::AsyncTask& task) {
                EXPECT_TRUE(task.success);
                EXPECT_EQ(task.value, 40 + k);
                seen[k] = task.config;
                ++calls;
            },
            40 + k);
    // Frames are run until both callbacks have come. The assertion after it reports the case where
    // stepping ends without them.
    stepUntil([&] { runFrameAndWait(); }, [&] { return calls == 2; });
    ASSERT_EQ(calls, 2);
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(cache()->findConfigData(hero_), seen[0]);

    // Starts at -1, a value the callback never passes here, so the wait can tell "not called yet"
    // from the 9 it expects.
    int failed = -1;
    cache()->addAdvanceSpriteConfigAsync(folder_.path() + "/none.xml", [&](int value) { failed = value; }, 9);
    stepUntil([&] { runFrameAndWait(); }, [&] { return failed != -1; });
    EXPECT_EQ(failed, 9) << "a failed load still calls back with its value";
    EXPECT_EQ(errors.count("AdvanceSpriteCache::addAdvanceSpriteConfigAsync Failed!"), 1);
}

}  // namespace
}  // namespace engine::testing
