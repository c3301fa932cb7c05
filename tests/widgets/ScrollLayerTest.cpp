// Scroll layers on the real render thread: pages clipped to the layer's rectangle, page dots
// drawn after them, drags turned into page turns through simulated touches, custom icons.
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/2d/Sprite.h"
#include "engine/base/CommandHandlers.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/StepUntil.h"
#include "tests/widgets/CellImages.h"
#include "tests/widgets/SimulatedTouch.h"
#include "widgets/ScrollLayer.h"
#include "widgets/ScrollLayerProxy.h"

namespace engine::testing {
namespace {

// What the render thread read from the last records 42 and 43, and how many it ran.
struct SeenRecords {
    std::atomic<int> begins{0}, ends{0};
    std::mutex lock;
    Rect clip;
    std::uint32_t orderKey = 0;
    float globalZ = 0;
    int pageCount = -1, current = -1, show = -1;
};
SeenRecords g_seen;

std::uint32_t seeBegin(const std::uint8_t* record) {
    using R = ScrollLayerBeginRecord;
    {
        std::lock_guard<std::mutex> hold(g_seen.lock);
        float box[4];
        std::memcpy(box, record + R::kClipRect, sizeof box);
        g_seen.clip = Rect(box[0], box[1], box[2], box[3]);
        std::memcpy(&g_seen.orderKey, record + R::kOrderKey, 4);
        std::memcpy(&g_seen.globalZ, record + R::kGlobalZ, 4);
    }
    ++g_seen.begins;
    return RCMD_ScrollLayerBegin_impl(record);
}

std::uint32_t seeEnd(const std::uint8_t* record) {
    using R = ScrollLayerEndRecord;
    {
        std::lock_guard<std::mutex> hold(g_seen.lock);
        std::int32_t count = 0, current = 0;
        std::memcpy(&count, record + R::kPageCount, 4);
        std::memcpy(&current, record + R::kCurrent, 4);
        g_seen.pageCount = count, g_seen.current = current, g_seen.show = record[R::kShow];
    }
    ++g_seen.ends;
    return RCMD_ScrollLayerEnd_impl(record);
}

void installRecordWatch() {
    installCommandHandler(ScrollLayerBeginRecord::kId, &seeBegin);
    installCommandHandler(ScrollLayerEndRecord::kId, &seeEnd);
}

class ScrollLayerPixels : public RenderGroupPixels {
protected:
    // A layer of `count` pages of the given size, each a colour layer that fills the window.
    ScrollLayer* make(int count, Size size, int widthOffset, bool vertical) {
        ScrollLayer* layer = ScrollLayer::create();
        layer->setContentSize(size);
        std::vector<Node*> pages;
        const Pixel colours[] = {kRed, kGreen, kBlue};
        for (int i = 0; i < count; ++i) pages.push_back(this->layer(colours[i % 3], 0, 0, 64, 48));
        EXPECT_TRUE(layer->initWithLayers(pages, widthOffset, vertical));
        layer->setScrollStartCallback([this] { ++starts_; });
        layer->setScrollEndCallback([this] { ++ends_; });
        return layer;
    }
    static std::vector<float> pageXs(const ScrollLayer& layer) {
        std::vector<float> xs;
        for (int i = 0; i < layer.getTotalLayer(); ++i) xs.push_back(layer.getLayer(i)->getPosition().x);
        return xs;
    }

