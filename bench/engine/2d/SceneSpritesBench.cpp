// 10,000 sprites sharing one texture in a running scene: the game thread's visit and record
// writing per frame (unchanged and all moving), and the render thread's execution of the same
// frame with its draw calls. Needs a display (xvfb-run -a).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <type_traits>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TriangleBatcher.h"

namespace engine {
namespace {

constexpr int kSprites = 10000;

// One window, one scene of sprites for the whole program.
struct SpriteWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;
    std::vector<Sprite*> sprites;

    SpriteWorld() {
        director = bench::startHiddenDirector("sprites-bench", 640, 480);
        if (!director) return;
        Texture2D* texture = bench::greyTexture();
        scene = Scene::create();
        scene->retain();
        for (int i = 0; i < kSprites; ++i) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(static_cast<float>(i % 100) * 6, static_cast<float>(i / 100) * 4.5f);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        director->runWithScene(scene->asDirectorScene(), true);
        // Twins set up, texture uploaded, quads sent.
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() { bench::runFrame(director); }
    void moveAll(float dx) {
        for (Sprite* sprite : sprites) sprite->setPosition(sprite->getPosition().x + dx, sprite->getPosition().y);
    }
    // Game thread: one camera pass of the scene into the game-thread buffer.
    void record() { scene->render(); }
};

SpriteWorld& world() {
    static SpriteWorld instance;
    return instance;
}

// Times one recorded frame per iteration: `prepare` (untimed) before it, the buffer emptied
// (untimed) after it.
struct Unchanged {
    void operator()(SpriteWorld&) const {}
};

template <class Prepare, class Record>
void timeRecording(benchmark::State& state, Prepare prepare, Record record) {
    SpriteWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    for (auto _ : state) {
        if constexpr (!std::is_same_v<Prepare, Unchanged>) {
            state.PauseTiming();
            prepare(w);
            state.ResumeTiming();
        }
        record(w, *buffer);
        state.PauseTiming();
        state.counters["record_bytes"] = buffer->getUsedSize();
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_VisitAndRecordUnchanged(benchmark::State& state) {
    timeRecording(state, Unchanged{}, [](SpriteWorld& w, ZQCommandBuffer&) { w.record(); });
}
BENCHMARK(BM_VisitAndRecordUnchanged)->Unit(benchmark::kMicrosecond);

void BM_VisitAndRecordAllMoving(benchmark::State& state) {
    float dx = 0.5f;
    timeRecording(
        state,
        [&](SpriteWorld& w) {
            w.moveAll(dx);
            dx = -dx;
        },
        [](SpriteWorld& w, ZQCommandBuffer&) { w.record(); });
}
BENCHMARK(BM_VisitAndRecordAllMoving)->Unit(benchmark::kMicrosecond);

// The anchor of the two above: the same draw records written by a hand-written loop from flat
// arrays of what each sprite's record holds, its transform already computed (unchanged) or
// computed from its position with the parent's matrix (moving).
struct FlatSprites {
    std::vector<Mat4> transforms;
    std::vector<Vec2> positions;
    std::vector<const void*> proxies;
    std::vector<float> globalZ;
    std::vector<std::uint32_t> keys;

    explicit FlatSprites(const SpriteWorld& w) {
        for (Sprite* sprite : w.sprites) {
            transforms.push_back(sprite->getNodeToWorldTransform());
            positions.push_back(sprite->getPosition());
            proxies.push_back(sprite);
            globalZ.push_back(sprite->getGlobalZOrder());
            keys.push_back(0);
        }
    }
    void write(ZQCommandBuffer& buffer, std::size_t i, const Mat4& transform) const {
        std::uint8_t* record = beginCommandRecord(buffer, SpriteDrawRecord::kSize, sprite_command::kDraw, 0);
        writeCommandField(record, SpriteDrawRecord::kProxy, proxies[i]);
        writeCommandField(record, SpriteDrawRecord::kCanvas, static_cast<const void*>(nullptr));
        writeCommandField(record, SpriteDrawRecord::kGlobalZ, globalZ[i]);
        writeCommandField(record, SpriteDrawRecord::kDrawOrderKey, keys[i]);
        writeCommandField(record, SpriteDrawRecord::kBlendSrc, std::uint32_t(GL_ONE));
        writeCommandField(record, SpriteDrawRecord::kBlendDst, std::uint32_t(GL_ONE_MINUS_SRC_ALPHA));
        writeCommandField(record, SpriteDrawRecord::kBlendEquation, std::uint32_t(0));
        writeCommandField(record, SpriteDrawRecord::kTransform, transform.m);
        writeCommandField(record, SpriteDrawRecord::kFlags, std::uint32_t(0));
        const std::uint8_t colour[4] = {};
        writeCommandField(record, SpriteDrawRecord::kColor, colour);
        writeCommandField(record, SpriteDrawRecord::kTransformChanged, std::uint32_t(0));
        record[SpriteDrawRecord::kColorPresent] = 0;
    }
};

void BM_FlatLoopUnchanged(benchmark::State& state) {
    std::optional<FlatSprites> flat;
    if (world().scene) flat.emplace(world());
    timeRecording(state, Unchanged{}, [&](SpriteWorld&, ZQCommandBuffer& buffer) {
        for (std::size_t i = 0; i < flat->transforms.size(); ++i) flat->write(buffer, i, flat->transforms[i]);
    });
}
BENCHMARK(BM_FlatLoopUnchanged)->Unit(benchmark::kMicrosecond);

void BM_FlatLoopMoving(benchmark::State& state) {
    std::optional<FlatSprites> flat;
    if (world().scene) flat.emplace(world());
    const Mat4 parent = world().scene ? world().scene->getNodeToWorldTransform() : Mat4();
    float dx = 0.5f;
    timeRecording(
        state,
        [&](SpriteWorld&) {
            for (Vec2& p : flat->positions) p.x += dx;
            dx = -dx;
        },
        [&](SpriteWorld&, ZQCommandBuffer& buffer) {
            for (std::size_t i = 0; i < flat->positions.size(); ++i) {
                const Mat4 local = Mat4::translation(flat->positions[i].x, flat->positions[i].y, 0);
                flat->write(buffer, i, parent * local);
            }
        });
}
BENCHMARK(BM_FlatLoopMoving)->Unit(benchmark::kMicrosecond);

// The render thread's execution of one recorded frame (handlers, queue sort, batching, GL
// draws) up to glFinish: a flush has the render thread swap and execute what was recorded,
// then run the flush task. The wake-up of the render thread is included.
void BM_RenderThreadExecute(benchmark::State& state) {
    SpriteWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    bench::timeRenderThreadFrames(state, [&] { w.record(); });
}
BENCHMARK(BM_RenderThreadExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The anchor of the one above: a bare GL program on the render thread that uploads the same
// sprites' vertices (their quads in window coordinates) and draws them with one call, with
// the same texture and blending, ending with glFinish.
struct BareQuads {
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0, texture = 0;
    const Texture2DProxy* textureProxy = nullptr;
    GLint projection = -1;
    std::vector<V3F_C4B_T2F> vertices;

    static GLuint compile(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }
    // Game thread: the sprites' vertices, transformed as the renderer transforms them.
    explicit BareQuads(const SpriteWorld& w) {
        for (Sprite* sprite : w.sprites) {
            const Mat4 transform = sprite->getNodeToWorldTransform();
            const Size size = sprite->getContentSize();
            const Vec3 corners[4] = {{0, size.height, 0}, {0, 0, 0}, {size.width, size.height, 0}, {size.width, 0, 0}};
            const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
            for (int k = 0; k < 4; ++k) {
                V3F_C4B_T2F vertex{};
                const Vec3 p = transform.transformPoint(corners[k]);
                vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
                vertex.r = vertex.g = vertex.b = vertex.a = 255;
                vertex.u = u[k], vertex.v = v[k];
                vertices.push_back(vertex);
            }
        }
        textureProxy = w.sprites.front()->getTexture()->getProxy();
    }
    // Render thread, once.
    void setUp() {
        texture = textureProxy->getName();
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, R"(
attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;
uniform mat4 u_projection; varying vec4 v_color; varying vec2 v_texCoord;
void main() { gl_Position = u_projection * a_position; v_color = a_color; v_texCoord = a_texCoord; })"));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, R"(
uniform sampler2D u_texture; varying vec4 v_color; varying vec2 v_texCoord;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); })"));
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glBindAttribLocation(program, 2, "a_texCoord");
        glLinkProgram(program);
        projection = glGetUniformLocation(program, "u_projection");
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        std::vector<GLuint> indices;
        for (GLuint q = 0; q < vertices.size() / 4; ++q) {
            for (GLuint k : {0u, 1u, 2u, 3u, 2u, 1u}) indices.push_back(q * 4 + k);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(), GL_STATIC_DRAW);
    }
    // Render thread, each frame: uploads and draws at most `quadsPerFlush` quads at a time.
    void draw(const float* projectionMatrix, std::size_t quadsPerFlush) {
        glUseProgram(program);
        glUniformMatrix4fv(projection, 1, GL_FALSE, projectionMatrix);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glViewport(0, 0, 640, 480);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        const auto stride = GLsizei(sizeof(V3F_C4B_T2F));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, u)));
        const std::size_t quads = vertices.size() / 4;
        for (std::size_t first = 0; first < quads; first += quadsPerFlush) {
            const std::size_t count = std::min(quadsPerFlush, quads - first);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * 4 * sizeof(V3F_C4B_T2F)), vertices.data() + first * 4,
                         GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_INT, nullptr);
        }
        glFinish();
    }
};

void timeBareQuads(benchmark::State& state, std::size_t quadsPerFlush) {
    SpriteWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    BareQuads bare(w);
    manager->postRenderFlushTask([&] { bare.setUp(); });
    manager->flushRenderThread();
    // Window coordinates of the 640 x 480 view to clip space.
    const float projection[16] = {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (auto _ : state) {
        manager->postRenderFlushTask([&] { bare.draw(projection, quadsPerFlush); });
        const auto start = std::chrono::steady_clock::now();
        manager->flushRenderThread();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Leave the GL state as the renderer expects it.
    manager->postRenderFlushTask([] {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    });
    manager->flushRenderThread();
}

void BM_BareGLSameQuads(benchmark::State& state) { timeBareQuads(state, kSprites); }
BENCHMARK(BM_BareGLSameQuads)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The anchor split as the renderer's fixed vertex array splits the frame: an upload and a draw
// for each full array of quads, so the two can be told apart from the renderer's own cost.
void BM_BareGLSameQuadsTwoFlushes(benchmark::State& state) {
    timeBareQuads(state, TriangleBatcher::kVboSize / 4);
}
BENCHMARK(BM_BareGLSameQuadsTwoFlushes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
