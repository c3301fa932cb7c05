// Models loaded on worker 0 into 3D sprites: a reload re-initialises the textures it finds in
// place, images that do not decode get one ".png" second try, and requests the stopping
// worker refuses are reported, called back false once and let go of the sprite.
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Collects the results of load callbacks in call order, so a test can compare the whole list and
// catch a missing, wrong or surplus call. The callbacks hold a pointer to the fixture and must
// therefore arrive before the test ends.
class Sprite3DAsyncLoadTest : public Sprite3DTest {
protected:
    Sprite3D::AsyncLoadCallback heard() {
        return [this](bool loaded) { calls_.push_back(loaded); };
    }
    void waitForCalls(std::size_t count) {
        // The load finishes on another thread, so frames are stepped until enough results have
        // arrived instead of a fixed number of times.
        EXPECT_TRUE(stepUntil([&] { runFrame(); }, [&] { return calls_.size() >= count; }));
        // Two frames beyond the awaited result give a surplus callback time to arrive and spoil
        // the comparison of the list.
        runFrame();
        runFrame();
    }
    // Models name their textures, and the tests their images, by the file's place in the run's folder.
    static std::string fullPath(const std::string& name) { return test3d::tempFolder() + name; }
    // Returns void because ASSERT_NE leaves the function with a plain return. If the file cannot
    // be opened, this helper ends early and the test itself goes on.
    static void writeBytes(const std::string& name, const std::string& bytes) {
        std::FILE* file = std::fopen(fullPath(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string plainModel(const std::string& name) {
        return writeModel(name, {nodeJsonList({nodeJson("body", {"a"})}), materialJson(""), {"a"}, false, ""});
    }

    std::vector<bool> calls_;
};

TEST_F(Sprite3DAsyncLoadTest, AReloadReinitialisesTheTexturesItFindsInPlaceAndStoresAFreshEntry) {
    // The first image is 4 x 4 and red, its replacement 8 x 8 and blue, so both the size and the
    // drawn colour tell which one the texture holds.
    const std::string png = writeSolidPng("reloaded.png", 4, 4, 200, 0, 0);
    const std::string path =
        writeModel("reloaded.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson(textureJson(png, "DIFFUSE")),
                                    {"a"}, false, ""});
    Sprite3D* cube = show(load(path));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 0, 0));
    // The pointer is kept to check later that the reload filled this object instead of creating
    // another one.
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey(fullPath(png));
    ASSERT_NE(texture, nullptr);

    // New pixels and a renamed node on disk: only a reload reads them.
    writeSolidPng(png, 8, 8, 0, 0, 200);
    writeModel("reloaded.c3t", {nodeJsonList({nodeJson("renamed", {"a"})}), materialJson(textureJson(png, "DIFFUSE")),
                                {"a"}, false, ""});
    // Runs on the sprite that is already on screen; the final true asks for the reload, without
    // which the cached model would serve.
    cube->initWithFileAsync(path, {}, {}, heard(), true);
    // No frame has run since the request, so the entry must have been dropped within the call
    // itself.
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(path), nullptr) << "the reload drops the entry at request";
    waitForCalls(1);
    EXPECT_EQ(calls_, std::vector<bool>{true});
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(fullPath(png)), texture) << "the same texture object";
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_TRUE(near(frameAt(), 0, 0, 200 / 255.0f)) << "drawn with the new pixels";
    EXPECT_EQ(cube->getName(), "renamed");
    const Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
    ASSERT_NE(entry, nullptr);
    // The new name shows that the stored entry was read from the rewritten file, and the check
    // below that the sprite and the cache share its mesh data.
    EXPECT_EQ(entry->nodeDatas->nodes[0]->id, "renamed");
    EXPECT_EQ(entry->meshVertexDatas, cube->getMeshVertexDatas());
}

