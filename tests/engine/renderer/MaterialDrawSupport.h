/*
 * Draws a quad with a material program on the render thread and reads the resulting pixels back. A
 * test fills a holder and optional settings, gets a program state from build(), sets further
 * uniforms on it inside onRenderThread(), and passes it to draw(), which runs one frame; pixelAt()
 * then reads that frame. Holders, states and textures belong to the fixture, which lets go of them
 * on the render thread in TearDown(). The projection built-in is redirected to a matrix that tests
 * may change before drawing.
 */
#pragma once
// Material-program tests: building passes on the render thread and drawing a hand-made quad
// with the returned program state through a custom command, read back as the frame shows it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Director.h"
#include "engine/renderer/BuiltinMatrices.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialHolderRT.h"
#include "engine/renderer/MaterialProgramAssembly.h"
#include "engine/renderer/MeshEffectSettings.h"
#include "engine/renderer/Texture2DProxy.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine::testing {

// Eight floats in a row, 32 bytes. draw() passes the struct's size as stride and points attributes
// 0, 2 and 6 at its three members.
struct MeshVertex {
    float position[3];
    float uv[2];
    float normal[3];
};
using MeshQuad = std::array<MeshVertex, 4>;

// A rectangle in normalised device coordinates at depth z, facing +z, in strip order.
inline MeshQuad quadAt(float left, float bottom, float right, float top, float z = 0.0f,
                       std::array<float, 3> normal = {0, 0, 1}) {
    auto v = [&](float x, float y, float u, float t) {
        return MeshVertex{{x, y, z}, {u, t}, {normal[0], normal[1], normal[2]}};
    };
    // The v coordinate is 1 at the bottom edge and 0 at the top, so the first row of a texture
    // shows at the top of the quad.
    return {v(left, bottom, 0, 1), v(right, bottom, 1, 1), v(left, top, 0, 0), v(right, top, 1, 0)};
}

// A fake of the global effect manager's shadow values.
struct FakeShadowSettings : ShadowSettingsSource {
    float fade = 0.0f;
    int type = 0;
    int width = 0, height = 0;
    float shadowFadeFactor() const override { return fade; }
    int shadowType() const override { return type; }
    int shadowTextureWidth() const override { return width; }
    int shadowTextureHeight() const override { return height; }
};

class MaterialDrawTest : public RenderThreadTest {
protected:
    void SetUp() override {
        RenderThreadTest::SetUp();
        // Opaque black, so that a pixel nothing was drawn to reads as 0, 0, 0.
        director()->setClearColor(0, 0, 0, 1);
        // The matrix is static and outlives a test; without this reset a projection set by one
        // test would carry over to the next.
        projectionMatrix() = dmath::Mat4();
        onRenderThread([this] {
            ownProjection_ = builtinMatrices().projection;
            builtinMatrices().projection = &projection;
        });
    }
    void TearDown() override {
        onRenderThread([this] {
            // The renderer's projection again, for the later tests of the program.
            builtinMatrices().projection = ownProjection_;
            // The source may be a member of the test fixture, so the pointer to it is cleared
            // before that object is destroyed.
            setShadowSettingsSource(nullptr);
            holders_.clear();
            for (GLProgramState* state : states_) state->release();
            for (Texture2DProxy* texture : textures_) texture->release();
            states_.clear();
            textures_.clear();
        });
        RenderThreadTest::TearDown();
    }

    static dmath::Mat4& projectionMatrix() {
        // A static local because the built-in is a plain function pointer, which cannot carry a
        // fixture object.
        static dmath::Mat4 matrix;
        return matrix;
    }
    static const dmath::Mat4& projection() { return projectionMatrix(); }

    // Released with the test.
    MaterialHolderRT* holder() { return holders_.emplace_back(std::make_unique<MaterialHolderRT>()).get(); }

    GLProgramState* build(unsigned type, MeshEffectSettings* settings, MaterialHolderRT* holder,
                          bool effectsPass = false, bool skinned = false, bool tangents = false, bool secondUV = false) {
        GLProgramState* state = nullptr;
        onRenderThread([&] {
            state = createMaterialProgramState(type, skinned, tangents, secondUV, settings, holder, effectsPass);
            if (state) {
                // Holds the state beyond this task; TearDown() gives the reference back.
                state->retain();
                states_.push_back(state);
                // White, so that the colour uniform leaves the material's own result unscaled
                // unless a test sets another value.
                state->setUniformVec4("u_color", 1, 1, 1, 1);
            }
        });
        return state;
    }

