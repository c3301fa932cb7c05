// Material scripts into the material cache: the pass settings, the first texture, the blend
// words and factor pairs, the "blend not set yet" line, loading once and purging.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Director.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PUScriptCompiler.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

// The script compiler and the material cache are shared by the whole process, so both are emptied
// before and after each test. Materials left behind would upset the counts, and a file remembered
// as loaded would not be read again.
class PUMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { purge(); }
    void TearDown() override { purge(); }

    static void purge() {
        PUScriptCompiler::getInstance()->purge();
        PUMaterialCache::getInstance()->purge();
    }

    // Replaces a file of the same name, which the reload tests rely on to change a script under an
    // unchanged path. The stream is a temporary that closes at the end of its statement, so the
    // text is complete on disk before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    platform::test::TempFolder folder;
    PUMaterialCache* cache = PUMaterialCache::getInstance();
};

TEST_F(PUMaterialTest, PassSettingsAndTheFirstTextureFillTheMaterial) {
    // Flare has two texture units to show that the first one's texture is kept. Plain gives
    // depth_write a word that is no switch and names no blend, so its defaults have to survive.
    const std::string path = write("fx.material",
                                   "material Flare\n{\n  technique\n  {\n    pass\n    {\n"
                                   "      lighting off\n      depth_check off\n      depth_write off\n"
                                   "      scene_blend add\n"
                                   "      texture_unit { texture flare.png }\n"
                                   "      texture_unit { texture second.png }\n    }\n  }\n}\n"
                                   "material Plain { technique { pass { depth_write maybe } } }\n");
    // The capture has to exist before the load, or the report about Plain's blend could be missed.
    testing::CapturedErrors errors;
    ASSERT_TRUE(cache->loadMaterials(path));
    ASSERT_EQ(cache->materialCount(), 2u);

    const PUMaterial* flare = cache->getMaterial("Flare");
    ASSERT_TRUE(flare);
    EXPECT_EQ(flare->fileName, path);
    EXPECT_EQ(flare->textureFile, "flare.png");
    EXPECT_FALSE(flare->depthTest);
    EXPECT_FALSE(flare->depthWrite);
    EXPECT_EQ(flare->blendSrc, 1u);
    EXPECT_EQ(flare->blendDst, 1u);

    // Defaults stay where a pass sets nothing usable; the unset blend is reported and kept.
    const PUMaterial* plain = cache->getMaterial("Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->textureFile, "");
    EXPECT_TRUE(plain->depthTest);
    EXPECT_TRUE(plain->depthWrite);
    EXPECT_EQ(errors.count("Material:\"Plain\" blend not set yet! in file:\"" + path + "\""), 1) << errors.joined();
    // The shorter text is counted as well: one match in all means that Flare, whose blend is set,
    // caused no report of its own.
    EXPECT_EQ(errors.count("blend not set yet"), 1) << errors.joined();
}

// One word must name a whole blend and two words are a source and a destination factor. That is
// why "one" alone is refused although it is a good factor within a pair. A refused value leaves 1
// and 0, the pair of a material whose blend was never set.
TEST_F(PUMaterialTest, SceneBlendWordsAndFactorPairs) {
    struct Case {
        const char* blend;
        std::uint32_t src, dst;
    } cases[] = {
        {"add", 1, 1},
        {"alpha_blend", 0x0302, 0x0303},
        {"modulate", 0x0306, 0},
        {"colour_blend", 0x0300, 0x0301},
        {"src_alpha one", 0x0302, 1},
        {"dest_colour one_minus_dest_colour", 0x0306, 0x0307},
        {"zero one_minus_dest_alpha", 0, 0x0305},
        {"dest_alpha one_minus_src_colour", 0x0304, 0x0301},
        // Refused values leave the blend unset.
        {"glow", 1, 0},
        {"one", 1, 0},
        {"one two", 1, 0},
        {"add add add", 1, 0},
    };
    std::string text;
    // The cases share one file, and the index in the material's name leads back to its case. A
    // refused blend in one material must therefore not stop the others from loading.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        text += "material M" + std::to_string(i) + " { technique { pass { scene_blend " + cases[i].blend + " } } }\n";
    }
    ASSERT_TRUE(cache->loadMaterials(write("blends.material", text)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PUMaterial* material = cache->getMaterial("M" + std::to_string(i));
        ASSERT_TRUE(material) << cases[i].blend;
        EXPECT_EQ(material->blendSrc, cases[i].src) << cases[i].blend;
        EXPECT_EQ(material->blendDst, cases[i].dst) << cases[i].blend;
    }
}

TEST_F(PUMaterialTest, FilesLoadOnceUntilPurgedAndMissingOnesFail) {
    const std::string path = write("once.material", "material A { technique { pass { scene_blend add } } }\n");
    // This first load makes the path known. The file is then rewritten, so the materials found
    // afterwards tell whether it was read a second time.
    ASSERT_TRUE(cache->loadMaterials(path));
    // A nameless material and one with two names make nothing.
    write("once.material", "material B { technique { pass { scene_blend add } } }\nmaterial {}\nmaterial x y {}\n");
    // Loading a known path again succeeds without reading it: A is still there and B, which is now
    // in the file, is not.
    ASSERT_TRUE(cache->loadMaterials(path));
    EXPECT_TRUE(cache->getMaterial("A"));
    EXPECT_FALSE(cache->getMaterial("B"));

    // Both caches are emptied, since the compiler keeps files of its own beside the finished
    // materials.
    PUScriptCompiler::getInstance()->purge();
    cache->purge();
    EXPECT_EQ(cache->materialCount(), 0u);
    ASSERT_TRUE(cache->loadMaterials(path));
    EXPECT_FALSE(cache->getMaterial("A"));
    EXPECT_TRUE(cache->getMaterial("B"));
    // The file now has three material blocks, but the nameless one and the one with two names add
    // nothing, which leaves B.
    EXPECT_EQ(cache->materialCount(), 1u);

    testing::CapturedErrors errors;
    EXPECT_FALSE(cache->loadMaterials(folder.path() + "/absent.material"));
}

// The restart road: the next run translates the files as they are then, not as the ended run
// read them.
TEST_F(PUMaterialTest, TheDirectorsEndLetsGoOfTheScriptsAndMaterials) {
    const std::string path = write("run.material", "material A { technique { pass { scene_blend add } } }\n");
    ASSERT_TRUE(cache->loadMaterials(path));
    // The file changes while A is still cached, so what is found after the Director's end shows
    // which text was translated.
    write("run.material", "material B { technique { pass { scene_blend alpha_blend } } }\n");
    Director::getInstance()->purgeDirector(true);
    Director::destroyInstance();
    // The pointer was taken before the Director went away and is used again here, so the end of a
    // run must empty the cache object and not destroy it.
    EXPECT_EQ(cache->materialCount(), 0u);
    ASSERT_TRUE(cache->loadMaterials(path));
    EXPECT_EQ(cache->getMaterial("A"), nullptr);
    const PUMaterial* b = cache->getMaterial("B");
    ASSERT_NE(b, nullptr) << "the file is read again";
    EXPECT_EQ(b->blendSrc, 0x0302u);  // GL_SRC_ALPHA
    EXPECT_EQ(b->blendDst, 0x0303u);  // GL_ONE_MINUS_SRC_ALPHA
    EXPECT_EQ(cache->materialCount(), 1u);
}

}  // namespace
}  // namespace engine
