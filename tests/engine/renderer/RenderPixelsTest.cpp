// Drawing on the real render thread into the default frame buffer: commands queued by a render
// task are drawn by the frame's render record in the fixed list order, batched by material id,
// and the pixels read back show the colours that order gives.
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Director.h"
#include "engine/renderer/BuiltinMatrices.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Texture2DProxy.h"
#include "tests/engine/renderer/CountingGL.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine {
namespace {

using testing::glCalls;
using testing::Pixel;

const dmath::Mat4& identity() {
    static const dmath::Mat4 m;
    return m;
}

struct ColouredQuad {
    V3F_C4B_T2F_Quad quad;
    QuadCommand command;

    // A quad over the normalised rectangle, in one colour.
    ColouredQuad(float left, float bottom, float right, float top, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto corner = [&](float x, float y) { return V3F_C4B_T2F{x, y, 0, r, g, b, 255, 0, 0}; };
        quad = {corner(left, top), corner(left, bottom), corner(right, top), corner(right, bottom)};
    }
    void queue(float globalZ, std::uint32_t flags, BlendFunc blend, Texture2DProxy* white, GLProgramState* state) {
        command.init(globalZ, white, state, blend, &quad, 1, nullptr, identity(), flags);
        RenderQueues::getInstance()->addCommand(&command);
    }
};

// Quads in normalised device coordinates (identity projection) with a white texture, over a
// black clear colour.
class RenderPixelsTest : public testing::RenderThreadTest {
protected:
    void SetUp() override {
        RenderThreadTest::SetUp();
        director()->setClearColor(0, 0, 0, 1);
        onRenderThread([this] {
            rendererProjection_ = builtinMatrices().projection;
            builtinMatrices().projection = &identity;
            white_ = createWhiteTextureProxy();
        });
        ASSERT_NE(white_, nullptr);
    }
    // The accessor is the process's: the test's goes with the test.
    void TearDown() override {
        onRenderThread([this] {
            if (rendererProjection_) builtinMatrices().projection = rendererProjection_;
            if (white_) white_->release();
        });
        RenderThreadTest::TearDown();
    }
    // Queues on the render thread with the position-texture-colour program, then draws a frame.
    void drawFrame(std::function<void(Texture2DProxy* white, GLProgramState* state)> queue) {
        ThreadTaskManager::getInstance()->postRenderTask([this, &queue] {
            GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionTextureColor_noMVP);
            ASSERT_NE(state, nullptr);
            queue(white_, state);
        });
        runFrameAndWait();
    }

    Texture2DProxy* white_ = nullptr;
    const dmath::Mat4& (*rendererProjection_)() = nullptr;
};

TEST_F(RenderPixelsTest, ListOrderAndMaterialBatchesShowInThePixels) {
    constexpr BlendFunc kOpaque{GL_ONE, GL_ZERO};
    constexpr BlendFunc kPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // Quadrants in normalised device coordinates.
    ColouredQuad redOverBL(-1, -1, 0, 0, 255, 0, 0), greenBL(-1, -1, 0, 0, 0, 255, 0);
    ColouredQuad redUnderBR(0, -1, 1, 0, 255, 0, 0), greenBR(0, -1, 1, 0, 0, 255, 0);
    ColouredQuad blue3DTL(-1, 0, 0, 1, 0, 0, 255), greenTL(-1, 0, 0, 1, 0, 255, 0);
    ColouredQuad blueOverlayTR(0, 0, 1, 1, 0, 0, 255), greenTR(0, 0, 1, 1, 0, 255, 0);
    testing::CountingGL counting(true);
    drawFrame([&](Texture2DProxy* white, GLProgramState* state) {
        // Added out of drawing order: the queues sort them.
        redOverBL.queue(2, 0, kOpaque, white, state);
        blueOverlayTR.queue(0, 0x20, kOpaque, white, state);
        greenBL.queue(0, 0, kOpaque, white, state);
        greenBR.queue(0, 0, kPremultiplied, white, state);
        greenTL.queue(0, 0, kOpaque, white, state);
        greenTR.queue(0, 0, kOpaque, white, state);
        blue3DTL.queue(0, 0x10, kOpaque, white, state);
        redUnderBR.queue(-1, 0, kOpaque, white, state);
    });

    const int left = kWidth / 4, right = 3 * kWidth / 4, bottom = kHeight / 4, top = 3 * kHeight / 4;
    EXPECT_EQ(readPixel(left, bottom), (Pixel{255, 0, 0, 255})) << "positive Z over zero Z";
    EXPECT_EQ(readPixel(right, bottom), (Pixel{0, 255, 0, 255})) << "zero Z over negative Z";
    EXPECT_EQ(readPixel(left, top), (Pixel{0, 255, 0, 255})) << "2D zero Z over the 3D list";
    EXPECT_EQ(readPixel(right, top), (Pixel{0, 0, 255, 255})) << "the overlay over zero Z";
    // Lists of one command each (Z -1, 3D, overlay, Z 2) and the zero-Z list, whose materials run
    // opaque, premultiplied, opaque, opaque: three batches there, not two.
    EXPECT_EQ(glCalls().count("drawElements"), 7);
}

TEST_F(RenderPixelsTest, QuadsOnBothSidesOfAFullVertexArrayDraw) {
    // 10,000 quads of one material: the vertex array holds 8192 of them, so quad 8192 starts a
    // second flush whose indices count from zero again. The quads at the ends of each flush cover
    // a quadrant each; every other quad has no area.
    constexpr int kQuads = 10000, kPerFlush = TriangleBatcher::kVboSize / 4;
    constexpr BlendFunc kOpaque{GL_ONE, GL_ZERO};
    std::vector<std::unique_ptr<ColouredQuad>> quads;
    for (int i = 0; i < kQuads; ++i) {
        if (i == 0)
            quads.push_back(std::make_unique<ColouredQuad>(-1, 0, 0, 1, 255, 255, 0));
        else if (i == kPerFlush - 1)
            quads.push_back(std::make_unique<ColouredQuad>(-1, -1, 0, 0, 255, 0, 0));
        else if (i == kPerFlush)
            quads.push_back(std::make_unique<ColouredQuad>(0, -1, 1, 0, 0, 255, 0));
        else if (i == kQuads - 1)
            quads.push_back(std::make_unique<ColouredQuad>(0, 0, 1, 1, 0, 0, 255));
        else
            quads.push_back(std::make_unique<ColouredQuad>(0.5f, 0.5f, 0.5f, 0.5f, 255, 255, 255));
    }
    testing::CountingGL counting(true);
    drawFrame([&](Texture2DProxy* white, GLProgramState* state) {
        for (auto& quad : quads) quad->queue(0, 0, kOpaque, white, state);
    });

    const int left = kWidth / 4, right = 3 * kWidth / 4, bottom = kHeight / 4, top = 3 * kHeight / 4;
    EXPECT_EQ(readPixel(left, top), (Pixel{255, 255, 0, 255})) << "the first quad";
    EXPECT_EQ(readPixel(left, bottom), (Pixel{255, 0, 0, 255})) << "the last quad of the full array";
    EXPECT_EQ(readPixel(right, bottom), (Pixel{0, 255, 0, 255})) << "the first quad of the second flush";
    EXPECT_EQ(readPixel(right, top), (Pixel{0, 0, 255, 255})) << "the last quad";
    EXPECT_EQ(glCalls().count("drawElements"), 2);
}

}  // namespace
}  // namespace engine
