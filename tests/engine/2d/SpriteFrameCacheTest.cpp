// Sheets into sprite frames: the four formats on both read paths, what the frames show on
// screen, the information cache, lookup, aliases and every removal.
#include <string>

#include "SheetFixtures.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/TextureCacheLru.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

class SheetTest : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        writeSheetPng(folder_.path());
        cache_ = SpriteFrameCache::getInstance();
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    std::string sheet(const std::string& name, const std::string& text) {
        return writeText(folder_.path() + "/" + name, text);
    }
    // A sprite of the frame at (4, 4) with its lower-left corner there.
    Sprite* showFrame(SpriteFrame* frame) {
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(4, 4);
        scene_->addChild(sprite);
        drawFrames();
        return sprite;
    }

    platform::test::TempFolder folder_;
    SpriteFrameCache* cache_ = nullptr;
    CapturedErrors errors_;
};

TEST_F(SheetTest, FormatZeroFramesCarryTheirGeometryAndShowTheirQuadrant) {
    const std::string path = sheet("f0.plist", format0Sheet("sheet.png"));
    cache_->addSpriteFramesWithFile(path);
    SpriteFrame* red = cache_->getSpriteFrameByName("red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getRect(), Rect(0, 8, 8, 8));
    EXPECT_EQ(red->getOffset().x, 1);
    EXPECT_EQ(red->getOffset().y, -1);
    EXPECT_EQ(red->getOriginalSize().width, 10);  // absolute value taken
    EXPECT_EQ(red->getOriginalSize().height, 10);
    EXPECT_FALSE(red->isRotated());
    EXPECT_TRUE(cache_->isSpriteFramesWithFileLoaded(path));

    // A second load changes nothing.
    cache_->addSpriteFramesWithFile(path);
    EXPECT_EQ(cache_->getSpriteFrameByName("red"), red);
    EXPECT_EQ(cache_->getFrameCount(), 1u);

    Sprite* sprite = showFrame(red);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 10);
    // Offset (1, -1) inside an original 10 x 10: the 8 x 8 rectangle starts at (2, 0).
    EXPECT_EQ(readPixel(4 + 3, 4 + 1), kRed);
    EXPECT_EQ(readPixel(4 + 9, 4 + 7), kRed);
    EXPECT_EQ(readPixel(4 + 1, 4 + 9), kBlack);
}

TEST_F(SheetTest, FormatTwoReadsRotationAndBothPathsAgree) {
    const std::string path = sheet("f2.plist", format2Sheet("sheet.png"));
    for (bool dictionaryPath : {false, true}) {
        SCOPED_TRACE(dictionaryPath ? "dictionary path" : "information path");
        cache_->removeSpriteFrames();
        if (dictionaryPath)
            cache_->addSpriteFramesWithFileEx(path, false);
        else
            cache_->addSpriteFramesWithFile(path);
        SpriteFrame* strip = cache_->getSpriteFrameByName("strip");
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isRotated());
        EXPECT_EQ(strip->getRect(), Rect(8, 0, 8, 4));
        EXPECT_EQ(strip->getOffset().x, 2);
        EXPECT_EQ(strip->getOffset().y, 3);
        EXPECT_EQ(strip->getOriginalSize().width, 10);
        ASSERT_NE(cache_->getSpriteFrameByName("green"), nullptr);
        EXPECT_FALSE(cache_->getSpriteFrameByName("green")->isRotated());
    }
    showFrame(cache_->getSpriteFrameByName("green"));
    EXPECT_EQ(readPixel(5, 5), kGreen);
    EXPECT_EQ(readPixel(11, 11), kGreen);
    EXPECT_EQ(readPixel(13, 13), kBlack);
}

