// Colour tables: configuration files, unloading and the asynchronous load with its single
// callback.
#include <gtest/gtest.h>

#include "engine/renderer/TColorManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/renderer/TextureServicesSupport.h"

namespace engine {
namespace {

using testing::CapturedErrors;
using testing::TempFolder;

// Colour values are written on a scale where 256 stands for 1.0, so 128 is 0.5 and 512 is 2.0. The
// text leaves out a blue list, repeats red "2" and has elements with unexpected names, and the
// tests below rely on these.
const char* kProject = R"(<tcolor>
  <colors>
    <red><first name="1" value="256,128,0"/><color name="2" value="0,0,0"/><skipped name="3" value="1,1,1"/>
         <color name="2" value="512,512,512"/></red>
    <green><color name="1" value="0,256,0"/></green>
  </colors>
  <sprites><sprite name="hero" texture="hero_mask.png" se="x"/><other name="no"/><sprite name="cape"/></sprites>
</tcolor>)";

class TColorManagerTest : public ::testing::Test {
protected:
    // The manager is one instance for the whole process, so tables and loaded paths of an earlier
    // test are purged first.
    void SetUp() override { manager = TColorManager::getInstance(); manager->purge(); }
    TColorManager* manager = nullptr;
    TempFolder folder;
};

TEST_F(TColorManagerTest, ConfigurationGivesTheColourKeysMatricesAndItsSprites) {
    const std::string path = folder.write("pal.xml", kProject);
    ASSERT_TRUE(manager->addWithConfig(path));
    // State 2 is a sprite whose table is loaded and 0 is a name without one. "no" stays at 0
    // because its element is not called sprite.
    EXPECT_EQ(manager->getConfigState("hero"), 2);
    EXPECT_EQ(manager->getConfigState("no"), 0);
    ASSERT_NE(manager->getTColor("cape"), nullptr);
    TColorManager::TColor* hero = manager->getTColor("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getMaskName(), "hero_mask.png");

    // Red "1" from the first child of any name; green "7" absent: identity; blue list absent.
    const TColorMatrices& m = hero->getColorMatrices("1,7,5,extra");
    // The keys pick a red, a green and a blue colour in that order, and the fourth is ignored. The
    // first number of a colour goes to matrix 0 and the second to matrix 1, while red starts at
    // index 0 and green at 4. Red "1" is 256,128,0, so matrix[0][0] is 256/256 = 1.0 and
    // matrix[1][1] is 128/256 = 0.5.
    EXPECT_FLOAT_EQ(m.matrix[0][0], 1.0f);   // r0
    EXPECT_FLOAT_EQ(m.matrix[1][1], 0.5f);   // r4
    EXPECT_FLOAT_EQ(m.matrix[1][5], 1.0f);   // g4 of the identity
    EXPECT_FLOAT_EQ(m.matrix[2][10], 1.0f);  // b8 of the identity
    // Asking again with the same keys gives the same object, so the matrices are kept and not
    // built anew.
    EXPECT_EQ(&hero->getColorMatrices("1,7,5,extra"), &m);

    // A later colour of the same name replaces the earlier; the oddly named sibling is skipped.
    const TColorMatrices& replaced = hero->getColorMatrices("2,1,1");
    // The later value 512 gives 2.0; the earlier one of the same name would have given 0.
    EXPECT_FLOAT_EQ(replaced.matrix[0][0], 2.0f);
    // Had the oddly named element been read, its 1 would give 1/256. The 1.0 is the identity used
    // for a key that is not found.
    EXPECT_FLOAT_EQ(hero->getColorMatrices("3").matrix[0][0], 1.0f);
    EXPECT_FLOAT_EQ(hero->getColorMatrices("1,1").matrix[1][5], 1.0f);  // green "1": 0,256,0 → c4
    EXPECT_FLOAT_EQ(hero->getColorMatrices("1,1").matrix[0][4], 0.0f);

    // Loaded paths are not read again.
    folder.write("pal.xml", "<tcolor><sprites><sprite name=\"late\"/></sprites></tcolor>");
    EXPECT_TRUE(manager->addWithConfig(path));
    EXPECT_EQ(manager->getTColor("late"), nullptr);
}

TEST_F(TColorManagerTest, ColoursAddedByHandGiveAllOnesForUnknownKeys) {
    float values[36] = {};
    // Values added by hand are taken as they are, without the division by 256: 0.25 stays 0.25.
    values[0] = 0.25f;
    EXPECT_TRUE(manager->addColor("icon", "k", values));
    TColorManager::TColor* icon = manager->getTColor("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getColorMatrices("k").matrix[0][0], 0.25f);
    // A table filled by hand answers unknown keys with ones throughout, not with the identity that
    // a configured table uses. The loop checks the three rows and columns of the colour channels
    // at col * 4 + row and skips the fourth of either.
    const TColorMatrices& unknown = icon->getColorMatrices("1,2,3");
    for (int m = 0; m < 3; ++m)
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) EXPECT_FLOAT_EQ(unknown.matrix[m][col * 4 + row], 1.0f);
    EXPECT_FLOAT_EQ(unknown.vector[0][0], 0.0f);
}

TEST_F(TColorManagerTest, BadFilesFailWithTheirLinesAndMissingElementsStillLoad) {
    CapturedErrors errors;
    // An empty file is reported twice, first by the XML step and then by the parser that called
    // it.
    EXPECT_FALSE(manager->addWithConfig(folder.write("empty.xml", "")));
    EXPECT_TRUE(errors.contains("XML load error!"));
    EXPECT_TRUE(errors.contains("parseTColorConfig failed!"));

    const std::string broken = folder.write("broken.xml", "<tcolor><colors><red></colors>");
    EXPECT_FALSE(manager->addWithConfig(broken));
    EXPECT_TRUE(errors.contains("format_wrong: xml parse ERROR")) << errors.joined();
    EXPECT_TRUE(errors.contains(broken));
    // A failed path is not marked as loaded, so a corrected file can be loaded under the same
    // path.
    EXPECT_FALSE(manager->isLoaded(broken));

    std::string deep;
    // Five thousand open elements exceed the nesting limit; the load must end with an error line
    // instead of following them down.
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(manager->addWithConfig(folder.write("deep.xml", deep)));
    EXPECT_TRUE(errors.contains("nested deeper"));

    EXPECT_FALSE(manager->addWithConfig(folder.file("absent.xml")));
    EXPECT_FALSE(manager->addWithConfig(""));

    // Well-formed XML with none of the expected elements counts as a success and is remembered as
    // loaded, though it adds no sprites.
    const std::string plain = folder.write("plain.xml", "<other/>");
    EXPECT_TRUE(manager->addWithConfig(plain));
    EXPECT_TRUE(manager->isLoaded(plain));
}

TEST_F(TColorManagerTest, UnloadingAProjectErasesOnlyItsOwnColourTables) {
    // Both projects define "shared", and the one loaded last owns it, as the configuration path
    // below shows.
    const std::string first = folder.write("a.xml", R"(<tcolor><sprites><sprite name="shared"/>
        <sprite name="own"/></sprites></tcolor>)");
    const std::string second = folder.write("b.xml", R"(<tcolor><sprites><sprite name="shared"/></sprites></tcolor>)");
    ASSERT_TRUE(manager->addWithConfig(first));
    ASSERT_TRUE(manager->addWithConfig(second));
    EXPECT_EQ(manager->getTColor("shared")->getConfigPath(), second);

    // Unloading the first project removes "own" but must leave "shared", which belongs to the
    // second by now. The second call returns false because there is nothing left to unload.
    EXPECT_TRUE(manager->unloadPalProject(first));
    EXPECT_FALSE(manager->unloadPalProject(first));
    EXPECT_EQ(manager->getTColor("own"), nullptr);
    EXPECT_EQ(manager->getConfigState("own"), 0);
    ASSERT_NE(manager->getTColor("shared"), nullptr);
    EXPECT_EQ(manager->getConfigState("shared"), 2);
    EXPECT_EQ(manager->findVector(first), nullptr);

    EXPECT_TRUE(manager->unloadAllPalProjects());
    EXPECT_EQ(manager->getTColor("shared"), nullptr);
    EXPECT_FALSE(manager->isLoaded(second));
}

TEST_F(TColorManagerTest, AsynchronousLoadsCallBackOnceWithTheirOutcome) {
    CapturedErrors errors;
    const std::string path = folder.write("pal.xml", kProject);
    std::vector<bool> outcomes;
    ASSERT_TRUE(manager->addWithConfigAsync(path, [&](bool ok) { outcomes.push_back(ok); }));
    // State 1 is seen while the load is under way; it turns to 2 by the time the callback has
    // reported success.
    EXPECT_EQ(manager->getConfigState("hero"), 1);
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(manager->getConfigState("hero"), 2);
    EXPECT_EQ(manager->getPendingLoads(), 0);

    // Already loaded: true at once, without reading the file.
    folder.write("pal.xml", "garbage");
    ASSERT_TRUE(manager->addWithConfigAsync(path, [&](bool ok) { outcomes.push_back(ok); }));
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));

