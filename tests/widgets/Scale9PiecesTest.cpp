// 9-slice sprites in piece mode on the real render thread: nine 10 x 10 colour frames of one
// sheet, named by a prefix, laid out stretched and repeated; sheets loaded now and later.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/base/Scheduler.h"
#include "files/FileUtils.h"
#include "tests/engine/2d/SheetFixtures.h"
#include "tests/widgets/CellImages.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/StepUntil.h"
#include "tests/support/CapturedErrors.h"
#include "widgets/Scale3Sprite.h"
#include "widgets/Scale9Sprite.h"

namespace engine::testing {
namespace {

// Writes a small sheet and nine separate images to disk, makes 9-slice nodes from them, and checks
// both the numbers of the pieces and the pixels that reach the screen. The fixture gives the sheet
// and the separate images the same colours, so one pixel check serves stretched and repeated nodes
// alike. Layout tests set a size, ask for the laid-out size, and only then read the pieces.
// Background loads need a hook on the scheduler, which the tests set and TearDown clears. The
// suffixes run row by row from the top left, the order in which slots and cell colours are indexed
// too: 5 is "R", row 1, column 2.
constexpr std::array<const char*, 9> kSuffixes{"TL", "T", "TR", "L", "C", "R", "BL", "B", "BR"};
using S9 = Scale9Sprite;

// The input is written before each test, so a test may add sheets and images of its own beside it,
// as the ones for missing pieces and missing textures do.
class Scale9Pieces : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        ui_ = folder_.path() + "/ui";
        std::filesystem::create_directories(ui_);
        writeNineCells(ui_ + "/a.png");
        std::string frames;
        // Integer division gives the row and the remainder the column, counted from the top left
        // of the image: i = 5 gives "{{20,10},{10,10}}", the middle cell of the right column. With
        // no offset and a source size equal to the region, no frame counts as trimmed.
        for (std::size_t i = 0; i < 9; ++i) {
            const std::string rect = "{{" + std::to_string(i % 3 * 10) + "," + std::to_string(i / 3 * 10) + "},{10,10}}";
            frames += frame(std::string("a") + kSuffixes[i] + ".png",
                            entry("frame", rect) + entry("offset", "{0,0}") + boolEntry("rotated", false) +
                                entry("sourceSize", "{10,10}"));
        }
        writeText(ui_ + "/a.plist",
                  plistText(frames, entry("format", "2", "integer") + entry("textureFileName", "a.png") +
                                        entry("size", "{30,30}")));
        // The same cells as separate files for repeat files: ui/barTL.png ...
        for (std::size_t i = 0; i < 9; ++i) writeCellImage(ui_ + "/bar" + kSuffixes[i] + ".png", 1, 1, {kCells[i]});
    }
    void TearDown() override {
        // The scheduler and the frame cache are shared objects that outlast a test. A hook left
        // behind would go on running in the next one, and cached frames would still be found by
        // name there.
        director()->getScheduler()->setEndOfUpdateHook({});
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        RenderGroupPixels::TearDown();
    }
    // The piece's position and scale as "x,y sx,sy".
    static std::string placement(const S9& node, int slot) {
        const ScaleSpriteUnit* piece = node.getSlot(slot);
        if (!piece) return "none";
        // std::to_string writes six decimals, so 1.07 comes as "1.070000" and is cut to "1.07".
        // For 10 the trimming stops at the point, leaving "10.", and the point goes next; the zero
        // before it stays.
        auto text = [](float v) {
            std::string s = std::to_string(v);
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') s.pop_back();
            return s;
        };
        return text(piece->getPosition().x) + "," + text(piece->getPosition().y) + " " + text(piece->getScaleX()) +
               "," + text(piece->getScaleY());
    }
    // Resizes, moves and scales the node it is given and takes it off the scene at the end, so
    // callers use it as their last step with that node.
    void expectCellsOnScreen(S9* node) {
        // Half scale from (2, 2): node point (x, y) lands on pixel 2 + x / 2.
        node->setAnchorPoint({0, 0});
        node->setContentSize({90, 60});
        node->setPosition(2, 2);
        node->setScale(0.5f);
        scene_->addChild(node);
        drawFrames(3);
        struct Sample {
            int px, py, cell;
        };
        // The samples sit close to the borders on purpose. The middle of pixel 6 is node point
        // (6.5 - 2) * 2 = 9, still in the 10-point corner, while pixel 7 is point 11, already in
        // the centre. On the far side pixel 42 is point 81, past the right border at 80, and row
        // 27 is point 51, past the top border at 50.
        const Sample samples[] = {{6, 6, S9::BottomLeft}, {7, 7, S9::Centre}, {42, 27, S9::TopRight},
                                  {44, 4, S9::BottomRight}, {4, 29, S9::TopLeft}, {24, 29, S9::Top},
                                  {24, 4, S9::Bottom}, {4, 17, S9::Left}, {44, 17, S9::Right}};
        for (const Sample& s : samples)
            EXPECT_EQ(readPixel(s.px, s.py), kCells[static_cast<std::size_t>(s.cell)]) << s.px << "," << s.py;
        // Pixel (48, 33) is node point (93, 63), outside the 90 x 60 node, so the background
        // shows.
        EXPECT_EQ(readPixel(48, 33), kBlack);
        // Only the centre may vanish: pixel (24, 17) turns to background while the left edge in
        // the same row keeps its colour.
        node->setIsFillCenter(false);
        drawFrames(2);
        EXPECT_EQ(readPixel(24, 17), kBlack);
        EXPECT_EQ(readPixel(4, 17), kCells[S9::Left]);
        node->removeFromParent();
    }