TEST_F(SheetTest, APolygonFrameDrawsItsTrianglesOnly) {
    const std::string path = sheet("f3.plist", format3Sheet("sheet.png"));
    cache_->addSpriteFramesWithFile(path);
    SpriteFrame* poly = cache_->getSpriteFrameByName("poly");
    ASSERT_NE(poly, nullptr);
    ASSERT_TRUE(poly->hasPolygonInfo());
    const PolygonInfo& info = poly->getPolygonInfo();
    ASSERT_EQ(info.vertCount, 3);
    ASSERT_EQ(info.indexCount, 3);
    EXPECT_EQ(info.indices[0], 2);  // winding reversed
    EXPECT_EQ(info.indices[2], 0);
    EXPECT_EQ(info.verts[1].y, 0);   // (0, 16) with y downward is the bottom-left corner
    EXPECT_EQ(info.verts[2].x, 16);
    EXPECT_EQ(info.verts[2].u, 1);
    EXPECT_EQ(info.verts[0].v, 0);
    EXPECT_TRUE(poly->hasAnchorPoint());
    EXPECT_EQ(poly->getAnchorPoint().x, 0.25f);
    // The information path keeps no aliases.
    EXPECT_EQ(cache_->getSpriteFrameByName("triangle"), nullptr);

    Sprite* sprite = Sprite::createWithSpriteFrame(poly);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getAnchorPoint().x, 0.25f);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(4, 4);
    scene_->addChild(sprite);
    drawFrames();
    EXPECT_EQ(readPixel(4 + 2, 4 + 2), kRed);
    EXPECT_EQ(readPixel(4 + 2, 4 + 12), kBlue);
    EXPECT_EQ(readPixel(4 + 13, 4 + 1), kGreen);
    EXPECT_EQ(readPixel(4 + 13, 4 + 13), kBlack);  // white on a quad sprite

    sprite->setFlippedX(true);  // the triangle now covers the lower right
    drawFrames();
    EXPECT_EQ(readPixel(4 + 13, 4 + 12), kBlue);
    EXPECT_EQ(readPixel(4 + 2, 4 + 13), kBlack);

    sprite->setSpriteFrame(cache_->getSpriteFrameByName("blue"));  // back to a quad
    drawFrames();
    EXPECT_EQ(readPixel(4 + 1, 4 + 1), kBlue);
    EXPECT_EQ(readPixel(4 + 7, 4 + 7), kBlue);
}

TEST_F(SheetTest, ABonePlacedPolygonSpriteMovesEveryVertex) {
    cache_->addSpriteFramesWithFile(sheet("f3.plist", format3Sheet("sheet.png")));
    Sprite* sprite = showFrame(cache_->getSpriteFrameByName("poly"));
    ASSERT_NE(sprite, nullptr);
    Mat4 bone;
    bone.m[12] = 30, bone.m[13] = 10;
    sprite->setBoneTransform(bone);
    // Placing twice must start from the local vertices both times.
    for (int placement = 0; placement < 2; ++placement) {
        sprite->updateQuadFromBoneTransform();
        drawFrames();
        EXPECT_EQ(readPixel(34 + 2, 14 + 2), kRed) << placement;
        EXPECT_EQ(readPixel(34 + 2, 14 + 12), kBlue) << placement;
        EXPECT_EQ(readPixel(34 + 13, 14 + 1), kGreen) << placement;
        EXPECT_EQ(readPixel(34 + 13, 14 + 13), kBlack) << placement;
        EXPECT_EQ(readPixel(4 + 2, 4 + 2), kBlack) << placement;  // nothing left where it stood
    }
    EXPECT_EQ(sprite->getPolygonInfo().verts[2].x, 16);

    // A colour change reaches the placed vertices; a mirror goes back to the local polygon.
    sprite->setColor({0, 0, 0});
    drawFrames();
    EXPECT_EQ(readPixel(34 + 2, 14 + 2), kBlack);
    sprite->setColor({255, 255, 255});
    sprite->setFlippedX(true);
    drawFrames();
    EXPECT_EQ(readPixel(4 + 13, 4 + 12), kBlue);
    sprite->updateQuadFromBoneTransform();
    drawFrames();
    EXPECT_EQ(readPixel(34 + 13, 14 + 12), kBlue);
    EXPECT_EQ(readPixel(4 + 13, 4 + 12), kBlack);
}

TEST_F(SheetTest, TheDictionaryPathReadsAliasesAndSpriteSize) {
    const std::string path = sheet("f3.plist", format3Sheet("sheet.png"));
    cache_->addSpriteFramesWithFileEx(path, false);
    SpriteFrame* poly = cache_->getSpriteFrameByName("poly");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(cache_->getSpriteFrameByName("triangle"), poly);
    EXPECT_EQ(poly->getPolygonInfo().vertCount, 3);
    EXPECT_EQ(poly->getPolygonInfo().indices[0], 2);
    EXPECT_EQ(poly->getAnchorPoint().y, 0.75f);
    EXPECT_TRUE(cache_->isSpriteFramesWithFileLoaded(path));
}

