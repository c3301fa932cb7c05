// Mesh section parsing against copying the same bytes: a 20 MB plain ".c3b" mesh, and a
// compact mesh whose decoded floats are measured against a copy of those floats and against
// a hand-written decoder of the same records (layout 1, a normal, one UV set) making the same
// floats.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/TinyVertex.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace {

using namespace engine;
using namespace engine::test3d;

// 5,242,880 floats make 655,360 whole vertices. The count has to stay a multiple of 8, because the
// fixture declares attributes of 3, 3 and 2 floats.
constexpr uint32_t kPlainFloats = 20u * 1024 * 1024 / 4;  // 8 floats per vertex
constexpr uint32_t kCompactVertices = 500000;

const std::string& plainPath() {
    // The static lambda builds and writes the file on the first call only; later calls return the
    // same path. Callers ask for it before their timed loop, so this work is never measured.
    static const std::string path = [] {
        std::vector<float> vertex(kPlainFloats);
        for (uint32_t i = 0; i < kPlainFloats; ++i) vertex[i] = float(i % 977) * 0.25f;
        PlainPart part{"p", {}};
        // The largest index is 2999 * 7 = 20993, which fits uint16_t and lies well below the
        // vertex count.
        for (int i = 0; i < 3000; ++i) part.indices.push_back(uint16_t(i * 7 % 60000));
        const Bytes section = plainMeshSection(6, {{"VERTEX_ATTRIB_POSITION", 3}, {"VERTEX_ATTRIB_NORMAL", 3},
                                                   {"VERTEX_ATTRIB_TEX_COORD", 2}}, vertex, {part});
        return writeTemp("bench-plain.c3b", c3bFile(0, 6, {{Bundle3D::kMeshes, "m", section}}));
    }();
    return path;
}

// At 16 steps per unit a size of 50 gives 800 steps, hence the % 800 in the records; a UV maximum
// of 1 over 2000 steps gives the 0.0005 used in decodeByHand. Changing the box means changing
// those constants as well.
constexpr float kCompactBox[7] = {50, 50, 50, 0, 0, 0, 1};  // size, centre, UV maximum

// Layout 1 with a normal and one UV set: 8 bytes per record, 8 floats decoded.
const std::vector<uint8_t>& compactRecords() {
    static const std::vector<uint8_t> records = [] {
        std::vector<uint8_t> bytes;
        for (uint32_t v = 0; v < kCompactVertices; ++v) {
            BitPacker bits;
            // The fields take 3 * 10 + 12 + 2 * 11 = 64 bits, so every record fills exactly 8
            // bytes and decodeByHand can find record v at byte v * 8.
            bits.put(v % 800, 10), bits.put(v * 3 % 800, 10), bits.put(v * 7 % 800, 10);
            bits.put(v % 4096, 12), bits.put(v % 2000, 11), bits.put(v * 5 % 2000, 11);
            bytes.insert(bytes.end(), bits.bytes.begin(), bits.bytes.end());
        }
        return bytes;
    }();
    return records;
}

const std::string& compactPath() {
    static const std::string path = [] {
        Writer w;
        w.u32(1).floats({kCompactBox[0], kCompactBox[1], kCompactBox[2], kCompactBox[3], kCompactBox[4], kCompactBox[5],
                         kCompactBox[6]}).u8(1).u32(3);
        // Three attribute entries follow the count of 3 written above; their leading numbers 3, 3
        // and 2 add up to the 8 floats decoded per vertex.
        w.u32(3).u8(7).u8(0).u32(3).u8(7).u8(6).u32(2).u8(7).u8(2);
        w.u32(kCompactVertices).u8(1);
        w.raw(compactRecords());
        writeParts(w, 9, {{"p", {0, 1, 2}}});
        return writeTemp("bench-compact.c3b", c3bFile(1, 9, {{Bundle3D::kMeshes, "m", w.bytes}}));
    }();
    return path;
}

