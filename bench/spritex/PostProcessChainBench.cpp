// The post-processing chain at 960 x 640 on the render thread: one camera pass (a scene of two
// flat colours with depth) through each enabled effect alone and through all of them, each with
// the count of full-screen passes it drew and the pixels they shaded (in frames), against two
// anchors written by hand in GL. The camera is the first into the window after the frame's clear
// of opaque black, so the chain's last pass writes its picture without reading the window; in
// BM_Custom/1 and BM_WholeChain/1 another camera drew there before, and that pass blends.
// - BM_AnchorSameWork: the same work a hand-written renderer does for the same output (FXAA,
//   radial blur, depth of field at high quality, the whole chain): the effects' own kernels in
//   the same passes, targets, filters and blends, with everything made once. Its set-up draws a
//   frame through the engine and one by hand and skips with an error unless the window's pixels
//   are the same, byte for byte. An engine row over this anchor is the engine's own overhead.
// - BM_AnchorTrivialPasses (passes/multisampled/half-size passes): as many passes of a one-tap
//   shader at the same sizes. The heavy kernels (depth of field's 21 taps with their shares,
//   radial blur's samples, FXAA) cost a software renderer many one-tap passes whatever the engine
//   does, so a row over this anchor measures its kernels more than the engine.
// Render-thread time per pass up to glFinish. Needs a display (xvfb-run -a).
//
// On a shared machine the rows move by up to 2x from one run to the next: llvmpipe starts one
// rasterizer thread per CPU the program may run on, and each pass waits for the slowest of them,
// so whatever else runs on those CPUs stretches the passes (fewer threads than CPUs through
// LP_NUM_THREADS made the rows no steadier here, only slower). Compare an engine row with its
// anchor, not with another run: pin the program to CPUs that are otherwise idle and let the
// repetitions of the rows interleave, so that both meet the same load, and read the medians:
//   taskset -c 8-14 xvfb-run -a bench/spritex/post_process_chain_bench --benchmark_repetitions=6
//       --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true
//       --benchmark_filter='Bloom|WholeChain|Anchor'
// Measured so on a loaded machine, the bloom row over its anchor spread over 0.1 to 0.2 from run
// to run, against 0.35 to 0.4 with the rows run one after the other.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/spritex/HandWrittenEffects.h"
#include "bench/spritex/PostProcessScene.h"
#include "bench/support/HiddenDirector.h"
#include "engine/2d/CameraRecords.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TargetContents.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "spritex/PostProcessManager.h"

namespace engine {
namespace {

using post_process_bench::drawScene;
using post_process_bench::drawSquare;
using post_process_bench::kHeight;
using post_process_bench::kWidth;

bool ready() {
    static Director* director = bench::startHiddenDirector("post-process-bench", kWidth, kHeight);
    return director != nullptr;
}

// The full-screen passes one pass draws (each is a quad of two triangles; the scenes are clears)
// and the pixels they shade, in frames of kWidth x kHeight.
struct PassCount {
    int passes = 0;
    double frames = 0;
};

PassCount countPasses(const std::function<void()>& pass) {
    GLuint primitives = 0, samples = 0;
    ThreadTaskManager::getInstance()->postRenderFlushTask([&] {
        GLuint queries[2] = {};
        glGenQueries(2, queries);
        glBeginQuery(GL_PRIMITIVES_GENERATED, queries[0]);
        glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
        pass();
        glEndQuery(GL_SAMPLES_PASSED);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &primitives);
        glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &samples);
        glDeleteQueries(2, queries);
    });
    ThreadTaskManager::getInstance()->flushRenderThread();
    return {static_cast<int>(primitives / 2), static_cast<double>(samples) / (kWidth * kHeight)};
}

// What the window holds under the camera when its chain starts.
enum class Under { FrameClear, AnotherCamera };