    // RGBA rows from the top; nearest filtering.
    Texture2DProxy* texture(int width, int height, const std::vector<std::uint8_t>& rgba, GLenum wrap = GL_CLAMP_TO_EDGE) {
        Texture2DProxy* twin = nullptr;
        onRenderThread([&] {
            // The reference from new is the one TearDown() releases, so a test must not release
            // the texture itself.
            twin = new Texture2DProxy();
            twin->initWithData(rgba.data(), rgba.size(), PixelFormat::RGBA8888, width, height,
                               TextureSize{float(width), float(height)});
            TexParams params{GL_NEAREST, GL_NEAREST, wrap, wrap};
            twin->setTexParameters(params);
            textures_.push_back(twin);
        });
        return twin;
    }
    Texture2DProxy* solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return texture(1, 1, {r, g, b, a});
    }

    // Draws the quad with the state (and CC_Texture0, when given) in one frame.
    void draw(GLProgramState* state, const MeshQuad& quad, Texture2DProxy* texture0 = nullptr) {
        ASSERT_NE(state, nullptr);
        auto command = std::make_shared<CustomCommand>();
        // The render thread reads the vertices later than this call builds them, so the command
        // shares ownership of a copy.
        auto vertices = std::make_shared<MeshQuad>(quad);
        command->func = [state, vertices, texture0] {
            static const dmath::Mat4 identity;
            GL::bindVAO(0);
            // The attribute pointers below are addresses in client memory. With a buffer bound, GL
            // would read them as offsets into it.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // One and zero store the shader's output unblended, alpha included, so a pixel can be
            // compared with the computed value directly.
            GL::blendFunc(GL_ONE, GL_ZERO);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            state->apply(identity);
            // Bound after apply(), so that this texture is the one left on unit 0.
            if (texture0) GL::bindTexture2DN(0, texture0->getName());
            // Bits 0, 2 and 6: 1 + 4 + 64, the three attributes set up below.
            GL::enableVertexAttribs(1u << 0 | 1u << 2 | 1u << 6);
            const MeshVertex* v = vertices->data();
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), v->position);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), v->uv);
            glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), v->normal);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        };
        ThreadTaskManager::getInstance()->postRenderTask([command] {
            command->init(0);
            RenderQueues::getInstance()->addCommand(command.get());
        });
        runFrameAndWait();
        // An empty task as a barrier: once it returns, the render thread has passed the work
        // queued before it. The queue got only a raw pointer, so the command must stay alive until
        // then.
        onRenderThread([command] {});
    }

    // The pixel under normalised device coordinates.
    Pixel pixelAt(float x, float y) {
        // Maps -1..1 to 0..size. At a width of 200, x = 0.5 gives column 150; x = 1 would give
        // 200, one past the last column, so coordinates stay below 1.
        return readPixel(static_cast<int>((x * 0.5f + 0.5f) * kWidth), static_cast<int>((y * 0.5f + 0.5f) * kHeight));
    }
    // NDC of the centre of the pixel pixelAt(x, y) reads.
    static std::array<float, 2> centreOf(float x, float y) {
        const int px = static_cast<int>((x * 0.5f + 0.5f) * kWidth), py = static_cast<int>((y * 0.5f + 0.5f) * kHeight);
        // The way back from the pixel's middle: column 150 of 200 gives 150.5 / 200 x 2 - 1 =
        // 0.505, not the 0.5 asked for. Formulas evaluated on the CPU need this exact position.
        return {(px + 0.5f) / kWidth * 2 - 1, (py + 0.5f) / kHeight * 2 - 1};
    }

private:
    // Held through pointers, so that the addresses holder() handed out stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<MaterialHolderRT>> holders_;
    std::vector<GLProgramState*> states_;
    const dmath::Mat4& (*ownProjection_)() = nullptr;
    std::vector<Texture2DProxy*> textures_;
};

// Channels within 2/255 of the expected colour in [0, 1].
inline ::testing::AssertionResult near(const Pixel& pixel, float r, float g, float b) {
    // For 0.5 the wanted value is 127.5, so bytes from 126 to 129 pass.
    auto off = [](std::uint8_t got, float want) { return std::abs(got - want * 255.0f) > 2.0f; };
    if (off(pixel.r, r) || off(pixel.g, g) || off(pixel.b, b))
        return ::testing::AssertionFailure() << "got (" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b)
                                             << ") want (" << r * 255 << ", " << g * 255 << ", " << b * 255 << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