// The second name is cut at the first dot, not the last: b.tex.dds leads to b.png and c.b.png to
// c.png. The good images are 3, 5 and 7 pixels wide, so the width of a texture tells which file
// was decoded.
TEST_F(Sprite3DAsyncLoadTest, AnImageThatDoesNotDecodeIsTriedOnceAsPngFromTheFirstDotOfItsName) {
    const std::string model = plainModel("images.c3t");
    writeBytes("b.tex.dds", "not an image");
    writeSolidPng("b.png", 3, 1, 0, 255, 0);
    writeBytes("c.b.png", "not an image");
    writeSolidPng("c.png", 5, 1, 0, 255, 0);
    writeBytes("a.PNG", "not an image");
    writeSolidPng("a.png", 7, 1, 0, 255, 0);  // there, yet never tried for a.PNG
    // No d.png is written, so here the second try fails as well.
    writeBytes("d.dds", "not an image");
    // Captures from before the request, so that lines logged early in the load are counted too.
    CapturedErrors errors;
    Sprite3D* sprite = keep(Sprite3D::create());
    sprite->initWithFileAsync(model, {}, {fullPath("b.tex.dds"), fullPath("c.b.png"), fullPath("a.PNG"), fullPath("d.dds")},
                              heard(), false);
    waitForCalls(1);
    EXPECT_EQ(calls_, std::vector<bool>{true}) << "failed images leave the model loaded";
    struct Case {
        const char* name;
        int width;  // 0: no texture
    };
    for (const Case& c : {Case{"b.tex.dds", 3}, Case{"c.b.png", 5}, Case{"a.PNG", 0}, Case{"d.dds", 0}}) {
        Texture2D* texture = TextureCache::getInstance()->getTextureForKey(fullPath(c.name));
        // A retried image is stored under the name that was asked for: the texture found for
        // b.tex.dds has the width 3 of b.png.
        EXPECT_EQ(texture ? texture->getPixelsWide() : 0, c.width) << c.name;
    }
    EXPECT_EQ(errors.count("WARNING--->can not load png: " + fullPath("a.PNG")), 1) << errors.joined();
    // After a failed second try the report names both files, while the one for a.PNG names a
    // single file because no second try was made.
    EXPECT_EQ(errors.count("WARNING--->can not load .dds: " + fullPath("d.dds") + ", \nor png: " +
                           fullPath("d.png")),
              1)
        << errors.joined();
    // Counts by the common beginning of both messages: of four bad images, a.PNG and d.dds are
    // reported.
    EXPECT_EQ(errors.count("WARNING--->can not load"), 2) << "a retried image that decodes says nothing";
}

TEST_F(Sprite3DAsyncLoadTest, RequestsTheStoppingWorkerRefusesAreReportedAndCalledBackFalseOnce) {
    // Both models exist and are valid, so the refusal is what makes the requests fail, not a
    // missing file.
    const std::string model = plainModel("refused.c3t");
    const std::string skin = plainModel("refused_skin.c3t");
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->stop();
    // One row for each kind of request. A combined load is reported under the name given to the
    // result, "merged", and not under its source files.
    struct Case {
        const char* name;
        std::function<void(Sprite3D*, Sprite3D::AsyncLoadCallback)> request;
        std::string path;  // as the report names it
    };
    const Case cases[] = {
        {"model", [&](Sprite3D* s, auto cb) { s->initWithFileAsync(model, {}, {}, std::move(cb), false); }, model},
        {"skin", [&](Sprite3D* s, auto cb) { s->addSkinAsync(skin, 1, std::move(cb)); }, skin},
        {"combine", [&](Sprite3D* s, auto cb) { s->initWithCombineFilesAsync({model}, {Mat4()}, "merged", std::move(cb)); },
         "merged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the cases, so results of the previous one have to go first.
        calls_.clear();
        Sprite3D* sprite = keep(Sprite3D::create());
        // Taken after keep, so that the test's own hold on the sprite is part of the number
        // compared below.
        const int held = sprite->getReferenceCount();
        CapturedErrors errors;
        c.request(sprite, heard());
        EXPECT_EQ(errors.count("worker 0 is stopping, " + c.path + " is not loaded"), 1) << errors.joined();
        // Checked before a frame runs: a refused request calls back within the call that made it.
        EXPECT_EQ(calls_, std::vector<bool>{false});
        EXPECT_EQ(sprite->getReferenceCount(), held) << "the request's reference is let go";
        // A second callback left in a queue would arrive during these frames and raise the count
        // above 1.
        runFrame();
        runFrame();
        EXPECT_EQ(calls_.size(), 1u);
    }
}

}  // namespace
}  // namespace engine::testing