    const std::string broken = folder.write("broken.xml", "<tcolor><colors>");
    // True means that the load was started and says nothing about the content; the broken file is
    // reported through the callback.
    ASSERT_TRUE(manager->addWithConfigAsync(broken, [&](bool ok) { outcomes.push_back(ok); }));
    // An empty path is refused at once, yet its callback still comes with false, which makes four
    // outcomes in all. The order of the last two is not checked, just that two are false.
    EXPECT_FALSE(manager->addWithConfigAsync("", [&](bool ok) { outcomes.push_back(ok); }));
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return outcomes.size() == 4; }));
    // One more round on the game thread gives a callback that fires twice the chance to show up as
    // a fifth outcome.
    testing::pumpGameThreadOnce();
    EXPECT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), false), 2);
    EXPECT_TRUE(errors.contains("Async parseTColorConfig failed!"));
    EXPECT_TRUE(errors.contains("TColorManager::afterTexAsyncLoad failed!"));
    EXPECT_FALSE(manager->isLoaded(broken));
}

TEST_F(TColorManagerTest, MaskTexturesAreDecodedOnceAndSharedThroughTheTextureCache) {
    const std::string mask = testing::writeSolidPng(folder, "mask.png", 4, 4, 0xFF0000FF);
    const std::string path = folder.write("masks.xml", "<tcolor><sprites><sprite name=\"a\" texture=\"" + mask +
                                                           "\"/><sprite name=\"b\" texture=\"" +
                                                           folder.file("missing.png") + "\"/></sprites></tcolor>");
    bool done = false;
    // The wait ends on a true outcome, so this also shows that the missing mask of "b" does not
    // make the load fail.
    ASSERT_TRUE(manager->addWithConfigAsync(path, [&](bool ok) { done = ok; }));
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return done; }));
    // The cache holds the mask under its path after the load, and the sprite later returns this
    // same texture without decoding the file again.
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey(mask);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getUsageType(), 9);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(manager->getTColor("a")->getTexture(), texture);

    // Errors are captured from here on, so the message must come from the getTexture call below
    // and not from the load.
    CapturedErrors errors;
    EXPECT_EQ(manager->getTColor("b")->getTexture(), nullptr);
    EXPECT_TRUE(errors.contains("TColorManager::TColor::getTexture() file not found!"));
    float values[36] = {};
    manager->addColor("plain", "k", values);
    EXPECT_EQ(manager->getTColor("plain")->getTexture(), nullptr);
}