    SimulatedTouch finger_;
    int starts_ = 0, ends_ = 0;
};

TEST_F(ScrollLayerPixels, PagesStayInsideTheScissorWithTheirDotsAfterThem) {
    ScrollLayer* layer = make(2, {32, 24}, 0, false);
    layer->setPosition(8, 8);
    layer->setGlobalZOrder(2);
    scene_->addChild(layer);
    installCommandHandlersOnce(&installRecordWatch);  // after the layer's own handlers
    drawFrames(3);
    EXPECT_EQ(layer->getClipRect(), Rect(8, 8, 32, 24));
    {
        std::lock_guard<std::mutex> hold(g_seen.lock);
        EXPECT_EQ(g_seen.clip, Rect(8, 8, 32, 24));
        EXPECT_EQ(g_seen.globalZ, 2);
        EXPECT_EQ(g_seen.orderKey, layer->getDrawOrderKey());
        EXPECT_EQ((std::array<int, 3>{g_seen.pageCount, g_seen.current, g_seen.show}), (std::array<int, 3>{2, 1, 1}));
    }
    EXPECT_GE(g_seen.begins.load(), 1);
    EXPECT_EQ(g_seen.begins.load(), g_seen.ends.load());
    EXPECT_EQ(readPixel(10, 20), kRed);   // page 1 inside the layer
    EXPECT_EQ(readPixel(45, 20), kBlack);  // page 1 is wider, but clipped; page 2 lies beyond too
    EXPECT_EQ(readPixel(10, 35), kBlack);
    EXPECT_EQ(readPixel(5, 5), kBlack);
    // Dots at y 8 + ceil(24 / 8) = 11, 16 apart around the middle: the current page's white.
    EXPECT_EQ(readPixel(16, 11), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(32, 11), (Pixel{150, 150, 150, 255}));
    EXPECT_EQ(readPixel(24, 11), kRed);
    layer->setIsAction(false);
    layer->setCurrentLayer(1, false);
    drawFrames(2);
    EXPECT_EQ(readPixel(10, 20), kGreen);
    EXPECT_EQ(readPixel(16, 11), (Pixel{150, 150, 150, 255}));
    EXPECT_EQ(readPixel(32, 11), (Pixel{255, 255, 255, 255}));
    layer->setShowPagesIndicator(false);
    drawFrames(2);
    EXPECT_EQ(readPixel(32, 11), kGreen);

    // A clip rectangle from outside that misses the layer: no records, nothing drawn.
    layer->setClipRect(Rect(50, 40, 4, 4));
    drawFrames(1);
    const int begins = g_seen.begins.load();
    drawFrames(2);
    EXPECT_EQ(layer->getClipRect().size.width, 0);
    EXPECT_EQ(g_seen.begins.load(), begins);
    EXPECT_EQ(readPixel(10, 20), kBlack);
}

TEST_F(ScrollLayerPixels, PageStepsAndMoves) {
    ScrollLayer* layer = make(5, {400, 48}, 40, false);
    EXPECT_EQ(layer->getPageWidthStep(), 360);
    EXPECT_EQ(pageXs(*layer), (std::vector<float>{0, 360, 720, 1080, 1440}));
    layer->setIsAction(false);
    layer->moveToPage(3, false);
    EXPECT_EQ(pageXs(*layer), (std::vector<float>{-720, -360, 0, 360, 720}));
    EXPECT_EQ(starts_ + ends_, 0);
    // Indexes outside the pages do nothing.
    for (int index : {-1, 5}) layer->setCurrentLayer(index, true);
    EXPECT_EQ(layer->getCurrentPage(), 3);
    EXPECT_EQ(starts_ + ends_, 0);
    ScrollLayer* column = make(3, {64, 300}, 20, true);
    EXPECT_EQ(column->getPageHeightStep(), 280);
    column->setIsAction(false);
    column->moveToPage(2, false);
    EXPECT_EQ(column->getLayer(0)->getPosition().y, 280);
    EXPECT_EQ(column->getLayer(2)->getPosition().y, -280);

    // Adding and removing pages lays them out again around the current one.
    layer->removeLayerAtIndex(0);
    EXPECT_EQ(pageXs(*layer), (std::vector<float>{-720, -360, 0, 360}));
    layer->removeAllLayers();
    EXPECT_EQ(layer->getTotalLayer(), 0);
    EXPECT_EQ(layer->getCurrentPage(), 1);
}

TEST_F(ScrollLayerPixels, DragsTurnPagesByTheirLength) {
    ScrollLayer* layer = make(3, {64, 48}, 0, false);
    scene_->addChild(layer);
    layer->setIsAction(false);
    struct Case {
        float from;
        std::initializer_list<float> moves;
        float to;
        int page;  // after starting on page 2
    } cases[] = {
        {300, {}, 199, 3},         // -101 turns to the next page
        {300, {}, 200, 2},         // -100 stays
        {300, {}, 401, 1},         // +101 to the previous page
        {300, {330}, 431, 1},      // after a slide started at 330, +101 from there
        {300, {330}, 430, 2},
    };
    for (const Case& c : cases) {
        layer->moveToPage(2, false);
        starts_ = ends_ = 0;
        finger_.drag(c.from, c.moves, c.to);
        EXPECT_EQ(layer->getCurrentPage(), c.page) << c.from << " to " << c.to;
        // Every release turns with the callbacks, the slide's own start included.
        EXPECT_EQ(starts_, c.moves.size() ? 2 : 1);
        EXPECT_EQ(ends_, 1);
    }
    // Dragging left from the last page snaps back to it.
    layer->moveToPage(3, false);
    finger_.drag(300, {}, 100);
    EXPECT_EQ(layer->getCurrentPage(), 3);

    // 29 points do not slide; 30 do, from that point: the pages follow the finger after it.
    layer->moveToPage(2, false);
    finger_.at(kTouchBegan, 300);
    finger_.at(kTouchMoved, 271);
    EXPECT_EQ(pageXs(*layer), (std::vector<float>{-64, 0, 64}));
    finger_.at(kTouchMoved, 270);
    finger_.at(kTouchMoved, 260);
    EXPECT_EQ(pageXs(*layer), (std::vector<float>{-74, -10, 54}));
    finger_.at(kTouchEnded, 260);
    EXPECT_EQ(layer->getCurrentPage(), 2);

    // A tap, animated: the start at once, the end once the first page has moved.
    layer->setIsAction(true);
    starts_ = ends_ = 0;
    finger_.drag(300, {}, 300);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(ends_, 0);
    ASSERT_TRUE(stepUntil([&] { drawFrames(1); }, [&] { return ends_ == 1; }));
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(pageXs(*layer), (std::vector<float>{-64, 0, 64}));
}

TEST_F(ScrollLayerPixels, CustomIconsFollowTheCurrentPage) {
    platform::test::TempFolder folder;
    writeCellImage(folder.path() + "/on.png", 1, 1, {kGreen});
    writeCellImage(folder.path() + "/off.png", 1, 1, {kBlue});
    ScrollLayer* layer = make(3, {64, 48}, 0, false);
    layer->setIsAction(false);
    layer->moveToPage(2, false);
    layer->setCustomizedPagesIndicator(folder.path() + "/on.png", folder.path() + "/off.png");
    EXPECT_FALSE(layer->isShowPagesIndicator());
    const auto& icons = layer->getIndicatorSprites();
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_EQ(icons[3]->getTag(), 6);
    EXPECT_EQ((std::vector<bool>{icons[0]->isVisible(), icons[1]->isVisible(), icons[2]->isVisible()}),
              (std::vector<bool>{true, false, true}));
    // Around x 32, 16 apart, at y ceil(48 / 8) = 6; the active icon on the current page's place.
    EXPECT_EQ(icons[0]->getPosition(), Vec2(16, 6));
    EXPECT_EQ(icons[3]->getPosition(), Vec2(32, 6));
    layer->setCurrentLayer(0, true);
    EXPECT_EQ((std::vector<bool>{icons[0]->isVisible(), icons[1]->isVisible(), icons[2]->isVisible()}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(icons[3]->getPosition(), Vec2(16, 6));
    // Pages added after the icons: moving to them skips the icons that do not exist.
    layer->addLayer(this->layer(kRed, 0, 0, 64, 48));
    layer->setCurrentLayer(3, false);
    EXPECT_EQ(layer->getCurrentPage(), 4);
    layer->setCurrentLayer(1, false);
    EXPECT_FALSE(icons[1]->isVisible());
}

TEST(ScrollLayerRecords, HandlersAnswerTheirLayoutSizes) {
    for (auto [handler, size] : {std::pair{&RCMD_ScrollLayerBegin_impl, ScrollLayerBeginRecord::kSize},
                                 {&RCMD_ScrollLayerEnd_impl, ScrollLayerEndRecord::kSize}}) {
        const std::vector<std::uint8_t> record(size, 0);
        EXPECT_EQ(handler(record.data()), size);
        EXPECT_EQ(size % 4, 0u);
    }
}

}  // namespace
}  // namespace engine::testing
