// Texture loads with the default extension: the candidate names, the synchronous load with its
// cache hit, the asynchronous load that settles on the game thread, and the failures.
#include <gtest/gtest.h>

#include "engine/2d/DefaultExtTexture.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/TextureExtension.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

using GlobalFunc::LoadTextureWithDefaultExt;
using GlobalFunc::LoadTextureWithDefaultExtAsync;
using testing::CapturedErrors;
using testing::writeSolidPng;

// The asynchronous loads upload on the render thread, so every test runs with one.
class DefaultExtTextureTest : public testing::GLTestFixture {
protected:
    // The default extension and the texture cache are process-wide, so both are reset here: a
    // leftover "webp" would change the candidate names of the next test. The cache is emptied
    // before the base TearDown, while the fixture is still up.
    void TearDown() override {
        GlobalFunc::SetDefaultTxtExt("");
        cache().removeAllTextures();
        GLTestFixture::TearDown();
    }
    // True means the load has ended, not that it succeeded: kResFailed passes the >= test as well,
    // so callers check the state afterwards.
    bool settles(Texture2D* texture) {
        // The fixture's loop does not run the file utilities' queue, which the application does.
        return testing::stepUntil(
            [&] {
                testing::pumpGameThreadOnce();
                runFrame();
            },
                                  [&] { return texture->getResState() >= Texture2D::kResLoaded; });
    }
    // A PNG of a size that tells the candidates apart (the decoder goes by content, not name).
    std::string image(const std::string& name, int width) { return writeSolidPng(folder, name, width, 2, 0xFF0000FF); }
    // The path has no extension, so the loader has to choose between icon.webp and icon.png by
    // itself.
    std::string base() const { return folder.file("icon"); }

    TextureCache& cache() { return *TextureCache::getInstance(); }
    testing::TempFolder folder;
};

TEST_F(DefaultExtTextureTest, CandidateNamesFollowTheDefaultExtension) {
    struct Case {
        const char* defaultExt;
        const char* path;
        const char* withDefault;
        const char* main;
    };
    // With no default there is a single candidate, and .png is added only where the file name
    // itself has no dot: "maps.old/name" has one in its folder and still gets .png. When the path
    // already ends in the default extension, main falls back to .png so that the two candidates
    // differ. In "a.b.c" the default replaces everything after the first dot, giving "a.webp",
    // while main keeps the path as given.
    for (const Case& c : std::initializer_list<Case>{
             {"", "ui/icon", "", "ui/icon.png"},
             {"", "ui/icon.jpg", "", "ui/icon.jpg"},
             {"", "maps.old/name", "", "maps.old/name.png"},
             {"webp", "ui/icon.jpg", "ui/icon.webp", "ui/icon.jpg"},
             {"webp", "ui/icon", "ui/icon.webp", "ui/icon.png"},
             {".webp", "ui/icon.webp", "ui/icon.webp", "ui/icon.png"},
             {".webp", "ui/icon.WEBP", "ui/icon.webp", "ui/icon.png"},  // the extension is compared lower-cased
             {".WEBP", "ui/icon.webp", "ui/icon.WEBP", "ui/icon.webp"},  // a stored capital never matches
             {".webp", "maps.old/a.b.c", "maps.old/a.webp", "maps.old/a.b.c"},
         }) {
        GlobalFunc::SetDefaultTxtExt(c.defaultExt);
        const GlobalFunc::TextureCandidates names = GlobalFunc::textureCandidates(c.path);
        EXPECT_EQ(names.withDefaultExt, c.withDefault) << c.defaultExt << " " << c.path;
        EXPECT_EQ(names.main, c.main) << c.defaultExt << " " << c.path;
    }
    // The setter accepts the extension without its dot and stores it with one. An empty default
    // reads back as ".png", although textureCandidates then leaves withDefaultExt empty.
    GlobalFunc::SetDefaultTxtExt("webp");
    EXPECT_EQ(GlobalFunc::GetDefaultTxtExt(), ".webp");
    GlobalFunc::SetDefaultTxtExt("");
    EXPECT_EQ(GlobalFunc::GetDefaultTxtExt(), ".png");
}

TEST_F(DefaultExtTextureTest, ChangeFileExtCutsAtTheFirstDotOfTheFileName) {
    EXPECT_EQ(GlobalFunc::ChangeFileExt("a/b.c.d", "png"), "a/b.png");
    EXPECT_EQ(GlobalFunc::ChangeFileExt("a.dir/b", ".dds"), "a.dir/b.dds");
    // A trailing dot counts as the start of an extension, so the result has one dot and not two.
    EXPECT_EQ(GlobalFunc::ChangeFileExt("b.", "jpg"), "b.jpg");
    std::string path = "fx/glow";
    GlobalFunc::AddDefaultTxtExt(path);
    EXPECT_EQ(path, "fx/glow.png");
    // Repeating the call must not give "fx/glow.png.png".
    GlobalFunc::AddDefaultTxtExt(path);
    EXPECT_EQ(path, "fx/glow.png");
}