    platform::test::TempFolder folder_;
    std::string ui_;
};

TEST_F(Scale9Pieces, SheetPiecesStretchOnScreenWithNearestFiltering) {
    S9* node = S9::createWithPlist(ui_ + "/a.plist", false);
    ASSERT_NE(node, nullptr);
    // State 2 stands for loaded, 3 for failed and 0 for still pending, as the background tests
    // below use them.
    EXPECT_EQ(node->getResState(), 2);
    EXPECT_FALSE(node->isImageMode());
    ASSERT_EQ(node->getPieces().size(), 9u);
    EXPECT_EQ(node->getPieces()[0], node->getSlot(S9::Centre));  // the draw order of the frame prefix
    EXPECT_EQ(node->getOriginalSize().width, 30);
    EXPECT_EQ(node->getCapInsets(), Rect(10, 10, 10, 10));
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey(ui_ + "/a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(node->getSlot(S9::Top)->getTexture(), texture);
    EXPECT_FALSE(texture->isAntialias());  // nearest filtering without plistAntiAlias
    // Half a texel inside each region: the top edge is texels 10..19 of 30.
    const SpriteQuad& quad = node->getSlot(S9::Top)->getQuad();
    // The left edge is (10 + 0.5) / 30 = 21/60 and the width (10 - 1) / 30 = 18/60. In v the
    // region starts at texel 0, so its top is 0.5 / 30 = 1/60.
    EXPECT_FLOAT_EQ(quad.tl.u, 21.0f / 60);
    EXPECT_FLOAT_EQ(quad.tr.u, 21.0f / 60 + 18.0f / 60);
    EXPECT_FLOAT_EQ(quad.tl.v, 1.0f / 60);
    expectCellsOnScreen(node);
}

TEST_F(Scale9Pieces, GroupNamesAndStretchLayout) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(ui_ + "/a.plist");
    // "ui/frame.png" names ui/frame.C.png ...; a name without a dot is the prefix itself.
    auto* cache = SpriteFrameCache::getInstance();
    // Registers the nine frames under two more sets of names, with and without a dot before the
    // suffix. The sheet has to be in the cache by now, since the frames are looked up there.
    for (const char* suffix : kSuffixes) {
        SpriteFrame* f = cache->getSpriteFrameByName(std::string("a") + suffix + ".png");
        cache->addSpriteFrameWithName(f, std::string("ui/frame.") + suffix + ".png");
        cache->addSpriteFrameWithName(f, std::string("ui/frame") + suffix + ".png");
    }
    // The backslash form must find the same frames as the slash form. The last name has no
    // extension and leads to ui/frameC.png and its like.
    for (const char* name : {"ui/frame.png", "ui\\frame.png", "ui/frame"}) {
        S9* node = S9::createWithGroupName(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getPieces().size(), 9u) << name;
    }
    EXPECT_EQ(S9::createWithGroupName("ui/none.png"), nullptr);

    S9* node = S9::createWithGroupName("ui/frame.png");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A 10.7-point centre after the 10-point border: columns at whole points.
    node->setContentSize({30.7f, 50});
    // The returned size is not needed here: the call is made so that the pieces are laid out for
    // the new size before the table reads them.
    node->getLaidOutContentSize();
    // Positions are the lower left corners of the pieces. The centre is 30.7 - 20 = 10.7 wide, a
    // scale of 1.07, yet the right column stands at 20 and not at 20.7. Upwards, 50 - 20 = 30
    // gives scale 3 and puts the top row at 40.
    const struct {
        int slot;
        const char* placed;
    } table[] = {{S9::BottomLeft, "0,0 1,1"},  {S9::Bottom, "10,0 1.07,1"},      {S9::BottomRight, "20,0 1,1"},
                 {S9::Left, "0,10 1,3"},       {S9::Centre, "10,10 1.07,3"},     {S9::Right, "20,10 1,3"},
                 {S9::TopLeft, "0,40 1,1"},    {S9::Top, "10,40 1.07,1"},        {S9::TopRight, "20,40 1,1"}};
    for (const auto& row : table) EXPECT_EQ(placement(*node, row.slot), row.placed) << kSuffixes[std::size_t(row.slot)];
    // Narrower than the borders: grows back to them; a size set again changes nothing.
    node->setContentSize({12, 50});
    EXPECT_EQ(node->getLaidOutContentSize(), Size(20, 50));
    // The centre has no width left, so the right column follows the left border directly at x 10.
    // The height of 50 is above the minimum and keeps its scale of 3.
    EXPECT_EQ(placement(*node, S9::Right), "10,10 1,3");
}

