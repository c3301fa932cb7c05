/*
 * Sprite configurations are parsed from text held in memory, and the results are compared field by
 * field: package, folder, image names, frames, scale and palette values. The parse helper feeds
 * the text through a token reader into a fresh resource and hands it back in an owning pointer.
 * Paths given to the parser matter even with empty text, because the defaults are derived from
 * them. The last test goes on from parsing to loading, with a real image file in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "IgsFixtures.h"
#include "palimage/ImagesRes.h"
#include "palimage/SpriteRes.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "utils/GbkConvert.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

struct ReleaseRes {
    // The resource is given up through release(), not delete, and this also happens when a failed
    // ASSERT leaves a test early.
    void operator()(CSpriteRes* res) const { res->release(); }
};
using Parsed = std::unique_ptr<CSpriteRes, ReleaseRes>;

Parsed parse(const std::string& text, const std::string& path = "role/hero.spr", const std::string& package = "pkg") {
    CTextTokenReader reader(text);
    Parsed parsed{CSpriteRes::create(path)};
    EXPECT_TRUE(parsed->ParseConfig(reader, path, package));
    return parsed;
}

using Frames = std::vector<SpriteFrameEntry>;

TEST(SpriteConfig, DefaultsKeysAndFrames) {
    {
        const Parsed res = parse("");
        EXPECT_EQ(res->packageName(), "pkg");
        EXPECT_EQ(res->branchPath(), "role/");
        EXPECT_EQ(res->fileNames(), (std::vector<std::string>{"hero.igs"}));
        EXPECT_EQ(res->frames(), (Frames{{0, 0, 1}}));
        EXPECT_FALSE(res->palPro().has_value());
    }
    {
        // The numbering has a gap at FileName2, so c.igs is not picked up. The four numbers on one
        // line make two frames, 12 3 and 4 1, each with 0 as its first field.
        const Parsed res = parse("[images]\nFileName1 = a.igs\nFileName3=c.igs\n[frames]\n12 3 4 1");
        EXPECT_EQ(res->fileNames(), (std::vector<std::string>{"a.igs"}));
        EXPECT_EQ(res->branchPath(), "role/");
        EXPECT_EQ(res->frames(), (Frames{{0, 12, 3}, {0, 4, 1}}));
    }
    {
        const std::string gbk = ConvertUTF8ToGBK("包");
        // The name goes in as GBK bytes and must come out as UTF-8. Naming a package also leaves
        // the branch path empty instead of "role/".
        const Parsed res = parse("[images]\nPackageName=" + gbk +
                                     "\nFileName1=a.igs ; first\nFileName2\t=\tb.igs\nScale=-5000\n"
                                     "PalPro = 1 2 3 4 5 6 7 8 9\n[frames]\n1 12 3\n0 7 2\n");
        EXPECT_EQ(res->packageName(), "包");
        EXPECT_EQ(res->branchPath(), "");
        EXPECT_EQ(res->fileNames(), (std::vector<std::string>{"a.igs", "b.igs"}));
        EXPECT_EQ(res->frames(), (Frames{{1, 12, 3}, {0, 7, 2}}));
        EXPECT_EQ(res->scale(), -16384);
        ASSERT_TRUE(res->palPro().has_value());
        EXPECT_EQ(*res->palPro(), (std::array<int32_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    EXPECT_EQ(parse("[images]\nScale=10000")->scale(), 32768);
}

TEST(SpriteConfig, FormatWarningsKeepTheEntry) {
    testing::CapturedErrors errors;
    const Parsed res = parse("[frames]\n     12 3\n5            1", "w.spr");
    EXPECT_EQ(res->frames(), (Frames{{0, 12, 3}, {0, 5, 1}}));
    EXPECT_TRUE(errors.contains("err 1!"));
    EXPECT_TRUE(errors.contains("err 2!"));
}

TEST(SpriteConfig, LoadsItsImagesWithTheDefaultFileAsFallback) {
    platform::test::TempFolder folder;
    testing::IgsBuilder b;
    b.lines = {{0x81, 1}};
    const auto bytes = b.bytes();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load opens the file.
    std::ofstream(folder.path() + "/hero.igs", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    Parsed plain = parse("", folder.path() + "/hero.spr");
    IgsImageList list;
    ASSERT_EQ(plain->LoadAllImages(list), 0);
    ASSERT_EQ(list.images.size(), 1u);
    EXPECT_EQ(list.images[0]->GetName(), folder.path() + "/hero.igs");
    EXPECT_FALSE(list.images[0]->IsPixelDataPending());

    testing::CapturedErrors errors;
    Parsed fallback = parse("[images]\nPackageName=p\nBranchPath=" + folder.path() +
                                "/\nFileName1=gone.igs\nDefaultFileName=hero.igs\n");
    ASSERT_EQ(fallback->LoadAllImages(list), 0);
    EXPECT_EQ(fallback->fileNames(), (std::vector<std::string>{"hero.igs"}));
    EXPECT_TRUE(errors.contains("ERROR: CImagesRes:" + folder.path() + "/gone.igs Load failed!"));

    Parsed missing = parse("[images]\nPackageName=p\nBranchPath=" + folder.path() + "/\nFileName1=gone.igs\n");
    // The list is reused from the loads above, so this also shows that a failed load leaves no
    // earlier images in it.
    EXPECT_EQ(missing->LoadAllImages(list), -1);
    EXPECT_TRUE(list.images.empty());
}

}  // namespace
}  // namespace engine
