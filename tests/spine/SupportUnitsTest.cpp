// The JSON tree, the atlas and reading under a comma locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SkeletonDump.h"
#include "SpineTestSupport.h"
#include "spine/Atlas.h"

namespace spine::test {
namespace {

// "A" and "a" are both kept as children, so the tree does not merge keys that differ in case; only
// lookup ignores it.
TEST(SpineJsonTree, KeepsDocumentOrderAndLooksUpIgnoringCase) {
    const char* text = R"({"b": 1, "A": "x", "a": "y", "flag": true, "off": false, "n": null, "deep": [[[1]]]})";
    std::unique_ptr<Json, void (*)(Json*)> root(Json_create(text, std::strlen(text)), Json_dispose);
    ASSERT_TRUE(root);
    std::vector<std::string> keys;
    for (auto& c : root->children) keys.push_back(c.name);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "A", "a", "flag", "off", "n", "deep"}));
    EXPECT_STREQ(Json_getString(root.get(), "a", "none"), "x");  // the first match, any case
    // The default of 7 shows that true and false are really read as 1 and 0, and not treated as
    // missing.
    EXPECT_EQ(Json_getInt(root.get(), "flag", 7), 1);
    EXPECT_EQ(Json_getInt(root.get(), "off", 7), 0);
    EXPECT_FLOAT_EQ(Json_getFloat(root.get(), "B", 0), 1);
    EXPECT_EQ(Json_getInt(root.get(), "missing", 7), 7);
    // A null value counts as missing, so the default is returned.
    EXPECT_STREQ(Json_getString(root.get(), "n", "dflt"), "dflt");
    EXPECT_EQ(Json_getItem(root.get(), "deep")->children[0].children[0].children[0].asInt(), 1);

    // A hundred thousand open brackets must be refused by a depth limit, before parsing them can
    // use up the stack. The message check tells this apart from a plain complaint about unclosed
    // brackets.
    std::string deep(100000, '[');
    EXPECT_EQ(Json_create(deep.data(), deep.size()), nullptr);
    EXPECT_NE(std::string(Json_getError()).find("nesting too deep"), std::string::npos);
    EXPECT_EQ(Json_create("{\"a\": }", 7), nullptr);
    EXPECT_NE(std::string(Json_getError()), "");
}

