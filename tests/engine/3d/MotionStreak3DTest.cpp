// The 3D motion streak: the twin's sample history (capacity, fading, the samples a move adds,
// cuts and stops), the records a visit writes, the weakly held nodes, and the ribbon between two
// moving nodes on the real render thread.
#include <cmath>

#include "engine/2d/SceneServices.h"
#include "engine/3d/MotionStreak3D.h"
#include "engine/3d/MotionStreak3DProxy.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 1.0f / 60;

class MotionStreak3DTest : public RenderGroupPixels {
protected:
    void TearDown() override {
        for (Ref* r : kept_) r->release();
        RenderGroupPixels::TearDown();
    }
    Texture2D* texture(bool premultiplied = false) {
        Image* image = new Image();
        const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
        EXPECT_TRUE(image->initWithRawData(white.data(), white.size(), 4, 4, 8, premultiplied));
        Texture2D* t = TextureCache::getInstance()->addImageFromImage(image, premultiplied ? "white-pm" : "white");
        image->release();
        return t;
    }
    Node* node(float x, float y) {
        Node* n = Node::create();
        n->setPosition(x, y);
        scene_->addChild(n);
        return n;
    }
    MotionStreak3D* streak(Node* a, Node* b, float fade = 1, float minSeg = -1) {
        MotionStreak3D* s = MotionStreak3D::create(a, b, fade, minSeg, Color3B(255, 255, 255), texture());
        if (s) scene_->addChild(s);
        return s;
    }
    // A bare twin, initialised for 60 frames per second and started.
    MotionStreak3DProxy* twin(float fade = 1, float minSeg = 1) {
        auto* t = new MotionStreak3DProxy();
        onRenderThread([&] {
            t->init(fade, minSeg, kFrame);
            t->start();
        });
        twins_.push_back(t);
        return t;
    }
    void update(MotionStreak3DProxy* t, Vec3 a, Vec3 b, float dt = kFrame) {
        onRenderThread([&] { t->update(dt, Color3B(10, 20, 30), a, b); });
    }
    ~MotionStreak3DTest() override {
        for (MotionStreak3DProxy* t : twins_) delete t;
    }

    std::vector<Ref*> kept_;
    std::vector<MotionStreak3DProxy*> twins_;
};

TEST_F(MotionStreak3DTest, CapacityFollowsTheFadeAndTheFrameRate) {
    struct Case {
        float fade, minSeg;
        int samples;
        float minSegSquared;
    } cases[] = {{1, -1, 62, 9}, {0.5f, 2, 32, 4}, {2, 0.5f, 122, 0.25f}};
    for (const Case& c : cases) {
        MotionStreak3DProxy* t = twin(c.fade, c.minSeg);
        EXPECT_EQ(t->getMaxSamples(), c.samples) << c.fade;
        EXPECT_EQ(t->getMinSegSquared(), c.minSegSquared) << c.fade;
    }
}

