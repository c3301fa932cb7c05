// The CPU side of a frame's drawing: 10,000 quad commands queued, sorted and batched by
// material id, and uniform updates through a program state. GL entry points are silenced, so
// the figures exclude the driver.
#include <benchmark/benchmark.h>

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

// materials: how many distinct material ids the 10,000 quads cycle through in runs of 100.
void BM_SortAndBatch10000Quads(benchmark::State& state) {
    silenceGL();
    constexpr int kQuads = 10000;
    const int materials = static_cast<int>(state.range(0));
    std::vector<V3F_C4B_T2F_Quad> quads(kQuads);
    std::vector<std::unique_ptr<FixedMaterialQuad>> commands;
    for (int i = 0; i < kQuads; ++i)
        commands.push_back(std::make_unique<FixedMaterialQuad>(static_cast<std::uint32_t>((i / 100) % materials)));
    RenderQueues* queues = RenderQueues::getInstance();
    dmath::Mat4 modelView;
    modelView.m[12] = 3;
    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i) {
            // Global Z in five layers, as the scene visit hands them over.
            commands[static_cast<std::size_t>(i)]->init(static_cast<float>(i % 5 - 2), nullptr, nullptr, {GL_ONE, GL_ZERO},
                                                         &quads[static_cast<std::size_t>(i)], 1, nullptr, modelView, 0);
            queues->addCommand(commands[static_cast<std::size_t>(i)].get());
        }
        queues->render(false);
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_SortAndBatch10000Quads)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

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