TEST(SpineAtlas, ReadsPagesAndRegions) {
    // The regions after a page header belong to that page, and a blank line ends it, so "eye"
    // falls on the second page.
    const char* text =
        "\nhero.png\nsize: 256,128\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "arm\n  rotate: true\n  xy: 10, 20\n  size: 30, 40\n  orig: 32, 44\n  offset: 1, 2\n  index: -1\n"
        "leg\n  rotate: false\n  xy: 100, 0\n  size: 50, 60\n  orig: 50, 60\n  offset: 0, 0\n  index: 3\n"
        "\nsecond.png\nsize: 64,64\nformat: RGB888\nfilter: Nearest,Nearest\nrepeat: xy\n"
        "eye\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";
    struct Loaded {
        std::vector<std::string> paths;
    } loaded;
    spAtlasTextureLoader textures;
    textures.context = &loaded;
    textures.create = [](void* ctx, const spAtlasPage*, const std::string& path) -> void* {
        static_cast<Loaded*>(ctx)->paths.push_back(path);
        return ctx;
    };
    textures.dispose = [](void*, void*) {};
    std::string error;
    // Declared after the loader and its context, so it is destroyed before them.
    std::unique_ptr<spAtlas> atlas(spAtlas_create(text, std::strlen(text), "pack", &textures, true, &error));
    ASSERT_TRUE(atlas) << error;
    // The directory is joined to each page name with a slash, and textures are requested once per
    // page in file order.
    EXPECT_EQ(loaded.paths, (std::vector<std::string>{"pack/hero.png", "pack/second.png"}));
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(atlas->pages[1]->repeat, "xy");
    spAtlasRegion* arm = spAtlas_findRegion(atlas.get(), "arm");
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->rotate);
    // Coordinates are pixels over page size. The region is 30 by 40 and turned, so it covers x
    // from 10 to 50 and y from 20 to 50 on a page of 256 by 128.
    EXPECT_FLOAT_EQ(arm->u, 10 / 256.f);
    EXPECT_FLOAT_EQ(arm->u2, (10 + 40) / 256.f);  // turned: the page holds it 40 wide
    EXPECT_FLOAT_EQ(arm->v2, (20 + 30) / 128.f);
    // The original size and offsets are not swapped for a turned region.
    EXPECT_EQ(arm->originalHeight, 44);
    EXPECT_EQ(arm->offsetY, 2);
    EXPECT_EQ(spAtlas_findRegion(atlas.get(), "leg")->index, 3);
    EXPECT_EQ(spAtlas_findRegion(atlas.get(), "eye")->page, atlas->pages[1].get());

    // With the flag off, the loader is not called even though one is given, so the list of paths
    // stays at two.
    std::unique_ptr<spAtlas> noTextures(spAtlas_create(text, std::strlen(text), "pack", &textures, false, &error));
    ASSERT_TRUE(noTextures);
    EXPECT_EQ(noTextures->pages[0]->rendererObject, nullptr);
    EXPECT_EQ(loaded.paths.size(), 2u);

    // The three texts hold a size that is not a number, a rotate value that is neither true nor
    // false, and a split line straight after rotate. Each must give null and a message.
    for (const char* bad : {"p.png\nsize: 1,x\n", "p.png\nsize: 4,4\nformat: A\nfilter: L,L\nrepeat: none\nr\n  rotate: maybe\n",
                            "p.png\nsize: 4,4\nformat: A\nfilter: L,L\nrepeat: none\nr\n  rotate: false\n  split: 1, 2, 3, 4\n"}) {
        EXPECT_EQ(spAtlas_create(bad, std::strlen(bad), "", nullptr, false, &error), nullptr) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(SpineAtlasLoader, BindsRegionsAndReportsMissingOnes) {
    const char* text =
        "p.png\nsize: 100,100\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "body\n  rotate: false\n  xy: 0, 0\n  size: 20, 40\n  orig: 20, 40\n  offset: 0, 0\n  index: -1\n";
    std::string error;
    std::unique_ptr<spAtlas> atlas(spAtlas_create(text, std::strlen(text), "", nullptr, false, &error));
    ASSERT_TRUE(atlas) << error;
    // Destroyed before the atlas it was made with, since locals go in reverse order of
    // declaration.
    std::unique_ptr<spSkeletonJson, void (*)(spSkeletonJson*)> reader(spSkeletonJson_createWithAtlas(atlas.get()),
                                                                       spSkeletonJson_dispose);
    // The attachment names no path or region, so the key "body" is what finds the region in the
    // atlas.
    std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
        "skins": {"default": {"s": {"body": {"width": 20, "height": 40}}}}})";
    DataPtr d(spSkeletonJson_readSkeletonData(reader.get(), json.data(), json.size()));
    ASSERT_TRUE(d) << reader->error;
    auto* region = static_cast<spRegionAttachment*>(spSkin_getAttachment(d->defaultSkin, 0, "body"));
    // The eight values are u and v pairs, one per corner. The region is 20 by 40 at the origin of
    // a 100 by 100 page, so its right edge is 0.2 and, with v growing downwards, its bottom is
    // 0.4.
    EXPECT_FLOAT_EQ(region->uvs[4], 0.2f);  // top-right u
    EXPECT_FLOAT_EQ(region->uvs[1], 0.4f);  // bottom-left v
    std::string missing = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
        "skins": {"default": {"s": {"head": {}}}}})";
    // The same reader is used again after a success, so the message below has to come from this
    // second read.
    EXPECT_FALSE(spSkeletonJson_readSkeletonData(reader.get(), missing.data(), missing.size()));
    EXPECT_EQ(reader->error, "Region not found: head");
}

// Builds a German locale in a temporary directory, then reads fixtures over and over while a
// second thread switches the numeric locale, which is shared by the whole process. A reader that
// parsed numbers by the current locale could stop at the point in "1.5".
TEST(SpineLocale, ReadsGiveTheSameDataWhileAnotherThreadUsesACommaLocale) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "zq-spine-locale";
    std::filesystem::create_directories(dir);
    std::string command = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    // Skips rather than fails, because the tool or the locale sources may be absent on a machine.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef could not build a comma locale";
    // glibc looks for compiled locales in this directory, so it must be set before the first
    // setlocale call that names the new one.
    setenv("LOCPATH", dir.c_str(), 1);
    std::vector<std::string> expected;
    // Taken before the comma locale is first switched on, so these dumps can serve as the
    // reference.
    for (Form form : {Form::Json34, Form::Skel34, Form::Json36}) expected.push_back(dumpData(*readFixture(form), {true, true, true}));
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the comma locale is not available";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    // Proves that the locale really prints a comma; otherwise the loop below could pass without
    // testing anything.
    ASSERT_STREQ(buf, "1,5");
    std::setlocale(LC_NUMERIC, "C");
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop) {
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
            char text[32];
            std::snprintf(text, sizeof text, "%f", 3.25);
            std::setlocale(LC_NUMERIC, "C");
        }
    });
    // Whether a read overlaps a comma phase is a matter of timing, so 150 reads are made to make a
    // hit likely.
    for (int round = 0; round < 50; ++round) {
        int i = 0;
        for (Form form : {Form::Json34, Form::Skel34, Form::Json36}) {
            DataPtr d = readFixture(form);
            ASSERT_TRUE(d);
            // The index relies on the forms being listed in the same order as when expected was
            // filled.
            EXPECT_EQ(dumpData(*d, {true, true, true}), expected[(size_t)i++]);
        }
    }
    // Must come before join, as the other thread loops until it sees the flag.
    stop = true;
    other.join();
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace spine::test
