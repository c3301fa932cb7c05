// 100 asynchronous loads of 512 x 512 PNGs (IO-texture worker decode, game-thread completion
// until every callback ran) against decoding the same files one after another on one thread.
// The GL uploads run outside the timed part, on a hidden window's context. Run under Xvfb.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/HiddenGLContext.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/TextureAsync.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace {

// Both benchmarks report items as iterations times this count, so their rates read as textures per
// second.
constexpr int kFiles = 100;
constexpr int kSide = 512;

// Noise-like pixels, so that the files cost what real pictures do to inflate.
const std::vector<std::string>& pngFiles() {
    // Built on the first call only. Both benchmarks call it before their timing loop, so encoding
    // and writing the files is never measured.
    static std::vector<std::string> files = [] {
        const auto folder = std::filesystem::temp_directory_path() / "zq-texture-async-bench";
        std::filesystem::create_directories(folder);
        std::vector<std::uint8_t> pixels(kSide * kSide * 4);
        // The fixed seed makes the files the same on every run. The state carries on from file to
        // file, so the pictures differ from each other.
        std::uint32_t state = 12345;
        std::vector<std::string> paths;
        for (int i = 0; i < kFiles; ++i) {
            for (std::size_t p = 0; p < pixels.size(); ++p) {
                state = state * 214013u + 2531011u;
                // Alpha stays opaque. Other channels get six noisy bits (0 to 63) plus a ramp that
                // grows by one every 4096 bytes, or two rows, and wraps at 128. The largest value
                // is 63 + 127 = 190, so the cast never truncates.
                pixels[p] = p % 4 == 3 ? 255 : static_cast<std::uint8_t>(((state >> 16) & 0x3F) + (p / 4096) % 128);
            }
            engine::Image image;
            image.initWithRawData(pixels.data(), pixels.size(), kSide, kSide, 32);
            paths.push_back((folder / ("tex" + std::to_string(i) + ".png")).string());
            image.saveToFile(paths.back(), false);
        }
        return paths;
    }();
    return files;
}

void runGameThreadQueues() {
    engine::FileUtils::getInstance()->runAllMainThreadFunctions();
    engine::getGameScheduler()->update(0.0f);
}

void BM_AsyncLoads(benchmark::State& state) {
    bench::ensureHiddenGLContext();
    const auto& files = pngFiles();
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    for (auto _ : state) {
        // A plain int is enough because the callbacks run on this thread, inside
        // runGameThreadQueues. They hold it by reference, so the wait loop has to see all of them
        // before the variable goes out of scope.
        int done = 0;
        for (const std::string& file : files)
            engine::addImageAsync(*cache, file, [&](engine::Texture2D*) { ++done; }, 0);
        while (done < kFiles) {
            runGameThreadQueues();
            std::this_thread::yield();
        }
        // Untimed cleanup, in this order: finish the render thread's work, run what that left for
        // the game thread, then empty the cache so that the next pass does not find its textures
        // already there.
        state.PauseTiming();
        engine::ThreadTaskManager::getInstance()->flushRenderThread();
        runGameThreadQueues();
        cache->removeAllTextures();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_DecodeOneThread(benchmark::State& state) {
    const auto& files = pngFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            engine::Image image;
            benchmark::DoNotOptimize(image.initWithImageFileThreadSafe(file, false, true, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// Wall-clock time is needed because the decoding happens on worker threads, which the calling
// thread's CPU time would leave out. The one-thread benchmark uses the same clock to stay
// comparable.
BENCHMARK(BM_AsyncLoads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