TEST_F(TColorManagerTest, MasksTryTheDefaultExtensionFirstThenTheirOwnName) {
    // The provider applies to the whole process, so it has to be put back at the end of the test.
    TColorManager::setDefaultTextureExtensionProvider([] { return std::string(".jpg"); });
    const std::string png = testing::writeSolidPng(folder, "own.png", 2, 2, 0xFFFFFFFF);
    // This file exists but is not found for "other": the default extension is .jpg here, so .png
    // is not tried.
    testing::writeSolidPng(folder, "other.png", 2, 2, 0xFFFFFFFF);
    manager->addTColorSprite("own", png, "");
    manager->addTColorSprite("noext", folder.file("other"), "");
    // There is no .jpg for this mask, so the name as given, own.png, is the one that loads.
    ASSERT_NE(manager->getTColor("own")->getTexture(), nullptr);
    CapturedErrors errors;
    // "other" becomes "other.jpg" (absent); its own name has no file either.
    EXPECT_EQ(manager->getTColor("noext")->getTexture(), nullptr);
    EXPECT_TRUE(errors.contains("TColorManager::TColor::getTexture() file not found!"));
    // Passing null brings back the built-in default of .png for the tests that follow.
    TColorManager::setDefaultTextureExtensionProvider(nullptr);
    EXPECT_EQ(TColorManager::getDefaultTextureExtension(), ".png");
}

}  // namespace
}  // namespace engine
