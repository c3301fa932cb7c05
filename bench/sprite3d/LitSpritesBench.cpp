// 500 3D sprites under one directional and three point lights (the shaders' light maxima raised
// to take them) against the same 500 sprites unlit (their light mask meets no light), in one
// scene and window: the game thread's visit with the draw records of each frame, and the render
// thread's execution of that frame with its draw calls, against the GL calls that frame makes
// (programs, uniforms, bindings, state and draws) issued directly, each uniform only when it
// changes what its program holds; both must leave the same pixels. Needs a display (xvfb-run -a).
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Scene.h"
#include "engine/3d/Light3D.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLHeaders.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

constexpr int kSprites = 500;
constexpr int kWidth = 640, kHeight = 480;
// The configuration keys of the shaders' light maxima (hashed by the configuration).
constexpr const char* kMaxDirectionalLightsKey = "L8J$3";
constexpr const char* kMaxPointLightsKey = "cUnfIv";

// One lit quad facing the camera, as scripts build meshes from arrays.
Sprite3D* quadSprite() {
    Sprite3D* sprite = Sprite3D::create();
    sprite->initWithMeshData({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                             {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}, nullptr, "quad");
    return sprite;
}

struct World {
    Director* director = nullptr;
    Scene* scene = nullptr;
    std::vector<Sprite3D*> sprites;

    World() {
        Configuration* config = Configuration::getInstance();
        config->setConfigInfo(kMaxDirectionalLightsKey, 1);
        config->setConfigInfo(kMaxPointLightsKey, 3);
        director = bench::startHiddenDirector("lit-sprites-bench", kWidth, kHeight);
        if (!director) return;
        scene = Scene::create();
        scene->retain();
        DirectionLight* sun = DirectionLight::create({0, -1, -1}, Color3B(255, 255, 255));
        scene->addChild(sun);
        for (int i = 0; i < 3; ++i) {
            PointLight* point = PointLight::create({float(i * 200 - 200), 100, 50}, Color3B(255, 200, 100), 500);
            scene->addChild(point);
        }
        for (int i = 0; i < kSprites; ++i) {
            Sprite3D* sprite = quadSprite();
            sprite->setPosition3D({float(i % 25) * 24 + 20, float(i / 25) * 22 + 20, 0});
            sprite->setScale(8);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        director->runWithScene(scene->asDirectorScene(), true);
    }
    void frame() {
        director->mainLoop();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    // Programs built for the new lighting before anything is timed.
    void light(bool on) {
        for (Sprite3D* sprite : sprites) sprite->setLightMask(on ? 1 : 0);
        for (int i = 0; i < 3; ++i) frame();
    }
    void record() { scene->render(); }
};

World& world() {
    static World instance;
    return instance;
}

void timeVisit(benchmark::State& state, bool lit) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    w.light(lit);
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    buffer->reset();
    for (auto _ : state) {
        w.record();
        state.PauseTiming();
        state.counters["record_bytes"] = buffer->getUsedSize();
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_UnlitSpritesVisit(benchmark::State& state) { timeVisit(state, false); }
void BM_LitSpritesVisit(benchmark::State& state) { timeVisit(state, true); }
BENCHMARK(BM_UnlitSpritesVisit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitSpritesVisit)->Unit(benchmark::kMicrosecond);

void timeExecute(benchmark::State& state, bool lit) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    w.light(lit);
    bench::timeRenderThreadFrames(state, [&] { w.record(); });
}

void BM_UnlitSpritesExecute(benchmark::State& state) { timeExecute(state, false); }
void BM_LitSpritesExecute(benchmark::State& state) { timeExecute(state, true); }
BENCHMARK(BM_UnlitSpritesExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitSpritesExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- the frame's GL calls, recorded from the renderer's entry table and issued directly ----

using Calls = std::vector<std::function<void()>>;
Calls* recording = nullptr;
GLApi forward;
bool unreplayable = false;
GLuint recordedProgram = 0;
int recordedDraws = 0;
// The bytes each program's uniform location was last given.
std::map<std::pair<GLuint, GLint>, std::vector<std::uint8_t>> uniformValues;

void keep(std::function<void()> call) { recording->push_back(std::move(call)); }

bool changesUniform(GLint location, int kind, const void* values, std::size_t bytes) {
    std::vector<std::uint8_t> value(bytes + 1);
    value[0] = static_cast<std::uint8_t>(kind);
    std::memcpy(value.data() + 1, values, bytes);
    std::vector<std::uint8_t>& last = uniformValues[{recordedProgram, location}];
    if (last == value) return false;
    last = std::move(value);
    return true;
}

// The camera sets the viewport outside the entry table: each draw's is taken from GL (the
// first always kept).
std::array<GLint, 4> recordedViewport{};
void keepViewport() {
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    if (viewport == recordedViewport) return;
    recordedViewport = viewport;
    keep([v = viewport] { glViewport(v[0], v[1], v[2], v[3]); });
}

// Entries the replay does not take (buffer uploads, object creation): a frame using them
// cannot be replayed.
template <auto Entry>
struct Refuse;
template <class R, class... A, R (*GLApi::*Entry)(A...)>
struct Refuse<Entry> {
    static R call(A... args) {
        unreplayable = true;
        return (forward.*Entry)(args...);
    }
};

// The table's start entries call GLEW at once: the replay issues its calls through them.
const GLApi direct = defaultGLApi();

// Calls by value (bindings, state, draws), kept as they are.
template <auto Entry>
struct Record;
template <class... A, void (*GLApi::*Entry)(A...)>
struct Record<Entry> {
    static void call(A... args) {
        (forward.*Entry)(args...);
        keep([args...] { (direct.*Entry)(args...); });
    }
};

// Uniform values, kept when they change what the location holds.
template <auto Entry>
struct RecordUniform;
template <class... A, void (*GLApi::*Entry)(GLint, A...)>
struct RecordUniform<Entry> {
    static void call(GLint location, A... args) {
        (forward.*Entry)(location, args...);
        const std::common_type_t<A...> values[] = {args...};
        if (changesUniform(location, sizeof...(A), values, sizeof values))
            keep([location, args...] { (direct.*Entry)(location, args...); });
    }
};

// Uniform arrays of N floats an element (vectors and matrices), copied.
void keepUniformArray(GLint location, GLsizei count, std::size_t n, const GLfloat* values,
                      void (*send)(GLint, GLsizei, const GLfloat*)) {
    std::vector<GLfloat> copy(values, values + static_cast<std::size_t>(count) * n);
    if (changesUniform(location, 'a', copy.data(), copy.size() * sizeof(GLfloat)))
        keep([location, count, copy = std::move(copy), send] { send(location, count, copy.data()); });
}
template <auto Entry, std::size_t N>
void recordVector(GLint location, GLsizei count, const GLfloat* values) {
    (forward.*Entry)(location, count, values);
    keepUniformArray(location, count, N, values, [](GLint l, GLsizei n, const GLfloat* v) { (direct.*Entry)(l, n, v); });
}
template <auto Entry, std::size_t N>
void recordMatrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
    (forward.*Entry)(location, count, transpose, values);
    if (transpose) unreplayable = true;
    keepUniformArray(location, count, N, values,
                     [](GLint l, GLsizei n, const GLfloat* v) { (direct.*Entry)(l, n, GL_FALSE, v); });
}

void recordDraw(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    keepViewport();
    ++recordedDraws;
    Record<&GLApi::drawElements>::call(mode, count, type, offset);
}

void recordProgram(GLuint program) {
    recordedProgram = program;
    Record<&GLApi::useProgram>::call(program);
}

void installRecorder() {
    GLApi& api = glApi();
    forward = api;
#define ZQ_REFUSE(entry) api.entry = &Refuse<&GLApi::entry>::call;
    ZQ_GL_API_ENTRIES(ZQ_REFUSE)
#undef ZQ_REFUSE
#define ZQ_RECORD(entry) api.entry = &Record<&GLApi::entry>::call;
    ZQ_RECORD(activeTexture) ZQ_RECORD(bindTexture) ZQ_RECORD(blendFunc) ZQ_RECORD(blendFuncSeparate)
    ZQ_RECORD(blendEquationSeparate) ZQ_RECORD(bindVertexArray) ZQ_RECORD(enableVertexAttribArray)
    ZQ_RECORD(disableVertexAttribArray) ZQ_RECORD(vertexAttribPointer) ZQ_RECORD(bindBuffer)
    ZQ_RECORD(enable) ZQ_RECORD(disable) ZQ_RECORD(depthMask) ZQ_RECORD(depthFunc)
    ZQ_RECORD(cullFace)
#undef ZQ_RECORD
#define ZQ_RECORD_UNIFORM(entry) api.entry = &RecordUniform<&GLApi::entry>::call;
    ZQ_RECORD_UNIFORM(uniform1i) ZQ_RECORD_UNIFORM(uniform1f) ZQ_RECORD_UNIFORM(uniform2f)
    ZQ_RECORD_UNIFORM(uniform3f) ZQ_RECORD_UNIFORM(uniform4f)
#undef ZQ_RECORD_UNIFORM
    api.uniform1fv = &recordVector<&GLApi::uniform1fv, 1>;
    api.uniform2fv = &recordVector<&GLApi::uniform2fv, 2>;
    api.uniform3fv = &recordVector<&GLApi::uniform3fv, 3>;
    api.uniform4fv = &recordVector<&GLApi::uniform4fv, 4>;
    api.uniformMatrix3fv = &recordMatrix<&GLApi::uniformMatrix3fv, 9>;
    api.uniformMatrix4fv = &recordMatrix<&GLApi::uniformMatrix4fv, 16>;
    api.drawElements = &recordDraw;
    api.useProgram = &recordProgram;
    api.getError = forward.getError;
}

// Render thread: clears colour and depth whatever depth writes the frame left, and puts the
// write mask back.
void clearFrame() {
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(depthWrites);
}

std::vector<std::uint8_t> readFrame() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void onRenderThread(std::function<void()> work) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask(std::move(work));
    manager->flushRenderThread();
}

// The GL calls of one frame, after checking that issuing them leaves the frame's pixels; empty
// when they do not.
Calls recordFrame(World& w, bool lit) {
    w.light(lit);
    Calls calls;
    onRenderThread(clearFrame);
    recording = &calls;
    unreplayable = false;
    recordedDraws = 0;
    uniformValues.clear();
    installRecorder();
    recordedViewport = {-1, -1, -1, -1};
    w.record();
    // And the viewport the frame leaves, so that every replay starts where the last one ended.
    onRenderThread(keepViewport);
    glApi() = forward;
    recording = nullptr;
    std::vector<std::uint8_t> engine, direct;
    onRenderThread([&] {
        engine = readFrame();
        clearFrame();
        for (const auto& call : calls) call();
        direct = readFrame();
    });
    // Most of each 16-pixel sprite shows on the black background.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < engine.size(); i += 4) shown += engine[i] + engine[i + 1] + engine[i + 2] != 0;
    const bool drawn = shown > kSprites * 100;
    if (unreplayable || !drawn || engine != direct) calls.clear();
    return calls;
}

void timeDirect(benchmark::State& state, bool lit) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    const Calls calls = recordFrame(w, lit);
    if (calls.empty()) return state.SkipWithError("the direct calls do not leave the frame's pixels");
    state.counters["gl_calls"] = static_cast<double>(calls.size());
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    bench::timeRenderThreadFrames(state, [&] {
        manager->postRenderFlushTask([&calls] {
            for (const auto& call : calls) call();
        });
    });
    // The frame's draws (the renderer's own count sees none of them).
    state.counters["draw_calls"] = recordedDraws;
}

void BM_UnlitSpritesDirectGL(benchmark::State& state) { timeDirect(state, false); }
void BM_LitSpritesDirectGL(benchmark::State& state) { timeDirect(state, true); }
BENCHMARK(BM_UnlitSpritesDirectGL)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitSpritesDirectGL)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