TEST_F(SheetTest, SheetFaultsAreMendedOrRefused) {
    // Without "size" the texture coordinates divide by the texture's pixel size.
    cache_->addSpriteFramesWithFile(sheet("nosize.plist", format3Sheet("sheet.png", false)));
    ASSERT_NE(cache_->getSpriteFrameByName("poly"), nullptr);
    EXPECT_EQ(cache_->getSpriteFrameByName("poly")->getPolygonInfo().verts[2].u, 1);
    cache_->removeSpriteFrames();

    // A triangle naming a missing vertex: the frame stays rectangular.
    std::string bad = format3Sheet("sheet.png");
    bad.replace(bad.find("0 1 2"), 5, "0 1 7");
    cache_->addSpriteFramesWithFile(sheet("bad.plist", bad));
    ASSERT_NE(cache_->getSpriteFrameByName("poly"), nullptr);
    EXPECT_FALSE(cache_->getSpriteFrameByName("poly")->hasPolygonInfo());
    EXPECT_TRUE(errors_.contains("a triangle names a missing vertex"));
    cache_->removeSpriteFrames();

    // An empty "string" texture name derives the texture from the sheet's name.
    writeSheetPng(folder_.path(), "derived.png");
    std::string derived = format0Sheet("");
    cache_->addSpriteFramesWithFile(sheet("derived.plist", derived));
    ASSERT_NE(cache_->getSpriteFrameByName("red"), nullptr);
    ASSERT_NE(cache_->getSpriteFrameByName("red")->getTexture(), nullptr);
    EXPECT_NE(cache_->getSpriteFrameByName("red")->getTexture()->getPath().find("derived.png"), std::string::npos);
    cache_->removeSpriteFrames();

    // Metadata before the frames: found by key.
    const std::string text = "<plist><dict><key>metadata</key><dict>" + metadata(1, "sheet.png") +
                             "</dict><key>frames</key><dict>" +
                             frame("one", entry("frame", "{{0,0},{8,8}}") + entry("offset", "{0,0}") +
                                              boolEntry("rotated", true) + entry("sourceSize", "{8,8}")) +
                             "</dict></dict></plist>";
    cache_->addSpriteFramesWithFile(sheet("swapped.plist", text));
    ASSERT_NE(cache_->getSpriteFrameByName("one"), nullptr);
    EXPECT_FALSE(cache_->getSpriteFrameByName("one")->isRotated());  // format 1 is never rotated
}

TEST_F(SheetTest, AFormatFourSheetMakesNoFramesAndIsMarkedLoaded) {
    const std::string path = sheet("f4.plist", plistText(frame("x", entry("frame", "{{0,0},{8,8}}")),
                                                         metadata(4, "sheet.png")));
    cache_->addSpriteFramesWithFile(path);
    EXPECT_EQ(cache_->getFrameCount(), 0u);
    EXPECT_TRUE(cache_->isSpriteFramesWithFileLoaded(path));
}

TEST_F(SheetTest, TheInformationCacheServesReloadsAndListsItsSheets) {
    const std::string path = sheet("f2.plist", format2Sheet("sheet.png"));
    cache_->addPlistInfoToCache(path);
    EXPECT_TRUE(cache_->isSpriteFramesWithFileLoaded(path));
    std::vector<std::string> names{"untouched"};
    cache_->getFrameNamesOfPlist("other.plist", names);
    EXPECT_EQ(names, std::vector<std::string>{"untouched"});
    cache_->getFrameNamesOfPlist(path, names);
    EXPECT_EQ(names, (std::vector<std::string>{"green", "strip"}));
    std::vector<std::string> paths;
    cache_->getPlistPaths(paths);
    EXPECT_EQ(paths, std::vector<std::string>{path});

    // With the file gone the record still makes the frames.
    std::remove(path.c_str());
    cache_->removeSpriteFrames();
    cache_->addSpriteFramesWithFile(path);
    EXPECT_NE(cache_->getSpriteFrameByName("strip"), nullptr);
    cache_->removePlistInfoCache();
    paths = {"kept"};
    cache_->getPlistPaths(paths);
    EXPECT_EQ(paths, std::vector<std::string>{"kept"});

    cache_->addPlistInfoToCache(folder_.path() + "/absent.plist");
    EXPECT_TRUE(errors_.contains("Preload plist info failed!"));
}