// On the render thread: the camera, the effects of `setUp` alone, and a first frame (views and
// programs made). The window is cleared to opaque black as a frame begins; with AnotherCamera a
// camera has drawn over it before this one, so the chain blends its picture over the window. No
// queue is flushed here: the window keeps that record for every pass timed.
void setUpEngine(const std::function<void()>& setUp, const std::function<void()>& pass,
                 Under under = Under::FrameClear) {
    RenderCameraState& camera = renderCameraState();
    camera.cameraFlag = 1, camera.cameraType = 1, camera.depthOnlyPass = false;
    Renderer::getInstance()->setViewport(0, 0, kWidth, kHeight);
    const float black[4] = {0, 0, 0, 1};
    glClearColor(black[0], black[1], black[2], black[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    target_contents::noteCleared(black);
    if (under == Under::AnotherCamera) target_contents::noteDrawn(target_contents::current());
    Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::perspective(60, 1.5f, 10, 1000));
    PostProcessManager::getInstance()->disableAllEffects();
    setUp();
    pass();
    glFinish();
}

void timePasses(benchmark::State& state, const std::function<void()>& setUp, const std::function<void()>& pass,
                Under under = Under::FrameClear) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask([&] { setUpEngine(setUp, pass, under); });
    manager->flushRenderThread();
    const PassCount count = countPasses(pass);
    state.counters["passes"] = count.passes;
    state.counters["frames"] = count.frames;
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

void setUpCustom() {
    PostProcessManager::getInstance()->addCustomEffect(
        "invert", post_process::createEffectState(post_process_bench::kInvertFragment), 1);
}

// Range 0: the window under the camera (Under).
void BM_Custom(benchmark::State& state) {
    timePasses(state, setUpCustom, chainPass, static_cast<Under>(state.range(0)));
}

void setUpFog() { PostProcessManager::getInstance()->enableFogNow(1); }

void BM_Fog(benchmark::State& state) { timePasses(state, setUpFog, chainPass); }

void setUpRadialBlur() { PostProcessManager::getInstance()->enableRadialBlurNow(1, 2, 20, 0.5f, 0.5f); }

void BM_RadialBlur(benchmark::State& state) { timePasses(state, setUpRadialBlur, chainPass); }

void setUpFxaa() { PostProcessManager::getInstance()->enableFxaaNow(1); }

void BM_Fxaa(benchmark::State& state) { timePasses(state, setUpFxaa, chainPass); }

void setUpDepthOfFieldLow() { PostProcessManager::getInstance()->enableDofNow(1, true, true, 0); }
void setUpDepthOfFieldHigh() { PostProcessManager::getInstance()->enableDofNow(1, true, true, 2); }

void BM_DepthOfField(benchmark::State& state) {
    timePasses(state, state.range(0) == 2 ? setUpDepthOfFieldHigh : setUpDepthOfFieldLow, chainPass);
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

void setUpBloom() { PostProcessManager::getInstance()->enableBloomNow(10, 3.5f, 0.5f, 0); }

void bloomPass() {
    PostProcessManager::getInstance()->getPostProcess(0)->addCommand(square());
    chainPass();
}

void BM_Bloom(benchmark::State& state) { timePasses(state, setUpBloom, bloomPass); }

void setUpRefraction() { PostProcessManager::getInstance()->enableRefractNow(1, 0, false); }

void refractionPass() {
    PostProcessManager::getInstance()->getPostProcess(4)->addCommand(square());
    chainPass();
}

void BM_Refraction(benchmark::State& state) { timePasses(state, setUpRefraction, refractionPass); }

void setUpWholeChain() {
    PostProcessManager* m = PostProcessManager::getInstance();
    m->enableBloomNow(10, 3.5f, 0.5f, 0);
    m->enableFogNow(1);
    m->enableDofNow(1, true, false, 0);
    m->enableRadialBlurNow(1, 2, 20, 0.5f, 0.5f);
    m->enableRefractNow(1, 0, false);
    m->enableFxaaNow(1);
}

void wholeChainPass() {
    PostProcessManager* m = PostProcessManager::getInstance();
    m->getPostProcess(0)->addCommand(square());
    m->getPostProcess(4)->addCommand(square());
    chainPass();
}

void BM_WholeChain(benchmark::State& state) {
    timePasses(state, setUpWholeChain, wholeChainPass, static_cast<Under>(state.range(0)));
}

// The anchor: the same number of full-screen passes written by hand in GL, at the same sizes. The
// scene goes into a target of the engine's kind (4x multisampled and resolved by a blit, or one
// with a depth texture for the effects that read depth), then each pass samples the last result
// with a trivial shader into a target of its size (the first ones at half size, as the blurs
// draw), the last one into the window.
class TrivialPasses {
public:
    bool init(bool multisampled) {
        const char* vertex =
            "attribute vec2 a_position;\nvarying vec2 v_uv;\n"
            "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
        const char* fragment = "uniform sampler2D u_source;\nvarying vec2 v_uv;\n"
                               "void main() { gl_FragColor = texture2D(u_source, v_uv); }\n";
        program_ = glCreateProgram();
        for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(program_, 0, "a_position");
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "u_source"), 0);
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        for (int i = 0; i < 5; ++i) {
            const int divisor = i < 3 ? 1 : 2;
            textures_[i] = colourTexture(kWidth / divisor, kHeight / divisor);
            glGenFramebuffers(1, &frameBuffers_[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[i], 0);
        }
        multisampled_ = multisampled;
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers_[0]);
        if (multisampled) {
            // The scene's own frame buffer; textures_[0] takes its resolve.
            glGenFramebuffers(1, &sceneFrameBuffer_);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFrameBuffer_);
            glGenRenderbuffers(2, renderBuffers_);
            glBindRenderbuffer(GL_RENDERBUFFER, renderBuffers_[0]);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kWidth, kHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderBuffers_[0]);
            glBindRenderbuffer(GL_RENDERBUFFER, renderBuffers_[1]);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, kWidth, kHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderBuffers_[1]);
        } else {
            sceneFrameBuffer_ = frameBuffers_[0];
            glGenTextures(1, &depthTexture_);
            glBindTexture(GL_TEXTURE_2D, depthTexture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, kWidth, kHeight, 0, GL_DEPTH_STENCIL,
                         GL_UNSIGNED_INT_24_8, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~TrivialPasses() {
        glDeleteProgram(program_);
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteFramebuffers(5, frameBuffers_);
        glDeleteTextures(5, textures_);
        if (multisampled_) glDeleteFramebuffers(1, &sceneFrameBuffer_);
        glDeleteRenderbuffers(2, renderBuffers_);
        glDeleteTextures(1, &depthTexture_);
    }
    // The scene, then `passes` passes, the first `halfPasses` at half size (targets 3 and 4), the
    // others at full size (targets 1 and 2), the last one into the window's frame buffer.
    void run(int passes, int halfPasses, GLuint window) {
        glViewport(0, 0, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFrameBuffer_);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        drawScene();
        if (multisampled_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFrameBuffer_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffers_[0]);
            glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glActiveTexture(GL_TEXTURE0);
        for (int pass = 0, source = 0; pass < passes; ++pass) {
            const bool half = pass < halfPasses;
            const int target = pass + 1 == passes ? -1 : (half ? 3 : 1) + pass % 2;
            glBindFramebuffer(GL_FRAMEBUFFER, target < 0 ? window : frameBuffers_[target]);
            glViewport(0, 0, half ? kWidth / 2 : kWidth, half ? kHeight / 2 : kHeight);
            glBindTexture(GL_TEXTURE_2D, textures_[source]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            source = target;
        }
    }

private:
    static GLuint colourTexture(int width, int height) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        for (auto [name, value] : {std::pair{GL_TEXTURE_MIN_FILTER, GL_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                   {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}})
            glTexParameteri(GL_TEXTURE_2D, name, value);
        return texture;
    }

    GLuint program_ = 0, buffer_ = 0, vao_ = 0;
    GLuint textures_[5] = {}, frameBuffers_[5] = {};
    GLuint sceneFrameBuffer_ = 0, renderBuffers_[2] = {}, depthTexture_ = 0;
    bool multisampled_ = false;
};

// The engine's GL state around an anchor, and its caches as they were after it.
struct EngineGLState {
    GLuint window = 0;
    GLint viewport[4] = {};
    bool blend = false, depthTest = false;
    GLboolean depthWrites = GL_FALSE;

    void save() {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        window = static_cast<GLuint>(bound);
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND), depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    }
    void restore() const {
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        (blend ? glEnable : glDisable)(GL_BLEND);
        (depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
        glDepthMask(depthWrites);
        glBindVertexArray(0);
        GL::invalidateStateCache();
    }
};

// Range 0: passes; range 1: a multisampled scene target (1) or one with a depth texture (0);
// range 2: how many of the passes, the first ones, draw at half size.
void BM_AnchorTrivialPasses(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    const int passes = static_cast<int>(state.range(0));
    const bool multisampled = state.range(1) != 0;
    const int halfPasses = static_cast<int>(state.range(2));
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    TrivialPasses* anchor = nullptr;
    EngineGLState saved;
    bool ok = false;
    manager->postRenderFlushTask([&] {
        saved.save();
        anchor = new TrivialPasses();
        ok = anchor->init(multisampled);
        glBindFramebuffer(GL_FRAMEBUFFER, saved.window);
    });
    manager->flushRenderThread();
    if (ok)
        bench::timeOnRenderThread(state, [&] {
            anchor->run(passes, halfPasses, saved.window);
            glFinish();
        });
    else
        state.SkipWithError("the anchor's targets are incomplete");
    manager->postRenderFlushTask([&] {
        delete anchor;
        saved.restore();
    });
    manager->flushRenderThread();
    state.counters["passes"] = passes;
    state.counters["frames"] = passes - halfPasses * 0.75;
}

std::vector<std::uint8_t> windowPixels(GLuint window) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    return pixels;
}

// Empty when the hand-written frame is the engine's, byte for byte, and the frame is not flat.
std::string frameDifference(const std::vector<std::uint8_t>& engine, const std::vector<std::uint8_t>& anchor) {
    if (anchor.size() != engine.size()) return "the hand-written frame could not be drawn";
    bool flat = true;
    for (std::size_t i = 4; i < engine.size() && flat; ++i) flat = engine[i] == engine[i % 4];
    if (flat) return "the engine's frame is one colour";
    for (std::size_t i = 0; i < engine.size(); ++i)
        if (engine[i] != anchor[i]) {
            const std::size_t pixel = i / 4;
            return "the hand-written frame differs from the engine's at (" + std::to_string(pixel % kWidth) + ", " +
                   std::to_string(pixel / kWidth) + "), byte " + std::to_string(i % 4) + ": " +
                   std::to_string(anchor[i]) + " for " + std::to_string(engine[i]);
        }
    return {};
}

struct SameWork {
    post_process_bench::HandWritten kind;
    void (*setUp)();
    void (*pass)();
};
// In the order of HandWritten.
const SameWork kSameWork[] = {{post_process_bench::HandWritten::Invert, setUpCustom, chainPass},
                              {post_process_bench::HandWritten::Fog, setUpFog, chainPass},
                              {post_process_bench::HandWritten::RadialBlur, setUpRadialBlur, chainPass},
                              {post_process_bench::HandWritten::Fxaa, setUpFxaa, chainPass},
                              {post_process_bench::HandWritten::DepthOfFieldLow, setUpDepthOfFieldLow, chainPass},
                              {post_process_bench::HandWritten::DepthOfFieldHigh, setUpDepthOfFieldHigh, chainPass},
                              {post_process_bench::HandWritten::Bloom, setUpBloom, bloomPass},
                              {post_process_bench::HandWritten::Refraction, setUpRefraction, refractionPass},
                              {post_process_bench::HandWritten::WholeChain, setUpWholeChain, wholeChainPass}};

// Range 0: the custom effect, fog, radial blur, FXAA, depth of field at low and high quality,
// bloom, refraction, the whole chain (as the rows of each). The engine's frame first, then the
// hand-written one, which must give its pixels exactly.
void BM_AnchorSameWork(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    const SameWork& work = kSameWork[state.range(0)];
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    auto anchor = std::make_unique<post_process_bench::HandWrittenEffects>();
    EngineGLState saved;
    std::vector<std::uint8_t> engineFrame, anchorFrame;
    bool ok = false;
    manager->postRenderFlushTask([&] {
        setUpEngine(work.setUp, work.pass);
        work.pass();
        glFinish();
        // The chain's last pass drew into the window, which is bound again.
        saved.save();
        const GLuint window = saved.window;
        engineFrame = windowPixels(window);
        post_process_bench::BloomKernel kernel;
        if (auto* bloom = static_cast<Bloom*>(PostProcessManager::getInstance()->getPostProcess(0)))
            kernel = {bloom->tapCount, bloom->spread, bloom->texel[0], bloom->texel[1], bloom->amount};
        const post_process::DepthProjection projection = post_process::DepthProjection::current();
        PostProcessManager::getInstance()->disableAllEffects();
        ok = anchor->init(work.kind, window, projection.matrix.m.data(), kernel);
        if (ok) {
            anchor->run();
            anchorFrame = windowPixels(window);
        }
        saved.restore();
    });
    manager->flushRenderThread();
    const std::string difference = ok ? frameDifference(engineFrame, anchorFrame) : "the anchor cannot be made";
    if (difference.empty()) {
        const PassCount count = countPasses([&] { anchor->run(); });
        state.counters["passes"] = count.passes;
        state.counters["frames"] = count.frames;
        bench::timeOnRenderThread(state, [&] {
            anchor->run();
            glFinish();
        });
    } else {
        state.SkipWithError(difference.c_str());
    }
    // Its GL objects go on the render thread.
    manager->postRenderFlushTask([&] {
        anchor.reset();
        saved.restore();
    });
    manager->flushRenderThread();
}

BENCHMARK(BM_PlainCopyPass)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Custom)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialBlur)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fxaa)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthOfField)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bloom)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refraction)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeChain)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Depth of field and bloom draw two of their four passes at half size, the whole chain four of
// its ten; bloom alone reads no depth, so its scene target is the multisampled one (4/1/2).
// Depth of field's medium and high kernels draw a fifth pass, the taps' shares at full size (5/0/2).
BENCHMARK(BM_AnchorTrivialPasses)
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({4, 0, 0})
    ->Args({4, 0, 2})
    ->Args({5, 0, 2})
    ->Args({4, 1, 0})
    ->Args({4, 1, 2})
    ->Args({10, 0, 0})
    ->Args({10, 0, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The same work as the Custom, Fog, RadialBlur, Fxaa, DepthOfField/0, DepthOfField/2, Bloom,
// Refraction and WholeChain rows, written by hand.
BENCHMARK(BM_AnchorSameWork)->DenseRange(0, 8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
