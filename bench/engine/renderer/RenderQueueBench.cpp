// The CPU side of a frame's drawing: 10,000 quad commands queued, sorted and batched by
// material id, against std::sort of the keys and one pass filling the same arrays and draws by
// hand; and uniform updates through a program state. GL entry points are silenced (the arrays
// and draws they would get are compared once), so the figures exclude the driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderQueues.h"

namespace engine {
namespace {

template <class R, class... A>
void silence(R (*&entry)(A...)) {
    entry = [](A...) -> R { return R(); };
}

void silenceGL() {
    GLApi& api = glApi();
#define ZQ_SILENCE(entry) silence(api.entry);
    ZQ_GL_API_ENTRIES(ZQ_SILENCE)
#undef ZQ_SILENCE
}

class FixedMaterialQuad : public QuadCommand {
public:
    explicit FixedMaterialQuad(std::uint32_t id) : id_(id) {}
    std::uint32_t getMaterialID() const override { return id_; }
    void useMaterial() const override {}

private:
    std::uint32_t id_;
};

constexpr int kQuads = 10000;

// What reaches GL: each upload's bytes and each draw's index count and offset.
struct GLOutput {
    std::vector<std::vector<std::uint8_t>> uploads;
    std::vector<std::pair<GLsizei, std::uintptr_t>> draws;
    bool operator==(const GLOutput&) const = default;
};
GLOutput* captured = nullptr;

void captureGL() {
    silenceGL();
    glApi().bufferData = [](GLenum, GLsizeiptr size, const void* data, GLenum) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (captured) captured->uploads.emplace_back(bytes, bytes + size);
    };
    glApi().drawElements = [](GLenum, GLsizei count, GLenum, const void* offset) {
        if (captured) captured->draws.emplace_back(count, reinterpret_cast<std::uintptr_t>(offset));
    };
}

// The frame's input: distinct quads, global Z in five layers as the scene visit hands them
// over, material ids in runs of 100.
struct QuadFrame {
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<float> z;
    std::vector<std::uint32_t> material;
    dmath::Mat4 modelView;

    explicit QuadFrame(int materials) : quads(kQuads), z(kQuads), material(kQuads) {
        for (int i = 0; i < kQuads; ++i) {
            V3F_C4B_T2F* corner = &quads[static_cast<std::size_t>(i)].tl;
            for (int c = 0; c < 4; ++c)
                corner[c] = {float(i % 100) + float(c & 1), float(i / 100) + float(c >> 1), 0.5f,
                             std::uint8_t(i), std::uint8_t(c), 7, 255, float(c & 1), float(c >> 1)};
            z[static_cast<std::size_t>(i)] = static_cast<float>(i % 5 - 2);
            material[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((i / 100) % materials);
        }
        modelView.m[0] = 2;
        modelView.m[5] = 0.5f;
        modelView.m[12] = 3;
        modelView.m[13] = -7;
    }
};

class EngineQuads {
public:
    explicit EngineQuads(QuadFrame& frame) : frame_(frame) {
        for (int i = 0; i < kQuads; ++i)
            commands_.push_back(std::make_unique<FixedMaterialQuad>(frame.material[static_cast<std::size_t>(i)]));
    }
    void frame() {
        RenderQueues* queues = RenderQueues::getInstance();
        for (std::size_t i = 0; i < kQuads; ++i) {
            commands_[i]->init(frame_.z[i], nullptr, nullptr, {GL_ONE, GL_ZERO}, &frame_.quads[i], 1, nullptr,
                               frame_.modelView, 0);
            queues->addCommand(commands_[i].get());
        }
        queues->render(false);
    }

private:
    QuadFrame& frame_;
    std::vector<std::unique_ptr<FixedMaterialQuad>> commands_;
};

// By hand: the keys (layer Z, then submission order) sorted, then one pass copying each quad in
// world space with its indices, joining runs of one material id and drawing when the arrays
// fill or the layer (below, at or above zero) ends.
class HandWrittenQuads {
public:
    explicit HandWrittenQuads(const QuadFrame& frame)
        : frame_(frame), keys_(kQuads), vertices_(kVertexCapacity), indices_(kIndexCapacity) {}
    void frame() {
        for (std::uint32_t i = 0; i < kQuads; ++i) keys_[i] = std::uint64_t(orderedBits(frame_.z[i])) << 32 | i;
        std::sort(keys_.begin(), keys_.end());
        int layer = layerOf(frame_.z[static_cast<std::uint32_t>(keys_[0])]);
        for (const std::uint64_t key : keys_) {
            const auto index = static_cast<std::uint32_t>(key);
            const int keyLayer = layerOf(frame_.z[index]);
            if (keyLayer != layer || filledVertices_ + 4 > kVertexCapacity) {
                flush();
                layer = keyLayer;
            }
            append(index);
        }
        flush();
    }

private:
    static constexpr int kVertexCapacity = 32768, kIndexCapacity = 49152;
    struct Batch {
        std::uint32_t material;
        int count, offset;
    };
    static int layerOf(float z) { return z < 0 ? 0 : z > 0 ? 2 : 1; }
    // The float's bits, flipped so that unsigned order is numeric order.
    static std::uint32_t orderedBits(float z) {
        std::uint32_t bits;
        std::memcpy(&bits, &z, sizeof bits);
        return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    }

