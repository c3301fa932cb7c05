// Sorting 100,000 triangles of a shuffled mesh back to front (centres, view depths and the sort),
// against std::sort of the same {float depth, three 16-bit indices} records (the anchor).
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "sprite3d/TriangleDepthSort.h"

namespace engine {
namespace {

constexpr int kTriangles = 100000;
// Corner indices run up to kVertices - 1 and are narrowed to 16 bits, so this may not exceed
// 65536.
constexpr int kVertices = 60000;  // 16-bit indices
constexpr int kFloatsPerVertex = 8;  // position, normal, coordinate

struct Mesh {
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// Built once, on the first call, from a fixed seed, so each round sorts the same triangles. The
// mesh is shared and const: a caller that sorts in place copies the indices first.
const Mesh& mesh() {
    static const Mesh made = [] {
        Mesh m;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
        m.vertices.resize(std::size_t(kVertices) * kFloatsPerVertex);
        for (float& f : m.vertices) f = coordinate(random);
        std::uniform_int_distribution<int> vertex(0, kVertices - 1);
        for (int i = 0; i < 3 * kTriangles; ++i) m.indices.push_back(std::uint16_t(vertex(random)));
        return m;
    }();
    return made;
}

Mat4 camera() {
    Mat4 view;
    // Element 14 is the z translation, so positions with z between -50 and 50 land between -250
    // and -150, the side a GL camera looks towards.
    view.m[14] = -200.0f;
    return view;
}

void BM_SortTrianglesByViewDepth(benchmark::State& state) {
    const Mesh& m = mesh();
    // The stride is 8 * 4 = 32 bytes and positions start at offset 0, so the other five floats of
    // a vertex are stepped over.
    const TriangleVertices vertices{reinterpret_cast<const std::uint8_t*>(m.vertices.data()),
                                    m.vertices.size() * sizeof(float), kFloatsPerVertex * int(sizeof(float)), 0};
    std::vector<std::uint16_t> indices;
    for (auto _ : state) {
        state.PauseTiming();
        indices = m.indices;  // each round starts unsorted
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            sortTrianglesByViewDepth(vertices, indices.data(), 2, int(indices.size()), Mat4(), camera()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_SortTrianglesByViewDepth)->Unit(benchmark::kMillisecond);

struct Record {
    float depth;
    std::uint16_t corners[3];
};

void BM_StdSortOfRecords(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> depth(0.0f, 400.0f);
    std::vector<Record> shuffled(kTriangles);
    // The casts to 16 bits wrap above 65535 (70000 becomes 4464), which does not matter here: the
    // corners are only moved along with their depth, never used to look up a vertex.
    for (int t = 0; t < kTriangles; ++t)
        shuffled[std::size_t(t)] = {depth(random), {std::uint16_t(t), std::uint16_t(t + 1), std::uint16_t(t + 2)}};
    std::vector<Record> records;
    for (auto _ : state) {
        state.PauseTiming();
        records = shuffled;
        state.ResumeTiming();
        // Larger depths first gives back to front. The comparison has to stay strict, as std::sort
        // requires; records of equal depth may end up in either order.
        std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.depth > b.depth; });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_StdSortOfRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
