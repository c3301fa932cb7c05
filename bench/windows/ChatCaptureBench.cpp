// The chat window's capture read-back: each frame the 400 x 1080 chat render texture is read
// (capture mode 0) into the next of the chat window's two alternating capture buffers, against
// a bare glReadPixels of the same BGRA bytes (the anchor). Timed on the render thread. Needs a
// display (xvfb-run -a).
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/RenderTextureProxy.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLStateCache.h"
#include "windows/CaptureBuffers.h"

namespace engine {
namespace {

constexpr int kWidth = 400, kHeight = 1080;
// Four bytes a pixel: 400 * 1080 * 4 = 1728000.
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;

// texture stays null when the director does not start, and onRenderThread turns that into a
// skipped benchmark.
struct ChatTexture {
    RenderTexture* texture = nullptr;

    ChatTexture() {
        Director* director = bench::startHiddenDirector("chat-capture-bench", 64, 64);
        if (!director) return;
        texture = RenderTexture::create(kWidth, kHeight, 2, 0x88F0);
        texture->retain();
        texture->beginWithClear(0.1f, 0.5f, 0.9f, 1.0f);
        texture->end();
        // The clear is followed by three main loop turns, each with a render thread flush, before
        // anything is timed.
        for (int i = 0; i < 3; ++i) {
            director->mainLoop();
            ThreadTaskManager::getInstance()->flushRenderThread();
        }
    }
};

ChatTexture& chatTexture() {
    // Built on the first call and shared, so the director is started once for both benchmarks.
    static ChatTexture instance;
    return instance;
}

template <class Work>
void onRenderThread(benchmark::State& state, Work work) {
    ChatTexture& chat = chatTexture();
    if (!chat.texture) return state.SkipWithError("no GL window");
    RenderTextureProxy* proxy = chat.texture->getProxy();
    bench::timeOnRenderThread(state, [&] { work(*proxy); });
    // Has to follow the timing, since it uses the final iteration count.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}

void BM_BareReadPixels400x1080(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(kBytes);
    onRenderThread(state, [&](RenderTextureProxy& proxy) {
        // The binding is put back after the read, so later rendering finds the framebuffer it
        // left.
        const GLuint previous = GL::getBoundFramebuffer();
        GL::bindFramebuffer(proxy.getFBO());
        // Rows are packed without padding. At 1600 bytes a row the default alignment of 4 would
        // add none either.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        GL::bindFramebuffer(previous);
        benchmark::DoNotOptimize(pixels.data());
    });
}
// With manual time the benchmark reports the times handed to it, not the time around its own loop.
BENCHMARK(BM_BareReadPixels400x1080)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChatCaptureIntoAlternatingBuffers(benchmark::State& state) {
    CaptureBuffers buffers;
    // Sized once, outside the timed work.
    buffers.reset(kBytes, false);
    onRenderThread(state, [&](RenderTextureProxy& proxy) {
        // The order matters: take a block, read into it, then pass the size the read gave to
        // onReadDone before asking for the ready picture.
        CaptureBlock* block = buffers.nextBlock();
        int width = 0, height = 0;
        proxy.newImageDataQuick(width, height, false, block->data(), block->size());
        buffers.onReadDone(width, height);
        benchmark::DoNotOptimize(buffers.readyPicture());
    });
}
BENCHMARK(BM_ChatCaptureIntoAlternatingBuffers)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