TEST_F(SheetTest, LookupAliasesAndRemovals) {
    const std::string f3 = sheet("f3.plist", format3Sheet("sheet.png"));
    const std::string f2 = sheet("f2.plist", format2Sheet("sheet.png"));
    cache_->addSpriteFramesWithFileEx(f3, false);
    cache_->addSpriteFramesWithFile(f2);

    // A miss leaves no alias behind.
    const std::size_t aliases = cache_->getAliases().size();
    EXPECT_EQ(cache_->getSpriteFrameByName("nothing"), nullptr);
    EXPECT_EQ(cache_->getAliases().size(), aliases);
    EXPECT_FALSE(errors_.contains("not found"));

    // Removing one frame makes every sheet loadable again; the other frames stay.
    cache_->removeSpriteFrameByName("blue");
    EXPECT_EQ(cache_->getSpriteFrameByName("blue"), nullptr);
    EXPECT_NE(cache_->getSpriteFrameByName("green"), nullptr);
    EXPECT_FALSE(cache_->isSpriteFramesWithFileLoaded(f2));

    // An alias whose frame is gone logs the not-found line (a debug-check line).
    setDebugCheckEnabled(true);
    cache_->removeSpriteFrameByName("poly");
    EXPECT_EQ(cache_->getSpriteFrameByName("triangle"), nullptr);
    EXPECT_TRUE(errors_.contains("Engine: SpriteFrameCache: Frame 'triangle' not found"));
    setDebugCheckEnabled(false);

    // A format-2 sheet goes by its keys.
    cache_->addSpriteFramesWithFile(f2);
    cache_->removeSpriteFramesFromFile(f2);
    EXPECT_EQ(cache_->getSpriteFrameByName("green"), nullptr);
    EXPECT_EQ(cache_->getSpriteFrameByName("strip"), nullptr);
    EXPECT_FALSE(cache_->isSpriteFramesWithFileLoaded(f2));

    // Frames held elsewhere survive the unused sweep.
    cache_->addSpriteFramesWithFile(f2);
    drawFrames(1);  // the pool lets go of the new frames
    SpriteFrame* held = cache_->getSpriteFrameByName("green");
    held->retain();
    cache_->removeUnusedSpriteFrames();
    EXPECT_EQ(cache_->getSpriteFrameByName("green"), held);
    EXPECT_EQ(cache_->getSpriteFrameByName("strip"), nullptr);
    EXPECT_FALSE(cache_->isSpriteFramesWithFileLoaded(f2));
    held->release();

    cache_->addEmptyFrameIfNotExist("green", Size(3, 3));
    EXPECT_EQ(cache_->getSpriteFrameByName("green"), held);
    cache_->addEmptyFrameIfNotExist("empty", Size(3, 4));
    ASSERT_NE(cache_->getSpriteFrameByName("empty"), nullptr);
    EXPECT_EQ(cache_->getSpriteFrameByName("empty")->getOriginalSize().height, 4);

    cache_->addResMap("hero", "green");
    cache_->addResMap("hero", "hero.png", false);
    ASSERT_NE(cache_->getResMap("hero"), nullptr);
    EXPECT_FALSE(cache_->getResMap("hero")->useSpriteFrame);
    EXPECT_EQ(cache_->getResMap("hero")->target, "hero.png");
    cache_->removeResMap("hero");
    EXPECT_EQ(cache_->getResMap("hero"), nullptr);
}

