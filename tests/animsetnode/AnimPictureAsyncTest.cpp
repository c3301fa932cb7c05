// Pictures of animation sets in the background, on the real render thread and load worker: one
// sheet load for all its sprites, later requests updating their entry, one loader per image
// file, requests moving to another file, a failed file keeping the placeholder, files already
// cached applied at once, and loaders torn down with their scene letting their sprites go, the
// director's end letting every waiting sprite go; particle files whose texture is a sheet's frame.
#include <fstream>

#include "animsetnode/AnimPicture.h"
#include "engine/2d/SpriteFrameCache.h"
#include "files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

using extension::asyncPictureMaps;
using extension::BlendData;
using extension::loadSpriteTextureAsync;
using extension::setSpritePicture;

// Two 4 x 4 frames f0 and f1 side by side.
std::string sheetPlist(const std::string& texture) {
    std::string frames;
    for (int i = 0; i < 2; ++i)
        frames += "<key>f" + std::to_string(i) + "</key><dict><key>frame</key><string>{{" + std::to_string(4 * i) +
                  ",0},{4,4}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{4,4}</string></dict>";
    return "<plist><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           texture + "</string></dict></dict></plist>";
}

class AsyncPictures : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        drawFrames(1);
        for (const char* name : {"x.png", "y.png", "sheet.png"}) {
            std::vector<std::uint8_t> pixels(8 * 4 * 4, 255);
            savePng(path(name), pixels, 8, 4);
        }
        std::ofstream(path("sheet.plist")) << sheetPlist("sheet.png");
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    std::string path(const std::string& name) const { return folder_.path() + "/" + name; }
    // A sprite held by the test alone (the pool let go of it).
    static Sprite* sprite() {
        auto* s = new Sprite();
        s->init();
        return s;
    }
    // One frame, with the file utilities' queue of game-thread work that the program's loop runs.
    void frame() {
        runFrameAndWait();
        FileUtils::getInstance()->runAllMainThreadFunctions();
    }
    // Frames until the maps are empty again.
    void settle() {
        ASSERT_TRUE(stepUntil([&] { frame(); },
                              [] {
                                  const auto& maps = asyncPictureMaps();
                                  return maps.plistCache.empty() && maps.spr2Plist.empty() && maps.spriteTry.empty() &&
                                         maps.spr2Path.empty();
                              }));
        for (int i = 0; i < 2; ++i) frame();
    }
    Texture2D* placeholder() { return TextureCache::getInstance()->getWhite2x2Texture(); }
    platform::test::TempFolder folder_;
};

TEST_F(AsyncPictures, OneSheetLoadServesEverySpriteAndTheLatestRequest) {
    Sprite* a = sprite();
    Sprite* b = sprite();
    const std::vector<std::string> sheets{path("sheet.plist"), "not-a-sheet.png"};
    EXPECT_FALSE(setSpritePicture(a, "f0", "", sheets, true, {}));
    EXPECT_FALSE(setSpritePicture(b, "f0", "", sheets, true, {}));
    EXPECT_FALSE(setSpritePicture(b, "f1", "", sheets, true, {}));  // updates b's entry
    const auto& waiting = asyncPictureMaps().plistCache.at(path("sheet.plist"));
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(asyncPictureMaps().plistCache.size(), 1u);  // only names with ".plist"
    EXPECT_EQ(a->getTexture(), placeholder());
    EXPECT_EQ(a->getReferenceCount(), b->getReferenceCount());  // one entry each
    settle();
    EXPECT_EQ(a->getTextureRect().origin.x, 0);
    EXPECT_EQ(b->getTextureRect().origin.x, 4);  // the later frame name
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_TRUE(setSpritePicture(a, "f1", "", sheets, true, {}));  // the frame exists now: at once
    a->release();
    b->release();
}

TEST_F(AsyncPictures, AFailedSheetFallsBackToTheImageFile) {
    Sprite* a = sprite();
    setSpritePicture(a, "nothing", path("x.png"), {path("missing.plist")}, true, {});
    settle();
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_NE(a->getTexture(), placeholder());
    EXPECT_EQ(a->getTexture(), TextureCache::getInstance()->getTextureForKey(path("x.png")));
    EXPECT_EQ(a->getTextureRect().size.width, 8);
    a->release();
}