TEST_F(Scale9Pieces, RepeatFilesShareOnePrefixAndLengthenTheirPieces) {
    // The name of any one piece, the bare prefix with an extension and the prefix alone must lead
    // to the same nine files. The starting size is the sum of three 10-point columns and rows.
    for (const std::string name : {"/barTL.png", "/barC.png", "/bar.png", "/bar"}) {
        S9* node = S9::createWithRepeatFile(ui_ + name, false);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getPieces().size(), 9u);
        EXPECT_EQ(node->getContentSize(), Size(30, 30));
    }
    S9* node = S9::createWithRepeatFile(ui_ + "/barR.png", false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPieces()[0], node->getSlot(S9::TopLeft));  // repeat files draw corners first
    EXPECT_EQ(node->getPieces()[4], node->getSlot(S9::Centre));
    node->setContentSize({100, 45});
    node->getLaidOutContentSize();
    // Repeated pieces grow in content size and keep scale 1, where stretched ones change their
    // scale: 100 - 20 = 80 across and 45 - 20 = 25 up.
    EXPECT_EQ(node->getSlot(S9::Centre)->getContentSize(), Size(80, 25));
    EXPECT_EQ(node->getSlot(S9::Top)->getContentSize(), Size(80, 10));
    EXPECT_EQ(node->getSlot(S9::Left)->getContentSize(), Size(10, 25));
    // Unlike in the stretched layout, positions here are the middles of the pieces: the centre
    // lies at 10 + 80 / 2 = 50 and 10 + 25 / 2 = 22.5, the right column at 100 - 5 = 95.
    const struct {
        int slot;
        const char* placed;
    } table[] = {{S9::BottomLeft, "5,5 1,1"}, {S9::BottomRight, "95,5 1,1"}, {S9::TopLeft, "5,40 1,1"},
                 {S9::TopRight, "95,40 1,1"}, {S9::Top, "50,40 1,1"},     {S9::Bottom, "50,5 1,1"},
                 {S9::Left, "5,22.5 1,1"},   {S9::Right, "95,22.5 1,1"},  {S9::Centre, "50,22.5 1,1"}};
    for (const auto& row : table) EXPECT_EQ(placement(*node, row.slot), row.placed) << kSuffixes[std::size_t(row.slot)];
    expectCellsOnScreen(node);

    // A missing piece fails with its message box; the pieces made before it stay.
    for (const char* suffix : {"TL", "TR", "BL", "BR", "C", "T"})
        std::filesystem::copy_file(ui_ + "/bar" + suffix + ".png", ui_ + "/half" + suffix + ".png");
    // Made empty and initialised separately, so that the node can still be examined after the
    // failure.
    S9* broken = S9::create();
    EXPECT_FALSE(broken->initWithRepeatFile(ui_ + "/half.png", false));
    // Six pieces are the four corners, the centre and the top, whose files were copied; left,
    // right and bottom have none.
    EXPECT_EQ(broken->getPieces().size(), 6u);
}

