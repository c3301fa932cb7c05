// Writing model files: compact vertex records (with the reader's decoding of the same records
// beside it) and the JSON writer's float arrays against bare snprintf("% 8f") into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/3d/CompactVertex.h"
#include "engine/3d/JSONWriter.h"
#include "engine/3d/Sprite3DExport.h"
#include "engine/3d/TinyVertex.h"

namespace engine {
namespace {

using fbxconv::modeldata::CompactVertex;
constexpr int kVertices = 100000;

std::vector<CompactVertex> vertices() {
    std::vector<CompactVertex> out(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        // t runs from 0 to just under 1, so x stays within -50 to 50, while y and z stay within 40
        // of zero and v between 0.1 and 0.9. benchGrid and the AABB in BM_ExportC3T are written
        // for these ranges and must follow any change here.
        const float t = float(i) / kVertices, a = float(i) * 0.618f;
        CompactVertex& v = out[i];
        v.position = {100 * t - 50, 40 * std::sin(a), 40 * std::cos(a)};
        v.normal = {std::sin(a), std::cos(a), t - 0.5f};
        v.tangent = {std::cos(a), -std::sin(a), 0.2f};
        v.binormal = {t, 0.5f, -std::sin(a)};
        v.u[0] = t, v.v[0] = 0.5f + 0.4f * std::sin(a);
    }
    return out;
}

CompactGrid benchGrid() {
    CompactGrid g;
    // At 16 steps per unit the x size of 100 needs 1600 steps, more than 10 bits can hold but
    // within 12. The 1.0f / 16 passed to TinyVertex::decode is the reciprocal of this 16, and the
    // two have to change together.
    g.compute({100, 80, 80}, {0, 0, 0}, {0, 0}, {1, 1}, 16);  // P12U12
    return g;
}

void BM_CompactEncode(benchmark::State& state) {
    const std::vector<CompactVertex> input = vertices();
    const CompactGrid grid = benchGrid();
    std::string out;
    for (auto _ : state) {
        // Clearing keeps the string's capacity in practice, so after the first iteration the loop
        // measures encoding rather than buffer growth.
        out.clear();
        for (const CompactVertex& v : input) writeCompactVertex(v, grid, 1, true, true, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_CompactEncode)->Unit(benchmark::kMillisecond);

void BM_CompactDecode(benchmark::State& state) {
    const std::vector<CompactVertex> input = vertices();
    const CompactGrid grid = benchGrid();
    std::string bytes;
    // The records are packed once, untimed. The arguments 1, true, true must match the true, true,
    // 1 given to decode, since reader and writer have to agree on the record's shape.
    for (const CompactVertex& v : input) writeCompactVertex(v, grid, 1, true, true, bytes);
    // One output vertex is reused for all records, so unlike a mesh parse this leaves out the cost
    // of storing the results.
    TinyVertexData d;
    for (auto _ : state) {
        // A new reader per iteration starts again at the first record; within the iteration the
        // decode calls share it and move through the bytes in order.
        BundleReader reader;
        reader.init(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        for (int i = 0; i < kVertices; ++i)
            TinyVertex::decode(d, grid.header, reader, 1.0f / 16, fourCC('M', 'B', '0', '1'), true, true, 1);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_CompactDecode)->Unit(benchmark::kMillisecond);

// 100,000 vertices of position, normal and one UV set.
std::vector<float> vertexFloats() {
    std::vector<float> out;
    for (const CompactVertex& v : vertices())
        out.insert(out.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u[0],
                               v.v[0]});
    return out;
}

void BM_JSONWriterFloats(benchmark::State& state) {
    const std::vector<float> floats = vertexFloats();
    std::string out;
    for (auto _ : state) {
        out.clear();
        // The writer appends to the string just cleared, so every iteration produces the same
        // complete object. The 8 passed to writeArray matches the floats of one vertex.
        json::JSONWriter w(out);
        w.beginBlock(json::BaseJSONWriter::kObject, -1, 0);
        w.write("vertices");
        w.writeArray(floats, 8);
        w.endBlock();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(floats.size()));
}
BENCHMARK(BM_JSONWriterFloats)->Unit(benchmark::kMillisecond);

// The anchor: the same floats through snprintf into one buffer, no layout at all.
void BM_SnprintfFloats(benchmark::State& state) {
    const std::vector<float> floats = vertexFloats();
    // Values stay within about 50 of zero, so the longest text is like "-50.000000", 10
    // characters. 24 bytes per float therefore leave room for the terminator, which the next call
    // overwrites because p advances only by the characters printed.
    std::vector<char> buffer(floats.size() * 24);
    for (auto _ : state) {
        char* p = buffer.data();
        for (float f : floats) p += std::snprintf(p, 24, "% 8f", static_cast<double>(f));
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(floats.size()));
}
BENCHMARK(BM_SnprintfFloats)->Unit(benchmark::kMillisecond);

// A whole .c3t export of the same 100,000 vertices (records to export model, document, file);
// its anchor is BM_SnprintfFloats above.
void BM_ExportC3T(benchmark::State& state) {
    MeshDatas meshes;
    auto mesh = std::make_unique<MeshData>();
    // The sizes 12 + 12 + 8 make 32 bytes, the 8 floats per vertex that vertexFloats lays out in
    // this same order.
    mesh->attribs = {{3, kGLFloat, kAttribPosition, 12}, {3, kGLFloat, kAttribNormal, 12}, {2, kGLFloat, kAttribTexCoord, 8}};
    mesh->attribCount = 3;
    mesh->vertex = vertexFloats();
    // 3000 indices are few beside 800,000 floats, so the vertex data dominates the export.
    mesh->subMeshIndices = {std::vector<uint16_t>(3000, 7)};
    mesh->subMeshIds = {"part"};
    mesh->subMeshAABB = {AABB({-50, -40, -40}, {50, 40, 40})};
    mesh->numIndex = 1;
    meshes.meshDatas.push_back(std::move(mesh));
    const std::string base = std::filesystem::temp_directory_path().string() + "/zq_bench_export";
    for (auto _ : state) {
        // A fresh copy of the base goes into each export, so nothing saveToFile does to its path
        // argument can carry over to the next iteration.
        std::string path = base;
        if (!Sprite3DExport::saveToFile(nullptr, nullptr, &meshes, nullptr, path, "c3t", false))
            state.SkipWithError("export failed");
    }
    std::filesystem::remove(base + ".c3t");
    // Items are floats, as in BM_SnprintfFloats, so the two rates compare directly. The count is
    // read through meshes because mesh was moved from above.
    state.SetItemsProcessed(state.iterations() * int64_t(meshes.meshDatas[0]->vertex.size()));
}
BENCHMARK(BM_ExportC3T)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