void parseMeshes(benchmark::State& state, const std::string& path, size_t floats) {
    // The bundle is loaded once, outside the timing. Each iteration parses into a fresh MeshDatas,
    // so allocating and freeing the result is part of the measured cost.
    Bundle3D bundle;
    if (!bundle.load(path)) return state.SkipWithError("fixture did not load");
    for (auto _ : state) {
        MeshDatas meshes;
        if (!bundle.loadMeshDatas(meshes) || meshes.meshDatas[0]->vertex.size() != floats)
            return state.SkipWithError("mesh did not parse");
        benchmark::DoNotOptimize(meshes.meshDatas[0]->vertex.data());
    }
    // Throughput counts the floats produced, not the bytes read: the compact mesh reports
    // 16,000,000 bytes per iteration from 4,000,000 bytes of records, which keeps it comparable
    // with its memcpy anchor.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(floats * 4));
}

void copyBytes(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> from(bytes, 1);
    for (auto _ : state) {
        // The target is allocated and zero-filled in each iteration, as a parser filling a fresh
        // vector would have to do, so the anchor is more than a bare memcpy.
        std::vector<uint8_t> to(bytes);
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// What a skilled engineer writes for this one record shape: constant field offsets, one 64-bit
// load per record, the normal from the direction table, into a fresh vector.
std::vector<float> decodeByHand(const std::vector<uint8_t>& records, const int minimum[3]) {
    std::vector<float> out(size_t(kCompactVertices) * 8);
    const float* directions = TinyVertex::smallTable();
    float* f = out.data();
    for (uint32_t v = 0; v < kCompactVertices; ++v, f += 8) {
        uint64_t word;
        // memcpy reads the word without alignment or aliasing trouble. The shifts below expect the
        // first packed field in the low bits, which holds on a little-endian machine.
        std::memcpy(&word, records.data() + size_t(v) * 8, 8);
        // Record 801 holds positions 1, 3 and 7, so f[0] is (minimum[0] + 1) / 16. Its UV fields
        // are 801 and 4005 % 2000 = 5, which give 0.4005 and 0.0025.
        f[0] = float(minimum[0] + int(word & 0x3FF)) * 0.0625f;
        f[1] = float(minimum[1] + int(word >> 10 & 0x3FF)) * 0.0625f;
        f[2] = float(minimum[2] + int(word >> 20 & 0x3FF)) * 0.0625f;
        // The 12-bit field selects one of 4096 directions, each stored as three consecutive
        // floats.
        const float* n = directions + (word >> 30 & 0xFFF) * 3;
        f[3] = n[0], f[4] = n[1], f[5] = n[2];
        f[6] = float(word >> 42 & 0x7FF) * 0.0005f;
        f[7] = float(word >> 53 & 0x7FF) * 0.0005f;
    }
    return out;
}

void BM_CompactMeshHandDecodeAnchor(benchmark::State& state) {
    TinyVertexHeader header;
    header.init(kCompactBox, kCompactBox + 3, 16, kCompactBox[6], 1);
    const std::vector<uint8_t>& records = compactRecords();
    {
        // Before any timing, both decoders must agree on every float by exact comparison;
        // otherwise the benchmark is skipped. The inner scope frees the parsed mesh before the
        // loop starts.
        Bundle3D bundle;
        MeshDatas meshes;
        if (!bundle.load(compactPath()) || !bundle.loadMeshDatas(meshes) ||
            meshes.meshDatas[0]->vertex != decodeByHand(records, header.minimum))
            return state.SkipWithError("the hand-written decoder does not make the engine's floats");
    }
    for (auto _ : state) {
        std::vector<float> out = decodeByHand(records, header.minimum);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCompactVertices) * 8 * 4);
}

void BM_PlainMeshParse(benchmark::State& state) { parseMeshes(state, plainPath(), kPlainFloats); }
void BM_PlainMeshMemcpyAnchor(benchmark::State& state) { copyBytes(state, size_t(kPlainFloats) * 4); }
void BM_CompactMeshDecode(benchmark::State& state) { parseMeshes(state, compactPath(), size_t(kCompactVertices) * 8); }
void BM_CompactMeshMemcpyAnchor(benchmark::State& state) { copyBytes(state, size_t(kCompactVertices) * 8 * 4); }

BENCHMARK(BM_PlainMeshParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMeshMemcpyAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactMeshDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactMeshMemcpyAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactMeshHandDecodeAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