TEST_F(Scale9Pieces, AsynchronousSheetsEndLoadedOrFailed) {
    // The sheet's parse result comes back through the file utilities' main-thread queue.
    director()->getScheduler()->setEndOfUpdateHook([] { FileUtils::getInstance()->runMainThreadFunctions(); });
    S9* node = S9::create();
    // Background loading is chosen before the sheet is requested. No callback is given, so the
    // test polls the state instead.
    node->setAsyncCallback(true, nullptr);
    // Grey is set while there are no pieces yet; the check on the bottom right piece below shows
    // that it reaches pieces made later.
    node->setGrey(true);
    node->setContentSize({50, 40});  // set before the sheet arrives, kept after
    // True means here that the load has started, not that it will succeed: the sheet without its
    // image returns true as well and fails later.
    ASSERT_TRUE(node->initWithPlist(ui_ + "/a.plist", false));
    scene_->addChild(node);
    ASSERT_TRUE(stepUntil([&] { drawFrames(1); }, [&] { return node->getResState() != 0; }));
    EXPECT_EQ(node->getResState(), 2);
    EXPECT_EQ(node->getContentSize(), Size(50, 40));
    // (50 - 20) / 10 = 3: the size set in advance was used for the layout, not the sheet's own 30
    // x 30.
    EXPECT_EQ(node->getSlot(S9::Centre)->getScaleX(), 3);
    EXPECT_TRUE(node->getSlot(S9::BottomRight)->isGrey());

    // A sheet whose image is missing ends failed instead of pending for ever.
    writeText(ui_ + "/lost.plist", plistText("", entry("format", "2", "integer") + entry("textureFileName", "lost.png")));
    S9* lost = S9::create();
    lost->setAsyncCallback(true, nullptr);
    ASSERT_TRUE(lost->initWithPlist(ui_ + "/lost.plist", false));
    scene_->addChild(lost);
    ASSERT_TRUE(stepUntil([&] { drawFrames(1); }, [&] { return lost->getResState() != 0; }));
    EXPECT_EQ(lost->getResState(), 3);
    // Synchronous failures, a name without any dot included.
    for (const std::string& name : {ui_ + "/lost.plist", ui_ + "/nodot"}) {
        // Without the callback setting the result is known on return: the call gives false and the
        // state is already 3, with no frames drawn in between.
        S9* sync = S9::create();
        EXPECT_FALSE(sync->initWithPlist(name, true)) << name;
        EXPECT_EQ(sync->getResState(), 3) << name;
    }
}

TEST_F(Scale9Pieces, ResourceMapsGiveFramesOrFiles) {
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(ui_ + "/a.plist");
    // The last argument decides how the second is read: true for the name of a cached frame, false
    // for the path of an image file.
    cache->addResMap("panel", "aC.png", true);
    cache->addResMap("file", ui_ + "/barC.png", false);
    S9* fromFrame = S9::create();
    ASSERT_TRUE(fromFrame->initWithResMap("panel", false));
    EXPECT_EQ(fromFrame->getOriginalSize(), Size(10, 10));
    // A frame shares the texture of its whole sheet, while the file entry below has a texture of
    // its own.
    EXPECT_EQ(fromFrame->getImageSprite()->getTexture(), TextureCache::getInstance()->getTextureForKey(ui_ + "/a.png"));
    S9* fromFile = S9::create();
    ASSERT_TRUE(fromFile->initWithResMap("file", true));
    EXPECT_EQ(fromFile->getImageSprite()->getTexture(),
              TextureCache::getInstance()->getTextureForKey(ui_ + "/barC.png"));
    S9* direct = S9::create();
    EXPECT_TRUE(direct->initWithResMap("aT.png", false));  // no entry: the frame of that name
    // Neither a map entry nor a frame has this name, so there is nothing to fall back on.
    EXPECT_FALSE(S9::create()->initWithResMap("unknown", false));
}