TEST_F(AsyncPictures, OneLoaderPerFileAndRequestsMoveBetweenFiles) {
    Sprite* a = sprite();
    Sprite* b = sprite();
    BlendData additive;
    additive.setMode(1);
    loadSpriteTextureAsync(a, path("x.png"), {});
    loadSpriteTextureAsync(b, path("x.png"), {});
    loadSpriteTextureAsync(b, path("x.png"), additive);  // stays once, with the later blend
    auto& maps = asyncPictureMaps();
    ASSERT_EQ(maps.spriteTry.size(), 1u);
    EXPECT_EQ(maps.spriteTry.at(path("x.png")).entries.size(), 2u);
    EXPECT_EQ(maps.spriteTry.at(path("x.png")).loader->getParent(), scene_);
    loadSpriteTextureAsync(a, path("y.png"), {});  // a leaves x's list for y's
    EXPECT_EQ(maps.spriteTry.at(path("x.png")).entries.size(), 1u);
    EXPECT_EQ(maps.spr2Path.at(a), path("y.png"));
    EXPECT_EQ(a->getReferenceCount(), b->getReferenceCount());  // one entry each
    settle();
    TextureCache* cache = TextureCache::getInstance();
    EXPECT_EQ(a->getTexture(), cache->getTextureForKey(path("y.png")));
    EXPECT_EQ(b->getTexture(), cache->getTextureForKey(path("x.png")));
    EXPECT_EQ(b->getBlendFunc().src, 770u);
    EXPECT_EQ(b->getBlendFunc().dst, 1u);
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 1);

    // Cached now: at once; over another real texture only the texture changes.
    a->setTextureRect(Rect(1, 1, 2, 2));
    loadSpriteTextureAsync(a, path("x.png"), additive);
    EXPECT_TRUE(maps.spriteTry.empty());
    EXPECT_EQ(a->getTexture(), cache->getTextureForKey(path("x.png")));
    EXPECT_EQ(a->getTextureRect(), Rect(1, 1, 2, 2));
    EXPECT_NE(a->getBlendFunc().dst, 1u);
    a->release();
    b->release();
}

TEST_F(AsyncPictures, AFailedFileKeepsThePlaceholder) {
    Sprite* a = sprite();
    loadSpriteTextureAsync(a, path("missing.png"), {});
    settle();
    EXPECT_EQ(a->getTexture(), placeholder());
    EXPECT_EQ(a->getReferenceCount(), 1);
    a->release();
}

TEST_F(AsyncPictures, ALoaderTornDownWithItsSceneLetsItsSpritesGo) {
    Sprite* a = sprite();
    loadSpriteTextureAsync(a, path("x.png"), {});
    ASSERT_EQ(asyncPictureMaps().spriteTry.size(), 1u);
    scene_->removeAllChildren();  // before the first poll
    settle();
    EXPECT_TRUE(asyncPictureMaps().spr2Path.empty());
    EXPECT_EQ(a->getReferenceCount(), 1);
    a->release();
}

// Sets its flag when destroyed.
class WatchedSprite : public Sprite {
public:
    explicit WatchedSprite(bool& gone) : gone_(gone) {}
    ~WatchedSprite() override { gone_ = true; }

private:
    bool& gone_;
};

// The end drops what the workers had not begun: a sheet left waiting at the end would wait for
// ever, and so would the next director's sprites asking for it.
TEST_F(AsyncPictures, TheDirectorsEndLetsTheWaitingSpritesGo) {
    bool sheetWaiterGone = false, fileWaiterGone = false;
    auto* sheetWaiter = new WatchedSprite(sheetWaiterGone);
    auto* fileWaiter = new WatchedSprite(fileWaiterGone);
    sheetWaiter->init();
    fileWaiter->init();
    setSpritePicture(sheetWaiter, "f0", "", {path("sheet.plist")}, true, {});
    loadSpriteTextureAsync(fileWaiter, path("x.png"), {});
    sheetWaiter->release();  // the maps alone hold them now
    fileWaiter->release();
    ASSERT_EQ(asyncPictureMaps().plistCache.size(), 1u);
    ASSERT_EQ(asyncPictureMaps().spriteTry.size(), 1u);
    TearDown();
    const auto& maps = asyncPictureMaps();
    EXPECT_TRUE(maps.plistCache.empty());
    EXPECT_TRUE(maps.spr2Plist.empty());
    EXPECT_TRUE(maps.spriteTry.empty());
    EXPECT_TRUE(maps.spr2Path.empty());
    EXPECT_TRUE(sheetWaiterGone);
    EXPECT_TRUE(fileWaiterGone);

    SetUp();
    Sprite* next = sprite();
    EXPECT_FALSE(setSpritePicture(next, "f1", "", {path("sheet.plist")}, true, {}));
    settle();
    EXPECT_EQ(next->getTextureRect(), Rect(4, 0, 4, 4));
    EXPECT_EQ(next->getReferenceCount(), 1);
    next->release();
}

TEST_F(AsyncPictures, ParticleFilesTellWhetherTheirTextureIsAFrame) {
    auto particle = [&](const std::string& name, const std::string& body) {
        std::ofstream(path(name)) << "<plist><dict><key>maxParticles</key><integer>5</integer>" + body + "</dict></plist>";
        return path(name);
    };
    const std::string framed = particle("framed.plist", "<key>textureFileName</key><string>f1</string>");
    const std::string plain = particle("plain.plist", "<key>textureFileNameX</key><string>other.png</string>");
    const std::string none = particle("none.plist", "");
    EXPECT_FALSE(extension::checkParticleTextureFrame(framed, {}));  // the sheet is not loaded yet
    EXPECT_TRUE(extension::checkParticleTextureFrame(framed, {path("sheet.plist")}));
    EXPECT_TRUE(extension::checkParticleTextureFrame(framed, {}));
    EXPECT_FALSE(extension::checkParticleTextureFrame(plain, {path("sheet.plist")}));  // other.png: no frame
    EXPECT_FALSE(extension::checkParticleTextureFrame(none, {path("sheet.plist")}));
    EXPECT_FALSE(extension::checkParticleTextureFrame(path("missing.plist"), {path("sheet.plist")}));
}

}  // namespace
}  // namespace engine::testing