TEST_F(DefaultExtTextureTest, SyncLoadPrefersTheDefaultExtensionAndASecondLoadIsACacheHit) {
    // Both files exist, so preference alone decides which one is loaded, and the widths 8 and 4
    // show which one was decoded.
    const std::string webp = image("icon.webp", 8);
    const std::string png = image("icon.png", 4);
    GlobalFunc::SetDefaultTxtExt("webp");
    Texture2D* texture = LoadTextureWithDefaultExt(base());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getPath(), webp);
    EXPECT_EQ(cache().getTextureForKey(webp), texture);
    // The candidate that was not used gets no cache entry.
    EXPECT_EQ(cache().getTextureForKey(png), nullptr);
    // Spoil the file: a second load must not decode it again.
    folder.write("icon.webp", "no longer an image");
    EXPECT_EQ(LoadTextureWithDefaultExt(base() + ".jpg"), texture);  // .jpg tries icon.webp first
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);

    // Without a default the webp is no longer a candidate, so its cached texture is not returned
    // and the 4 pixel wide png is loaded.
    GlobalFunc::SetDefaultTxtExt("");
    Texture2D* plain = LoadTextureWithDefaultExt(base());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPixelsWide(), 4);
    EXPECT_EQ(cache().getTextureForKey(png), plain);
}

TEST_F(DefaultExtTextureTest, SyncFailuresReportMissingFilesAndLeaveCorruptOnesUncached) {
    CapturedErrors errors;
    // When no candidate exists the result is null, with one error that names the requested path.
    EXPECT_EQ(LoadTextureWithDefaultExt(folder.file("nothing")), nullptr);
    EXPECT_EQ(errors.count("LoadTextureWithDefaultExt: file not found!"), 1);
    EXPECT_TRUE(errors.contains("ERROR_RES"));
    EXPECT_TRUE(errors.contains(folder.file("nothing")));

    const std::string bad = folder.write("bad.png", "not an image");
    Texture2D* texture = LoadTextureWithDefaultExt(folder.file("bad"));
    // A file that exists but does not decode gives a texture in the failed state, not null, so a
    // caller has to look at both.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getResState(), Texture2D::kResFailed);
    EXPECT_EQ(cache().getTextureForKey(bad), nullptr);
}

TEST_F(DefaultExtTextureTest, AsyncLoadIsCachedAtOnceAndEndsUnderTheDecodedKeyOnly) {
    const std::string png = image("icon.png", 4);
    GlobalFunc::SetDefaultTxtExt("webp");
    const std::string webp = image("icon.webp", 8);
    Texture2D* texture = LoadTextureWithDefaultExtAsync(base(), static_cast<int>(PixelFormat::RGBA8888));
    ASSERT_NE(texture, nullptr);
    // The test reads the texture after frames have run, when the cache may have dropped it, so it
    // holds its own reference until the release at the end.
    texture->retain();
    EXPECT_NE(texture->getResState(), Texture2D::kResLoaded);
    // Until the decode ends, both candidate names lead to the one pending texture.
    EXPECT_EQ(cache().getTextureForKey(webp), texture);
    EXPECT_EQ(cache().getTextureForKey(png), texture);
    // The request is matched by its name: format 0 instead of RGBA8888 still returns the pending
    // texture.
    EXPECT_EQ(LoadTextureWithDefaultExtAsync(base(), 0), texture);  // a second request while it loads
    ASSERT_TRUE(settles(texture));
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getPath(), webp);
    EXPECT_EQ(cache().getTextureForKey(webp), texture);
    EXPECT_EQ(cache().getTextureForKey(png), nullptr);  // one key per texture
    texture->release();
}

TEST_F(DefaultExtTextureTest, AsyncLoadOfACorruptFileEndsFailedAndLeavesTheCache) {
    GlobalFunc::SetDefaultTxtExt("webp");
    // Both candidates are corrupt, so falling back from the webp to the png cannot rescue the
    // load.
    const std::string bad = folder.write("icon.webp", "not an image");
    const std::string alsoBad = folder.write("icon.png", "nor this");
    CapturedErrors errors;
    Texture2D* texture = LoadTextureWithDefaultExtAsync(base(), 0);
    ASSERT_NE(texture, nullptr);
    texture->retain();
    ASSERT_TRUE(settles(texture));
    EXPECT_EQ(texture->getResState(), Texture2D::kResFailed);
    EXPECT_EQ(cache().getTextureForKey(bad), nullptr);
    EXPECT_EQ(cache().getTextureForKey(alsoBad), nullptr);
    // A path with no file is refused in the call itself with null, whereas corrupt content shows
    // only once the load has settled.
    EXPECT_EQ(LoadTextureWithDefaultExtAsync(folder.file("gone"), 0), nullptr);
    EXPECT_TRUE(errors.contains("LoadTextureWithDefaultExtAsync: file not found!"));
    texture->release();
}

}  // namespace
}  // namespace engine