TEST_F(Scale9Pieces, NodeSettingsReachEveryPiece) {
    S9* node = S9::createWithPlist(ui_ + "/a.plist", true);
    ASSERT_NE(node, nullptr);
    Node* canvas = Node::create();
    // The settings are made after the pieces exist, so each setter has to hand its value on at
    // once or by the time it is read.
    node->setGlobalZOrder(4);
    node->setSecondDrawOrder(3);
    node->setCameraMask(2);
    node->connectToCanvas(canvas, false);
    node->setOpacity(100);
    node->setColor(Color3B(10, 20, 30));
    node->setLight(12);
    // The pieces are no children: the key goes on to them from the node's own setter.
    Node* parent = Node::create();
    parent->addChild(node);
    parent->setDrawOrderKey(0x03000005u, true);
    // With no pieces the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(node->getPieces().empty());
    for (const ScaleSpriteUnit* piece : node->getPieces()) {
        EXPECT_EQ(piece->getDrawOrderKey(), 0x03000005u);
        EXPECT_EQ(piece->getGlobalZOrder(), 4);
        EXPECT_EQ(piece->getSecondDrawOrder(), 3);
        EXPECT_EQ(piece->getCameraMask(), 2);
        EXPECT_EQ(piece->getConnectedCanvas(), canvas);
        EXPECT_EQ(piece->getOpacity(), 100);
        EXPECT_EQ(piece->getColor(), Color3B(10, 20, 30));
        // Here only the presence of a material object is checked for each piece; the light level
        // itself is read back from the node.
        EXPECT_EQ(piece->peekMaterialObj() != nullptr, true);
    }
    EXPECT_EQ(node->getLightLevel(), 12);
}

TEST_F(Scale9Pieces, BothKindsReportTheirBackgroundSheets) {
    director()->getScheduler()->setEndOfUpdateHook([] { FileUtils::getInstance()->runMainThreadFunctions(); });
    writeText(ui_ + "/lost.plist", plistText("", entry("format", "2", "integer") + entry("textureFileName", "lost.png")));
    // b.plist has its image but names the frames of a: none is called bC.png.
    std::filesystem::copy_file(ui_ + "/a.png", ui_ + "/b.png");
    std::string sheet;
    {
        std::ifstream in(ui_ + "/a.plist");
        sheet.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the first "a.png" in the text, which is the texture name, because the frames are
    // called aTL.png and so on and do not contain it. A frame named "extra.png" would, and could
    // be changed instead.
    writeText(ui_ + "/b.plist", sheet.replace(sheet.find("a.png"), 5, "b.png"));
    CapturedErrors errors;
    const struct {
        const char* sheet;
        const char* message;  // after the kind's tag
        int state;
    } sheets[] = {{"/lost.plist", "::initWithPlist Async should not be null texture!", 3},
                  {"/b.plist", "::initWithPlist:Async initFromName error!", 3},
                  {"/a.plist", nullptr, 2}};
    for (const auto& c : sheets) {
        S9* nine = S9::create();
        Scale3Sprite* three = Scale3Sprite::create();
        // The casts give the list one element type, so both kinds share the common setup. The init
        // calls stay outside the loop because their parameters differ.
        for (StretchSprite* node : {static_cast<StretchSprite*>(nine), static_cast<StretchSprite*>(three)}) {
            node->setAsyncCallback(true, nullptr);
            scene_->addChild(node);
        }
        ASSERT_TRUE(nine->initWithPlist(ui_ + c.sheet, false));
        ASSERT_TRUE(three->initWithPlist(ui_ + c.sheet, true, false));
        ASSERT_TRUE(stepUntil([&] { drawFrames(1); },
                              [&] { return nine->getResState() != 0 && three->getResState() != 0; }));
        EXPECT_EQ(nine->getResState(), c.state) << c.sheet;
        EXPECT_EQ(three->getResState(), c.state) << c.sheet;
        if (c.message) {
            // Exactly one report per kind is expected. The errors add up over the loop, but the
            // two failing sheets have different messages, so the counts do not mix.
            EXPECT_EQ(errors.count(std::string("S9Sprite") + c.message), 1) << c.sheet;
            EXPECT_EQ(errors.count(std::string("S3Sprite") + c.message), 1) << c.sheet;
        } else {
            EXPECT_EQ(three->getPieces().size(), 3u);
            // Three 10 x 10 frames side by side give 30 x 10.
            EXPECT_EQ(three->getContentSize(), Size(30, 10));
        }
    }
}

}  // namespace
}  // namespace engine::testing
