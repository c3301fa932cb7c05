// Drawing on the real render thread into the default frame buffer: commands queued by a render
// task are drawn by the frame's render record in the fixed list order, batched by material id,
// and the pixels read back show the colours that order gives.
#include <memory>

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

class RenderPixelsTest : public testing::RenderThreadTest {};

TEST_F(RenderPixelsTest, ListOrderAndMaterialBatchesShowInThePixels) {
    constexpr BlendFunc kOpaque{GL_ONE, GL_ZERO};
    constexpr BlendFunc kPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // Quadrants in normalised device coordinates.
    ColouredQuad redOverBL(-1, -1, 0, 0, 255, 0, 0), greenBL(-1, -1, 0, 0, 0, 255, 0);
    ColouredQuad redUnderBR(0, -1, 1, 0, 255, 0, 0), greenBR(0, -1, 1, 0, 0, 255, 0);
    ColouredQuad blue3DTL(-1, 0, 0, 1, 0, 0, 255), greenTL(-1, 0, 0, 1, 0, 255, 0);
    ColouredQuad blueOverlayTR(0, 0, 1, 1, 0, 0, 255), greenTR(0, 0, 1, 1, 0, 255, 0);
    Texture2DProxy* white = nullptr;

    director()->setClearColor(0, 0, 0, 1);
    onRenderThread([&] {
        builtinMatrices().projection = &identity;
        white = createWhiteTextureProxy();
    });
    ASSERT_NE(white, nullptr);
    testing::CountingGL counting(true);
    ThreadTaskManager::getInstance()->postRenderTask([&] {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionTextureColor_noMVP);
        ASSERT_NE(state, nullptr);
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
    runFrameAndWait();

    const int left = kWidth / 4, right = 3 * kWidth / 4, bottom = kHeight / 4, top = 3 * kHeight / 4;
    EXPECT_EQ(readPixel(left, bottom), (Pixel{255, 0, 0, 255})) << "positive Z over zero Z";
    EXPECT_EQ(readPixel(right, bottom), (Pixel{0, 255, 0, 255})) << "zero Z over negative Z";
    EXPECT_EQ(readPixel(left, top), (Pixel{0, 255, 0, 255})) << "2D zero Z over the 3D list";
    EXPECT_EQ(readPixel(right, top), (Pixel{0, 0, 255, 255})) << "the overlay over zero Z";
    // Lists of one command each (Z -1, 3D, overlay, Z 2) and the zero-Z list, whose materials run
    // opaque, premultiplied, opaque, opaque: three batches there, not two.
    EXPECT_EQ(glCalls().count("drawElements"), 7);
    onRenderThread([&] { white->release(); });
}

}  // namespace
}  // namespace engine
