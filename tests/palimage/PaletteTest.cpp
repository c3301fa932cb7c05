/*
 * Runs palette operations on CImages sets, directly and through CPalProjectRes, and checks the
 * working colours, the shared and dirty flags and the textures made from them. paletteRes builds a
 * resource with chosen colours, Set hands it to a CImages, an operation changes the working
 * palette, and entry or getPaletteTexture reads the outcome. Operations wait in a queue while
 * pixel data is pending, so Set asks for the loading state before a test applies anything. The
 * resource and texture caches are shared between sets, so file names and Clear calls matter in the
 * last tests.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "IgsFixtures.h"
#include "effects/ResMgr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "palimage/Images.h"
#include "palimage/PalProjectRes.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

using testing::IgsBuilder;
using Rgb = std::array<int, 3>;

// A resource whose palette entry i is given (others black); pending when paletteOnly.
CImagesRes* paletteRes(const std::vector<Rgb>& entries, bool paletteOnly = false, const std::string& name = "pal.igs") {
    IgsBuilder b;
    b.tag = "T0";
    for (const Rgb& c : entries) {
        // A 'T' palette is stored blue first, so the channels go in backwards.
        b.palette.push_back(uint8_t(c[2]));
        b.palette.push_back(uint8_t(c[1]));
        b.palette.push_back(uint8_t(c[0]));
    }
    // Two empty lines give two zero line sizes, which mark the file as palette only. The other
    // form holds one opaque pixel of index 0.
    b.lines = paletteOnly ? std::vector<std::vector<uint8_t>>{{}, {}} : std::vector<std::vector<uint8_t>>{{0x81, 0}};
    const auto bytes = b.bytes();
    auto* res = new CImagesRes();
    // EXPECT_ and not ASSERT_, because ASSERT_ cannot be used in a function that returns a value.
    // The caller receives the resource's reference and has to release it.
    EXPECT_TRUE(res->Load(bytes.data(), bytes.size(), name, ""));
    return res;
}

// Leaves out the alpha, which tests read from workingPalette() at 4 * i + 3.
Rgb entry(const CImages& images, int i) {
    const uint8_t* p = images.workingPalette() + 4 * i;
    return {p[0], p[1], p[2]};
}

// Takes over the caller's reference to the resource. The release has to follow initWithImageRes,
// or the resource could be gone before the set holds it. IsLoading is called for its effect, not
// its answer: it lets the set notice that the pixels are there, so later operations apply at once.
struct Set {
    CImages* images = new CImages();
    explicit Set(CImagesRes* res) {
        images->initWithImageRes(res);
        res->release();
        images->IsLoading();
    }
    ~Set() { images->release(); }
};

TEST(Palette, OperationsGiveThePartsColours) {
    struct Case {
        const char* what;
        Rgb source;
        std::function<void(CImages&)> op;
        Rgb result;
        bool shared;
    };
    // Light 8 is neutral. 4 and 12 scale by level / 8, so 200 becomes 100 or 300, clamped to 255,
    // while 16 adds 64 to each channel, lifting black to 64. A set step is worth 8: 250 + 2 * 8
    // clamps to 255 and 10 - 4 * 8 to 0. In a pro matrix 256 stands for 1, so 2560 turns 120 into
    // 1200, clamped to 255. A neutral light or set keeps the palette shared, but an identity
    // matrix still gives the set its own copy.
    const std::vector<Case> cases = {
        {"light 16", {200, 100, 0}, [](CImages& s) { s.ApplyPaletteLight(16, true); }, {255, 164, 64}, false},
        {"light 4", {200, 100, 0}, [](CImages& s) { s.ApplyPaletteLight(4, true); }, {100, 50, 0}, false},
        {"light 12", {200, 100, 0}, [](CImages& s) { s.ApplyPaletteLight(12, true); }, {255, 150, 0}, false},
        {"light 8", {200, 100, 0}, [](CImages& s) { s.ApplyPaletteLight(8, true); }, {200, 100, 0}, true},
        {"grey", {255, 0, 0}, [](CImages& s) { s.ApplyPaletteGrey(); }, {75, 75, 75}, false},
        {"set 2 0 0", {250, 10, 10}, [](CImages& s) { s.ApplyPaletteLight(8, true); s.ApplyPaletteSet(2, 0, 0, false); },
         {255, 10, 10}, false},
        {"set 0 0 0", {250, 10, 10}, [](CImages& s) { s.ApplyPaletteLight(8, true); s.ApplyPaletteSet(0, 0, 0, false); },
         {250, 10, 10}, true},
        {"set below zero clamps", {10, 10, 10}, [](CImages& s) { s.ApplyPaletteSet(-4, 0, 0, true); }, {0, 10, 10}, false},
        {"pro identity", {40, 80, 120}, [](CImages& s) { s.ApplyPalettePro(0, 255, {256, 0, 0, 0, 256, 0, 0, 0, 256}, true); },
         {40, 80, 120}, false},
        {"pro negative clamps", {40, 80, 120}, [](CImages& s) { s.ApplyPalettePro(0, 255, {-256, 0, 0, 0, 0, 0, 0, 0, 2560}, true); },
         {0, 0, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set set(paletteRes({c.source}));
        c.op(*set.images);
        EXPECT_EQ(entry(*set.images, 0), c.result);
        EXPECT_EQ(set.images->isShared(), c.shared);
        // Dirty is expected in each case, even where the colours stay the same and the palette is
        // still shared.
        EXPECT_TRUE(set.images->isDirty());
    }
    Set grey(paletteRes({{255, 0, 0}}));
    grey.images->ApplyPaletteGrey();
    // Grey leaves the alpha byte at 0, unlike the 255 that a pro operation writes in the next
    // test.
    EXPECT_EQ(grey.images->workingPalette()[3], 0);
}

TEST(Palette, ProOnARangeLeavesTheRestOpaqueBlack) {
    std::vector<Rgb> entries(256, Rgb{100, 100, 100});
    Set set(paletteRes(entries));
    // Both ends of the range are included. With the reset flag set, entries outside it are not
    // taken from the resource but become black with alpha 255, hence the checks on the neighbours
    // 15 and 32.
    set.images->ApplyPalettePro(16, 31, {256, 0, 0, 0, 256, 0, 0, 0, 256}, true);
    for (int i : {0, 15, 32, 255}) {
        EXPECT_EQ(entry(*set.images, i), (Rgb{0, 0, 0})) << i;
        EXPECT_EQ(set.images->workingPalette()[4 * i + 3], 255);
    }
    for (int i : {16, 31}) EXPECT_EQ(entry(*set.images, i), (Rgb{100, 100, 100})) << i;
}

TEST(Palette, QueuedOperationsRunInOrderOncePixelsArrive) {
    // A palette-only resource stays pending: requests queue.
    auto* res = paletteRes({{200, 100, 0}}, true);
    CImages* images = new CImages();
    // The test keeps its own reference to the resource, because it changes the pending flag
    // afterwards, and releases it at the end.
    images->initWithImageRes(res);
    EXPECT_TRUE(images->IsLoading());
    images->ApplyPaletteGrey();                  // dropped by the reset below
    images->ApplyPaletteLight(4, true);          // reset: queue holds only this
    images->ApplyPaletteSet(1, 0, 0, false);     // then +8 red
    EXPECT_EQ(images->queuedOperations(), 2u);
    EXPECT_EQ(entry(*images, 0), (Rgb{0, 0, 0}));  // nothing applied yet
    EXPECT_TRUE(images->IsLoading());
    res->setOwnPixelDataPending(false);          // the pixels have arrived
    // This call finds the pixels present and runs the queue in order: 200 * 4 / 8 = 100, then + 8
    // = 108. Halving after the addition would give 104.
    EXPECT_FALSE(images->IsLoading());
    EXPECT_EQ(images->queuedOperations(), 0u);
    EXPECT_EQ(entry(*images, 0), (Rgb{108, 50, 0}));
    images->release();
    res->release();
}

TEST(Palette, SetDirFallsBackToDirectionZero) {
    IgsBuilder b;
    b.directions = 2;
    b.framesPerDirection = 2;
    // The widths 1 to 4 tell the frames apart. Frames are stored direction by direction, so
    // direction 1, frame 1 is index 1 * 2 + 1 = 3, with width 4.
    b.frames = {{0, 0, 1, 1}, {0, 0, 2, 1}, {0, 0, 3, 1}, {0, 0, 4, 1}};
    b.lines = {{0}, {0}, {0}, {0}};
    const auto bytes = b.bytes();
    auto* res = new CImagesRes();
    ASSERT_TRUE(res->Load(bytes.data(), bytes.size(), "grid.igs", ""));
    Set set(res);
    set.images->SetDir(1);
    set.images->SetFrame(1);
    EXPECT_EQ(set.images->width(), 4);
    // Direction 2 does not exist, so the set goes to direction 0 but keeps frame 1, which has
    // width 2. A negative frame number then selects frame 0.
    set.images->SetDir(2);
    EXPECT_EQ(set.images->direction(), 0);
    EXPECT_EQ(set.images->width(), 2);
    set.images->SetFrame(-1);
    EXPECT_EQ(set.images->width(), 1);

    testing::CapturedErrors errors;
    CImages* empty = new CImages();
    EXPECT_FALSE(empty->initWithImageRes(nullptr));
    EXPECT_TRUE(errors.contains("ERROR: CImages initWithImageRes(whose's file:) failed!"));
    // A set without a resource reports that it is still loading, so a caller must not take this
    // answer as a promise that loading will end.
    EXPECT_TRUE(empty->IsLoading());
    empty->release();
}

TEST(PalProject, RegionsMatricesAndApply) {
    // The text holds the region count, the size of each region, and then for each region a matrix
    // count followed by nine values per matrix. Positions 0, 4 and 8 are the diagonal, so 256
    // there is the identity and 128 halves the colours.
    std::string text = "2 16 240 1";
    for (int i = 0; i < 9; ++i) text += i % 4 == 0 ? " 256" : " 0";
    text += " 2";
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 9; ++i) text += i % 4 == 0 ? (m ? " 128" : " 256") : " 0";
    CTextTokenReader reader(text);
    CPalProjectRes project("p");
    ASSERT_TRUE(project.Load(reader, "p.pal"));
    ASSERT_EQ(project.regions().size(), 2u);
    // Regions follow one another without gaps: sizes 16 and 240 become 0 to 15 and 16 to 255.
    EXPECT_EQ(project.regions()[0].from, 0);
    EXPECT_EQ(project.regions()[0].to, 15);
    EXPECT_EQ(project.regions()[1].from, 16);
    EXPECT_EQ(project.regions()[1].to, 255);
    EXPECT_EQ(project.regions()[1].matrices.size(), 2u);

    std::vector<Rgb> entries(256, Rgb{100, 100, 100});
    {
        Set set(paletteRes(entries));
        // The first list picks a matrix for each region by index: region 0 keeps 100 and region 1
        // is halved to 50.
        EXPECT_EQ(project.Apply(*set.images, {0, 1}, {}), 0);
        EXPECT_EQ(entry(*set.images, 0), (Rgb{100, 100, 100}));
        EXPECT_EQ(entry(*set.images, 16), (Rgb{50, 50, 50}));
        // Fewer picks than regions are accepted. Entry 16 is back at 100, so a new Apply starts
        // from the resource's colours and not from the last result.
        EXPECT_EQ(project.Apply(*set.images, {0}, {}), 0);
        EXPECT_EQ(entry(*set.images, 16), (Rgb{100, 100, 100}));
        // The extra matrix is added to the picked one: 256 + 256 = 512 doubles red to 200 and
        // leaves the other channels alone.
        EXPECT_EQ(project.Apply(*set.images, {0, 0}, {256, 0, 0, 0, 0, 0, 0, 0, 0}), 0);
        EXPECT_EQ(entry(*set.images, 200), (Rgb{200, 100, 100}));
    }
    {
        Set set(paletteRes(entries));
        set.images->ApplyPaletteGrey();
        // Region 0 has one matrix, so index 1 is out of range. The failed call still discards the
        // grey applied before it.
        EXPECT_EQ(project.Apply(*set.images, {1}, {}), -1);
        EXPECT_EQ(entry(*set.images, 0), (Rgb{100, 100, 100}));  // reset to the resource's
        EXPECT_EQ(project.Apply(*set.images, {-1}, {}), -1);
    }
    EXPECT_FALSE(project.SetRegions({}));
    // A single matrix yields one region that covers the whole palette.
    ASSERT_TRUE(project.SetRegions({PaletteMatrix{}}));
    EXPECT_EQ(project.regions().size(), 1u);
    EXPECT_EQ(project.regions()[0].to, 255);
}

TEST(PalProject, MissingCountsAndRegionsOutsideThePaletteFail) {
    testing::CapturedErrors errors;
    // In order: no count, zero regions, a missing size, sizes adding up to 300, three of nine
    // matrix values, a negative count, an empty region, and a matrix count of 2147483647 given in
    // hexadecimal.
    for (const char* text : {"", "0", "1", "2 200 100 0 0", "1 256 1 1 2 3", "-1 5", "1 0 0", "1 256 X7FFFFFFF"}) {
        SCOPED_TRACE(text);
        CTextTokenReader reader{std::string(text)};
        CPalProjectRes project("p");
        EXPECT_FALSE(project.Load(reader, "bad.pal"));
        EXPECT_TRUE(project.regions().empty());
    }
    // Eight texts, one message each, so a failure must be reported exactly once.
    EXPECT_EQ(errors.count("Engine Error:m_Regions num is invalid, filename:bad.pal"), 8);
    // A region with zero matrices is valid; it is a missing matrix count that fails.
    CTextTokenReader ok{std::string("1 256 0")};
    CPalProjectRes project("p");
    EXPECT_TRUE(project.Load(ok, "ok.pal"));
}

class PaletteTexture : public testing::GLTestFixture {};

TEST_F(PaletteTexture, UnchangedSetsShareOneTextureAndChangedOnesOwnTheirs) {
    std::vector<Rgb> entries(256, Rgb{0, 0, 0});
    entries[0] = {255, 0, 0};
    // Entry i lands at column i % 16, row i / 16 of the 16 by 16 texture, so 17 is texel (1, 1)
    // and 255 is (15, 15).
    entries[17] = {0, 255, 0};
    entries[255] = {0, 0, 255};
    Set first(paletteRes(entries, false, "shared.igs"));
    // A separate resource with the same name. The cache key is built from the name, so both sets
    // get the same texture.
    Set second(paletteRes(entries, false, "shared.igs"));
    Texture2D* a = first.images->getPaletteTexture();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 16);
    EXPECT_EQ(a->getPixelsHigh(), 16);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("shared.igs_pal"), a);
    EXPECT_EQ(second.images->getPaletteTexture(), a);
    EXPECT_EQ(a->getPixel(0, 0), (TexelColor{255, 0, 0, 255}));
    EXPECT_EQ(a->getPixel(1, 1), (TexelColor{0, 255, 0, 255}));
    EXPECT_EQ(a->getPixel(15, 15), (TexelColor{0, 0, 255, 255}));

    // Changing the palette must give this set its own texture and leave the cached one as it is
    // for the first set. The halved red is 255 * 4 / 8 = 127, rounded down.
    second.images->ApplyPaletteLight(4, true);
    Texture2D* own = second.images->getPaletteTexture();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, a);
    EXPECT_EQ(own->getPixel(0, 0), (TexelColor{127, 0, 0, 255}));
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("shared.igs_pal"), a);
    EXPECT_EQ(second.images->getPaletteTexture(), own);  // not dirty: same texture

    testing::CapturedErrors errors;
    IgsBuilder direct;
    // I4 stores colours directly and has no palette, so there is nothing to make a texture from.
    direct.tag = "I4";
    direct.lines = {{0}};
    const auto bytes = direct.bytes();
    auto* res = new CImagesRes();
    ASSERT_TRUE(res->Load(bytes.data(), bytes.size(), "direct.igs", ""));
    Set none(res);
    EXPECT_EQ(none.images->getPaletteTexture(), nullptr);
    EXPECT_TRUE(errors.contains("ERROR: Failed in getPaletteTexture()!"));
}

TEST_F(PaletteTexture, SetsLoadFilesThroughRedirectsAndTheResourceCache) {
    platform::test::TempFolder folder;
    IgsBuilder b;
    b.tag = "T0";
    b.palette = {0, 0, 200};
    b.lines = {{0x81, 0}};
    const auto bytes = b.bytes();
    std::ofstream(folder.path() + "/a.igs", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A set names the redirect's file alone (no package prefix).
    std::ofstream(folder.path() + "/r.igs") << "IG pkg " << folder.path() << "/a.igs 3 4";
    std::ofstream(folder.path() + "/loop.igs") << "IG pkg " << folder.path() << "/loop.igs";

    CImages* images = new CImages();
    ASSERT_EQ(images->Load(folder.path() + "/r.igs", ""), 0);
    ASSERT_NE(images->resource(), nullptr);
    // The set ends up holding the target itself, not the resource that contains the redirect
    // record.
    EXPECT_EQ(images->resource()->GetName(), folder.path() + "/a.igs");
    EXPECT_FALSE(images->IsLoading());
    images->ApplyPaletteLight(8, true);
    EXPECT_EQ(entry(*images, 0), (Rgb{200, 0, 0}));
    {
        testing::CapturedErrors errors;
        EXPECT_EQ(images->Load(folder.path() + "/loop.igs", "pkg"), -1);
        EXPECT_TRUE(errors.contains("redirects nested deeper than 16"));
        EXPECT_TRUE(errors.contains("Load failed!"));
    }

    // Through the cache: a redirect record with a follow value makes the set request its target.
    std::ofstream(folder.path() + "/c.igs") << "IG " << folder.path() << " a.igs";
    ASSERT_EQ(images->LoadAsync("c.igs", folder.path(), false, 1), 0);
    ASSERT_NE(images->resource(), nullptr);
    EXPECT_EQ(images->resource()->GetName(), folder.path() + "/a.igs");
    EXPECT_EQ(images->resource()->GetLoadState(), Eff3D::CZQRes::kLoaded);

    // Empties the cache first, since the a.igs loaded just above could otherwise be served as
    // already loaded and the kLoading state would not be seen.
    Eff3D::CResMgr::GetInstance()->Clear();
    ASSERT_EQ(images->LoadAsync("a.igs", folder.path(), true, 1), 0);
    CImagesRes* pending = images->resource();
    EXPECT_EQ(pending->GetLoadState(), Eff3D::CZQRes::kLoading);
    EXPECT_TRUE(images->IsLoading());
    // The worker may be filling the resource: no frame is chosen until its completion arrives,
    // which then applies the selection made meanwhile.
    images->SetDir(0);
    EXPECT_EQ(images->currentFrame(), nullptr);
    EXPECT_EQ(images->width(), 0);
    // Keeps running frames until the load has completed.
    ASSERT_TRUE(testing::stepUntil([&] { runFrame(); }, [&] { return pending->GetLoadState() == Eff3D::CZQRes::kLoaded; }));
    ASSERT_NE(images->currentFrame(), nullptr);
    EXPECT_EQ(images->currentFrame(), pending->frameAt(0, 0));
    EXPECT_EQ(images->width(), pending->frameAt(0, 0)->width);
    EXPECT_GT(images->width(), 0);
    EXPECT_FALSE(images->IsLoading());
    // Only the test's own reference is left, so the finished request no longer holds the set.
    EXPECT_EQ(images->getReferenceCount(), 1);
    {
        testing::CapturedErrors errors;
        // A missing file is reported at once even for an asynchronous load, and the failed request
        // must not keep a reference to the set either.
        EXPECT_EQ(images->LoadAsync("missing.igs", folder.path(), true, 1), -1);
        EXPECT_EQ(images->getReferenceCount(), 1);
    }
    images->release();
    // Leaves no resources in the shared cache for tests that run later.
    Eff3D::CResMgr::GetInstance()->Clear();
}

}  // namespace
}  // namespace engine
