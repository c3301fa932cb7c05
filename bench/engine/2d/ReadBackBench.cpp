// Read-back of a 960 x 640 render texture on the render thread: newImage (rows turned top-down)
// and the screenshot's read-back with its row flip, against a bare glReadPixels of the same size
// (the anchor); the quick read-back through the two pixel-pack buffers and the direct one
// against a bare glReadPixels of the same BGRA bytes.
// Each iteration's GL work runs on the render thread and is timed there. Needs a display
// (xvfb-run -a).
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/RenderTextureProxy.h"
#include "engine/2d/Scene.h"
#include "engine/2d/ScreenShot.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLStateCache.h"

namespace engine {
namespace {

constexpr int kWidth = 960, kHeight = 640;

struct ReadBackWorld {
    Director* director = nullptr;
    RenderTexture* texture = nullptr;

    ReadBackWorld() {
        director = bench::startHiddenDirector("readback-bench", 64, 64);
        if (!director) return;
        texture = RenderTexture::create(kWidth, kHeight, 2);
        texture->retain();
        texture->beginWithClear(0.2f, 0.4f, 0.6f, 1.0f);
        texture->end();
        for (int i = 0; i < 3; ++i) {
            director->mainLoop();
            ThreadTaskManager::getInstance()->flushRenderThread();
        }
    }
};

ReadBackWorld& world() {
    static ReadBackWorld instance;
    return instance;
}

// Runs work on the render thread once per iteration and reports the time it took there.
template <class Work>
void onRenderThread(benchmark::State& state, Work work) {
    ReadBackWorld& w = world();
    if (!w.texture) return state.SkipWithError("no GL window");
    RenderTextureProxy* proxy = w.texture->getProxy();
    bench::timeOnRenderThread(state, [&] { work(*proxy); });
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// The anchor: one glReadPixels of the whole texture, nothing else.
void readAll(RenderTextureProxy& proxy, std::vector<std::uint8_t>& pixels, GLenum format = GL_RGBA) {
    const GLuint previous = GL::getBoundFramebuffer();
    GL::bindFramebuffer(proxy.getFBO());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, format, GL_UNSIGNED_BYTE, pixels.data());
    GL::bindFramebuffer(previous);
}

template <GLenum Format>
void BM_BareReadPixels(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    onRenderThread(state, [&](RenderTextureProxy& proxy) {
        readAll(proxy, pixels, Format);
        benchmark::DoNotOptimize(pixels.data());
    });
}
BENCHMARK(BM_BareReadPixels<GL_RGBA>)->Name("BM_BareReadPixels")->UseManualTime()->Unit(benchmark::kMillisecond);
// The quick read-back's bytes: the anchor of both quick read-backs.
BENCHMARK(BM_BareReadPixels<GL_BGRA>)->Name("BM_BareReadPixelsBGRA")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NewImageFlipped(benchmark::State& state) {
    onRenderThread(state, [](RenderTextureProxy& proxy) {
        Image* image = proxy.newImage(true, true);
        benchmark::DoNotOptimize(image);
        if (image) image->release();
    });
}
BENCHMARK(BM_NewImageFlipped)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScreenShotReadBack(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    onRenderThread(state, [&](RenderTextureProxy& proxy) {
        readAll(proxy, pixels);
        Image* image = screenShotImage(pixels.data(), kWidth, kHeight, 1.0f);
        benchmark::DoNotOptimize(image);
        if (image) image->release();
    });
}
BENCHMARK(BM_ScreenShotReadBack)->UseManualTime()->Unit(benchmark::kMillisecond);

template <bool PixelPackBuffers>
void BM_QuickReadBack(benchmark::State& state) {
    Configuration* configuration = Configuration::getInstance();
    const bool saved = configuration->supportsPBO();
    configuration->setSupportsPBO(PixelPackBuffers && saved);
    if (PixelPackBuffers && !saved) return state.SkipWithError("no pixel-pack buffers");
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    onRenderThread(state, [&](RenderTextureProxy& proxy) {
        int width = 0, height = 0;
        proxy.newImageDataQuick(width, height, false, pixels.data(), pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    });
    configuration->setSupportsPBO(saved);
}
BENCHMARK(BM_QuickReadBack<true>)->Name("BM_QuickReadBackPBO")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickReadBack<false>)->Name("BM_QuickReadBackDirect")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