    void append(std::uint32_t index) {
        const float* m = frame_.modelView.m.data();
        const V3F_C4B_T2F* source = &frame_.quads[index].tl;
        V3F_C4B_T2F* target = &vertices_[static_cast<std::size_t>(filledVertices_)];
        for (int c = 0; c < 4; ++c) {
            const V3F_C4B_T2F& v = source[c];
            target[c] = v;
            target[c].x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
            target[c].y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
            target[c].z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
        }
        const auto base = static_cast<std::uint16_t>(filledVertices_);
        const std::uint16_t pattern[6] = {0, 1, 2, 3, 2, 1};
        for (int k = 0; k < 6; ++k) indices_[static_cast<std::size_t>(filledIndices_ + k)] = static_cast<std::uint16_t>(base + pattern[k]);
        const std::uint32_t material = frame_.material[index];
        if (!batches_.empty() && batches_.back().material == material)
            batches_.back().count += 6;
        else
            batches_.push_back({material, 6, filledIndices_});
        filledVertices_ += 4;
        filledIndices_ += 6;
    }
    void flush() {
        if (batches_.empty()) return;
        glApi().bufferData(GL_ARRAY_BUFFER, filledVertices_ * 24, vertices_.data(), GL_DYNAMIC_DRAW);
        glApi().bufferData(GL_ELEMENT_ARRAY_BUFFER, filledIndices_ * 2, indices_.data(), GL_STATIC_DRAW);
        for (const Batch& batch : batches_)
            glApi().drawElements(GL_TRIANGLES, batch.count, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.offset) * 2));
        batches_.clear();
        filledVertices_ = filledIndices_ = 0;
    }

    const QuadFrame& frame_;
    std::vector<std::uint64_t> keys_;
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<Batch> batches_;
    int filledVertices_ = 0, filledIndices_ = 0;
};

template <class Quads>
GLOutput outputOfOneFrame(QuadFrame& frame) {
    GLOutput output;
    Quads quads(frame);
    captured = &output;
    quads.frame();
    captured = nullptr;
    return output;
}

// materials: how many distinct material ids the 10,000 quads cycle through in runs of 100.
template <class Quads>
void sortAndBatch(benchmark::State& state) {
    captureGL();
    QuadFrame frame(static_cast<int>(state.range(0)));
    const GLOutput engine = outputOfOneFrame<EngineQuads>(frame);
    if (engine.uploads.size() < 6 || engine != outputOfOneFrame<HandWrittenQuads>(frame))
        return state.SkipWithError("the hand-written arrays or draws differ from the renderer's");
    state.counters["draw_calls"] = static_cast<double>(engine.draws.size());
    Quads quads(frame);
    for (auto _ : state) quads.frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_SortAndBatch10000Quads(benchmark::State& state) { sortAndBatch<EngineQuads>(state); }
void BM_SortAndBatch10000Quads_HandWritten(benchmark::State& state) { sortAndBatch<HandWrittenQuads>(state); }
BENCHMARK(BM_SortAndBatch10000Quads)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortAndBatch10000Quads_HandWritten)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A program as parseUniforms leaves it, without GL code behind it.
struct BenchProgram : GLProgram {
    BenchProgram() {
        const std::pair<const char*, GLenum> uniforms[] = {
            {"u_color", GL_FLOAT_VEC4}, {"u_alpha", GL_FLOAT}, {"u_offset", GL_FLOAT_VEC2}, {"u_matrix", GL_FLOAT_MAT4}};
        GLint location = 0;
        for (const auto& [name, type] : uniforms) userUniforms()[name] = Uniform{location++, 1, type, name};
    }
};

// changing: every iteration sets new values (each reaches GL); otherwise the same ones (none do).
void uniformUpdates(benchmark::State& state, bool changing) {
    silenceGL();
    auto* program = new BenchProgram();
    GLProgramState* programState = GLProgramState::create(program);
    programState->retain();
    dmath::Mat4 matrix;
    float value = 1;
    for (auto _ : state) {
        if (changing) value += 1;
        matrix.m[12] = value;
        programState->setUniformVec4("u_color", value, 0.5f, 0.25f, 1);
        programState->setUniformFloat("u_alpha", value);
        programState->setUniformVec2("u_offset", value, value);
        programState->setUniformMat4("u_matrix", matrix.m.data());
        programState->applyUniforms();
    }
    state.SetItemsProcessed(state.iterations() * 4);
    programState->release();
    program->release();
}

void BM_UniformUpdatesThroughProgramState(benchmark::State& state) { uniformUpdates(state, true); }
BENCHMARK(BM_UniformUpdatesThroughProgramState);

void BM_UnchangedUniformsThroughProgramState(benchmark::State& state) { uniformUpdates(state, false); }
BENCHMARK(BM_UnchangedUniformsThroughProgramState);

}  // namespace
}  // namespace engine
