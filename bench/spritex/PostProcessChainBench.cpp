// The post-processing chain at 960 x 640 on the render thread: one camera pass (a scene of two
// flat colours with depth) through each enabled effect alone and through all of them, against
// the anchor, one plain full-screen copy pass (scene into a target, copied to the window).
// Render-thread time per pass up to glFinish. Needs a display (xvfb-run -a).
#include <functional>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/CameraRecords.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcessManager.h"

namespace engine {
namespace {

constexpr int kWidth = 960, kHeight = 640;

bool ready() {
    static Director* director = bench::startHiddenDirector("post-process-bench", kWidth, kHeight);
    return director != nullptr;
}

void drawScene() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth / 2, kHeight);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClearDepth(0.4);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glScissor(kWidth / 2, 0, kWidth / 2, kHeight);
    glClearColor(0.9f, 0.5f, 0.1f, 1.0f);
    glClearDepth(0.999);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// A glowing square for bloom and a refracting one for refraction.
void drawSquare() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(400, 250, 160, 140);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void timePasses(benchmark::State& state, const std::function<void()>& setUp, const std::function<void()>& pass) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask([&] {
        RenderCameraState& camera = renderCameraState();
        camera.cameraFlag = 1, camera.cameraType = 1, camera.depthOnlyPass = false;
        Renderer::getInstance()->setViewport(0, 0, kWidth, kHeight);
        Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::perspective(60, 1.5f, 10, 1000));
        PostProcessManager::getInstance()->disableAllEffects();
        setUp();
        pass();  // warm: views and programs made
        glFinish();
    });
    manager->flushRenderThread();
    bench::timeOnRenderThread(state, [&] {
        pass();
        glFinish();
    });
    manager->postRenderFlushTask([] { PostProcessManager::getInstance()->disableAllEffects(); });
    manager->flushRenderThread();
}

void chainPass() { PostProcessManager::getInstance()->renderWithEffects(drawScene); }

void BM_PlainCopyPass(benchmark::State& state) {
    FboTexture* target = nullptr;
    timePasses(
        state,
        [&] {
            target = PostProcessManager::getInstance()->getColorRtv(false)->texture;
            target->setQuadProgramState(post_process::createCopyState());
        },
        [&] {
            target->beginWithClear(0, 0, 0, 0, true);
            drawScene();
            target->end();
            post_process::setQuadState(false, false, false);
            target->drawQuad();
            setGLBlend(true);
        });
}

void BM_Custom(benchmark::State& state) {
    timePasses(
        state,
        [] {
            PostProcessManager::getInstance()->addCustomEffect(
                "invert", post_process::createEffectState("varying vec2 TextureCoordOut;\nvoid main() { "
                                                          "gl_FragColor = vec4(1.0 - texture2D(CC_Texture0, "
                                                          "TextureCoordOut).rgb, 1.0); }"),
                1);
        },
        chainPass);
}

void BM_Fog(benchmark::State& state) {
    timePasses(state, [] { PostProcessManager::getInstance()->enableFogNow(1); }, chainPass);
}

void BM_RadialBlur(benchmark::State& state) {
    timePasses(state, [] { PostProcessManager::getInstance()->enableRadialBlurNow(1, 2, 20, 0.5f, 0.5f); },
               chainPass);
}

void BM_Fxaa(benchmark::State& state) {
    timePasses(state, [] { PostProcessManager::getInstance()->enableFxaaNow(1); }, chainPass);
}

void BM_DepthOfField(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    timePasses(state, [quality] { PostProcessManager::getInstance()->enableDofNow(1, true, true, quality); },
               chainPass);
}

CustomCommand* square() {
    static CustomCommand* command = [] {
        auto* c = new CustomCommand();
        c->init(0);
        c->func = drawSquare;
        return c;
    }();
    return command;
}

void BM_Bloom(benchmark::State& state) {
    timePasses(
        state, [] { PostProcessManager::getInstance()->enableBloomNow(10, 3.5f, 0.5f, 0); },
        [] {
            PostProcessManager::getInstance()->getPostProcess(0)->addCommand(square());
            chainPass();
        });
}

void BM_Refraction(benchmark::State& state) {
    timePasses(
        state, [] { PostProcessManager::getInstance()->enableRefractNow(1, 0, false); },
        [] {
            PostProcessManager::getInstance()->getPostProcess(4)->addCommand(square());
            chainPass();
        });
}

void BM_WholeChain(benchmark::State& state) {
    timePasses(
        state,
        [] {
            PostProcessManager* m = PostProcessManager::getInstance();
            m->enableBloomNow(10, 3.5f, 0.5f, 0);
            m->enableFogNow(1);
            m->enableDofNow(1, true, false, 0);
            m->enableRadialBlurNow(1, 2, 20, 0.5f, 0.5f);
            m->enableRefractNow(1, 0, false);
            m->enableFxaaNow(1);
        },
        [] {
            PostProcessManager* m = PostProcessManager::getInstance();
            m->getPostProcess(0)->addCommand(square());
            m->getPostProcess(4)->addCommand(square());
            chainPass();
        });
}

BENCHMARK(BM_PlainCopyPass)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Custom)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialBlur)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fxaa)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthOfField)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bloom)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refraction)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeChain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