// Eviction stays on for the rest of the process once started.
TEST_F(SheetTest, TheFrameLruGivesBackTexturesOnlyTheCacheHolds) {
    inFreshProcess([&] {
        TextureCache* textures = TextureCache::getInstance();
        textures->removeAllTextures();
        ASSERT_EQ(TextureCacheLru::enableTextureLru(*textures), 1);  // switches the frame LRU on with it
        ASSERT_TRUE(cache_->hasFrameLru());
        EXPECT_EQ(cache_->enableFrameLru(), 0);
        FrameLru& lru = *cache_->getFrameLru();

        cache_->addSpriteFramesWithFile(sheet("f2.plist", format2Sheet("sheet.png")));
        cache_->addEmptyFrameIfNotExist("empty", Size(2, 2));
        drawFrames(1);  // the pool lets go: only the cache holds the frames
        EXPECT_EQ(lru.unusedList().count(), 3);
        EXPECT_EQ(lru.totalWeight(), 3);
        SpriteFrame* green = cache_->getSpriteFrameByName("green");
        SpriteFrame* strip = cache_->getSpriteFrameByName("strip");
        SpriteFrame* empty = cache_->getSpriteFrameByName("empty");
        EXPECT_NE(strip->getTextureFilename().find("sheet.png"), std::string::npos);
        green->lruRetain();  // held elsewhere: the used list
        EXPECT_EQ(lru.usedList().front()->item, green);

        // Texture pressure: the texture stays in use, so the frame cache gives back what it alone holds.
        TextureCacheLru::setTextureLruMaxSize(1);
        TextureCacheLru::get()->update(0);
        EXPECT_EQ(strip->peekTexture(), nullptr);
        EXPECT_NE(green->peekTexture(), nullptr);
        EXPECT_EQ(lru.unusedList().count(), 0);  // the empty frame was passed over but left the list
        EXPECT_EQ(empty->peekTexture(), nullptr);
        // Asked again, the frame fetches its texture by file name.
        Texture2D* again = strip->getTexture();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again, green->peekTexture());

        // Releases file the frame: 3 -> 2 to the used head, 2 -> 1 to the unused head, the last
        // one frees its node and its weight.
        green->retain();
        green->release();
        EXPECT_EQ(lru.usedList().front()->item, green);
        green->release();
        EXPECT_EQ(lru.unusedList().front()->item, green);
        cache_->removeSpriteFrameByName("green");
        EXPECT_EQ(lru.totalWeight(), 2);
    });
}

// Eviction stays on for the rest of the process once started.
TEST_F(SheetTest, TheFrameLruStartsOnlyOnAnEmptyCache) {
    inFreshProcess([&] {
        cache_->addSpriteFramesWithFile(sheet("f2.plist", format2Sheet("sheet.png")));
        EXPECT_EQ(cache_->enableFrameLru(), -1);
        EXPECT_FALSE(cache_->hasFrameLru());
        // Without the LRU a dropped texture is not fetched again.
        SpriteFrame* frame = SpriteFrame::create(nullptr, Rect(0, 0, 1, 1));
        EXPECT_EQ(frame->getTexture(), nullptr);
    });
}

TEST_F(SheetTest, LowResolutionFramesAndPresetPendingTextures) {
    cache_->setUsingLowRes(true);
    const std::string path = sheet("f3.plist", format3Sheet("sheet.png"));
    // An asynchronous texture: the frames are made at once on it, preset at half the sheet's size.
    cache_->addSpriteFramesWithFileFast(path, true);
    SpriteFrame* blue = cache_->getSpriteFrameByName("blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_TRUE(blue->isLowRes());
    Texture2D* texture = blue->peekTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->getResState(), Texture2D::kResLoaded);  // it completes on a later game-thread step
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getPixelsHigh(), 8);
    // Removing a format-3 sheet goes the dictionary way; its frames leave, the sheet can load again.
    cache_->removeSpriteFramesFromFile(path);
    EXPECT_EQ(cache_->getSpriteFrameByName("blue"), nullptr);
    EXPECT_FALSE(cache_->isSpriteFramesWithFileLoaded(path));
}

TEST_F(SheetTest, MissingSheetsAndTexturesReport) {
    cache_->addSpriteFramesWithFile("");
    EXPECT_TRUE(errors_.contains("plist filename should not be empty!!"));
    cache_->addSpriteFramesWithFile(folder_.path() + "/absent.plist");
    EXPECT_TRUE(errors_.contains("plist load error!"));
    cache_->removeSpriteFramesFromFile("absent.plist");
    EXPECT_TRUE(errors_.contains("removeSpriteFramesFromFile, file not found!"));
    EXPECT_EQ(cache_->getFrameCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