TEST_F(MotionStreak3DTest, AStillNodeAddsOneSampleThatFades) {
    MotionStreak3DProxy* t = twin(1, 1);
    update(t, {0, 0, 0}, {0, 10, 0});
    ASSERT_EQ(t->getSampleCount(), 1u);
    EXPECT_EQ(t->colour(0, 0), Color4B(10, 20, 30, 255));
    // Moving less than the minimum segment adds nothing; the one sample fades.
    update(t, {0.5f, 0, 0}, {0.5f, 10, 0}, 0.5f);
    EXPECT_EQ(t->getSampleCount(), 1u);
    EXPECT_EQ(t->colour(0, 1).a, 127);
    EXPECT_FLOAT_EQ(t->life(0), 0.5f);
    // It dies; an empty history takes the node's point again, so a still node never makes the
    // two samples a ribbon needs.
    update(t, {0.5f, 0, 0}, {0.5f, 10, 0}, 0.5f);
    ASSERT_EQ(t->getSampleCount(), 1u);
    EXPECT_EQ(t->point(0, 0), (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(t->life(0), 1.0f);
}

TEST_F(MotionStreak3DTest, AJumpIsFilledWithSamplesEndingAtTheNodes) {
    struct Case {
        float distance;  // in minimum segments, from the second sample
        std::uint32_t added;
    } cases[] = {{10, 10}, {1.5f, 1}, {300, 60}, {256, 60}};
    for (const Case& c : cases) {
        MotionStreak3DProxy* t = twin(1, 1);
        update(t, {0, 0, 0}, {0, 5, 0});
        update(t, {1, 0, 0}, {1, 5, 0});
        ASSERT_EQ(t->getSampleCount(), 2u);
        const Vec3 a{1 + c.distance, 0, 0}, b{1 + c.distance, 5, 0};
        update(t, a, b);
        ASSERT_EQ(t->getSampleCount(), 2 + c.added) << c.distance;
        const std::uint32_t last = t->getSampleCount() - 1;
        EXPECT_EQ(t->point(last, 0), a) << c.distance;
        EXPECT_EQ(t->point(last, 1), b) << c.distance;
        // The filled samples advance along the ribbon's direction, one step apart.
        if (c.added == 10) {
            for (std::uint32_t i = 2; i < last; ++i) {
                EXPECT_NEAR(t->point(i, 0).x, 1 + float(i - 1), 1e-3f) << i;
                EXPECT_NEAR(t->point(i, 1).y, 5, 1e-4f) << i;
            }
        }
        // Texture coordinates run from 0 along the samples.
        EXPECT_EQ(t->texCoord(last, 0), Vec2(0, float(last) / float(last + 1)));
        EXPECT_EQ(t->texCoord(last, 1).x, 1.0f);
    }
}

TEST_F(MotionStreak3DTest, AFullHistoryLosesItsFourOldestSamples) {
    MotionStreak3DProxy* t = twin(0.5f, 1);  // 32 samples
    for (int i = 0; i < 29; ++i) update(t, {float(i), 0, 0}, {float(i), 1, 0}, 0);
    ASSERT_EQ(t->getSampleCount(), 29u);
    update(t, {29, 0, 0}, {29, 1, 0}, 0);
    // 29 > 32 - 4: samples 0 to 3 die, one is added.
    ASSERT_EQ(t->getSampleCount(), 26u);
    EXPECT_EQ(t->point(0, 0).x, 4.0f);
    EXPECT_EQ(t->point(25, 0).x, 29.0f);
}

TEST_F(MotionStreak3DTest, StopsCutOrClearTheRibbon) {
    MotionStreak3DProxy* t = twin(1, 1);
    update(t, {0, 0, 0}, {0, 1, 0});
    update(t, {2, 0, 0}, {2, 1, 0});
    // Stopped without removing: nothing is added, and the oldest live sample is cut once.
    onRenderThread([&] { t->stop(false); });
    update(t, {4, 0, 0}, {4, 1, 0});
    ASSERT_EQ(t->getSampleCount(), 2u);
    EXPECT_EQ(t->colour(0, 0).a, 0);
    EXPECT_EQ(t->colour(1, 0).a, 250);  // 1 - 2/60, truncated
    update(t, {4, 0, 0}, {4, 1, 0});
    EXPECT_EQ(t->colour(0, 0).a, 242);  // 1 - 3/60, truncated
    // Stopped and started again: the cut also makes the samples of that update transparent.
    onRenderThread([&] { t->stop(false); t->start(); });
    update(t, {3, 0, 0}, {3, 1, 0});
    ASSERT_EQ(t->getSampleCount(), 3u);
    EXPECT_EQ(t->colour(0, 0).a, 0);
    EXPECT_EQ(t->colour(2, 0).a, 0);
    EXPECT_EQ(t->colour(2, 1).a, 0);
    update(t, {4, 0, 0}, {4, 1, 0});
    ASSERT_EQ(t->getSampleCount(), 4u);
    EXPECT_EQ(t->colour(3, 0).a, 255);
    // With removeExist the ribbon goes at once; a start begins a new one with a single sample.
    onRenderThread([&] { t->stop(true); });
    update(t, {20, 0, 0}, {20, 1, 0});
    EXPECT_EQ(t->getSampleCount(), 0u);
    onRenderThread([&] { t->start(); });
    update(t, {40, 0, 0}, {40, 1, 0});
    ASSERT_EQ(t->getSampleCount(), 1u);
    EXPECT_EQ(t->point(0, 0), (Vec3{40, 0, 0}));
    EXPECT_EQ(t->colour(0, 0).a, 255);
}

TEST_F(MotionStreak3DTest, VisitsWriteTheNodesWorldPoints) {
    Node* parent = node(100, 0);
    parent->setScale(2);
    Node* tip = Node::create();
    tip->setPosition(5, 5);
    parent->addChild(tip);
    Node* hilt = node(10, 20);
    MotionStreak3D* s = streak(hilt, tip);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getBlendFunc(), (SpriteBlendFunc{770, 771}));
    s->setOpacity(200);
    EXPECT_EQ(s->getOpacity(), 0);
    s->setColor(Color3B(1, 2, 3));
    s->update(0.25f);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    const std::uint32_t at = buffer->getUsedSize();
    s->visit(Mat4(), 0);
    using U = MotionStreak3DUpdateRecord;
    const std::uint8_t* update = buffer->dataAt(at, U::kSize);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(readCommandHeader(update).id, 63);
    EXPECT_EQ(readCommandHeader(update).flag, 1);
    EXPECT_EQ(readCommandField<MotionStreak3DProxy*>(update, U::kProxy), s->getProxy());
    EXPECT_EQ(readCommandField<float>(update, U::kDelta), 0.25f);
    EXPECT_EQ(update[U::kColor + 2], 3);
    EXPECT_EQ(readCommandField<Vec3>(update, U::kPoint1), (Vec3{10, 20, 0}));
    EXPECT_EQ(readCommandField<Vec3>(update, U::kPoint2), (Vec3{110, 10, 0}));
    using D = MotionStreak3DDrawRecord;
    const std::uint8_t* draw = buffer->dataAt(at + U::kSize, D::kSize);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(readCommandHeader(draw).id, 64);
    EXPECT_EQ(readCommandField<std::uint32_t>(draw, D::kFlags) & 0x30u, 0x10u);
    EXPECT_EQ(readCommandField<Texture2DProxy*>(draw, D::kTexture), s->getTexture()->getProxy());
    EXPECT_EQ(draw[D::kIs3D], 1);
    // Without depth test the visit marks it for the list after the global-Z-0 one.
    s->setNoDepthTest(true, false);
    const std::uint32_t next = buffer->getUsedSize();
    s->visit(Mat4(), 0);
    EXPECT_EQ(readCommandField<std::uint32_t>(buffer->dataAt(next + U::kSize, D::kSize), D::kFlags) & 0x30u, 0x20u);

    // A premultiplied texture switches the blend function; the same texture changes nothing.
    s->setBlendFunc({770, 1});
    s->setTexture(s->getTexture());
    EXPECT_EQ(s->getBlendFunc(), (SpriteBlendFunc{770, 1}));
    s->setTexture(texture(true));
    EXPECT_EQ(s->getBlendFunc(), (SpriteBlendFunc{1, 771}));
}

TEST_F(MotionStreak3DTest, BadParametersAreRefused) {
    Node* a = node(0, 0);
    CapturedErrors errors;
    EXPECT_EQ(MotionStreak3D::create(a, nullptr, 1, -1, Color3B(), texture()), nullptr);
    EXPECT_EQ(MotionStreak3D::create(a, a, 0, -1, Color3B(), texture()), nullptr);
    EXPECT_EQ(MotionStreak3D::create(a, a, -1, -1, Color3B(), texture()), nullptr);
    EXPECT_EQ(errors.count("ERROR:Motion Streak has not pass a valid param."), 3);
}

TEST_F(MotionStreak3DTest, TheStripBetweenTwoMovingNodesShows) {
    Node* low = node(4, 8);
    Node* high = node(4, 40);
    MotionStreak3D* s = streak(low, high, 10, 2);
    ASSERT_NE(s, nullptr);
    s->start();
    for (float x = 4; x <= 56; x += 4) {
        low->setPosition(x, 8);
        high->setPosition(x, 40);
        runFrameAndWait();
    }
    runFrameAndWait();
    // The ribbon swept x 4 to 56 between y 8 and 40, nearly opaque white; outside it, black.
    for (int x : {8, 30, 50}) {
        const Pixel p = readPixel(x, 24);
        EXPECT_GT(p.r, 230) << x;
        EXPECT_GT(p.b, 230) << x;
    }
    EXPECT_EQ(readPixel(30, 44), kBlack);
    EXPECT_EQ(readPixel(60, 24), kBlack);
    std::uint32_t samples = 0;
    onRenderThread([&] { samples = s->getProxy()->getSampleCount(); });
    EXPECT_GE(samples, 14u);
}

TEST_F(MotionStreak3DTest, ANodeThatDiesStopsTheSamplingAndTheRibbonFades) {
    Node* low = node(4, 8);
    Node* high = Node::create();
    high->retain();
    high->setPosition(4, 40);
    scene_->addChild(high);
    MotionStreak3D* s = streak(low, high, 0.05f, 1);
    ASSERT_NE(s, nullptr);
    s->start();
    auto samples = [&] {
        std::uint32_t n = 0;
        onRenderThread([&] { n = s->getProxy()->getSampleCount(); });
        return n;
    };
    low->setPosition(10, 8);
    runFrameAndWait();
    runFrameAndWait();
    ASSERT_GT(samples(), 0u);
    high->removeFromParent();
    high->release();  // gone: its weak reference is cleared
    // The low node keeps moving, but no sample is added any more: what is there fades out.
    float x = 10;
    EXPECT_TRUE(stepUntil(
        [&] {
            low->setPosition(x += 5, 8);
            runFrameAndWait();
        },
        [&] { return samples() == 0; }));
    low->setPosition(x += 5, 8);
    runFrameAndWait();
    EXPECT_EQ(samples(), 0u);
}

}  // namespace
}  // namespace engine::testing
