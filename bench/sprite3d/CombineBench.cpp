// Combining 1,000,000 vertices (position, normal, coordinate) of 20 sub-meshes under a matrix:
// collecting the parts and merging them into batches, against the same batches made by hand
// (the anchor) and a memcpy of the same floats (the floor). Each reports the page faults of one
// call: the batches are fresh memory, and touching it costs what the host makes it cost.
#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "sprite3d/Sprite3DCombine.h"
#include "sprite3d/Sprite3DSkin.h"

namespace engine {
namespace {

constexpr int kParts = 20;
constexpr int kVerticesPerPart = 50000;
constexpr int kFloatsPerVertex = 8;

// Every call's batches in fresh pages, as a combine at load time gets them. Left to itself, glibc
// keeps or hands back freed memory by the heap's history, so a repetition met warm pages or page
// faults on every call by chance, not always the same for the engine and the anchor.
[[maybe_unused]] const int kFreshPages = mallopt(M_MMAP_THRESHOLD, 64 * 1024);

struct Model {
    MeshDatas meshes;
    NodeDatas nodes;
    MaterialDatas materials;
};

void makeModel(Model& model) {
    MaterialData material;
    material.id = "m";
    material.textures.push_back({"t", "t.png", kTextureDiffuse, 0, 0});
    model.materials.materials.push_back(material);
    auto node = std::make_unique<NodeData>();
    node->id = "n";
    for (int p = 0; p < kParts; ++p) {
        auto mesh = std::make_unique<MeshData>();
        mesh->attribs = {{3, 0x1406, kAttribPosition, 12}, {3, 0x1406, kAttribNormal, 12}, {2, 0x1406, kAttribTexCoord, 8}};
        mesh->attribCount = 3;
        mesh->vertex.resize(std::size_t(kVerticesPerPart) * kFloatsPerVertex);
        for (std::size_t i = 0; i < mesh->vertex.size(); ++i) mesh->vertex[i] = float(i % 97) * 0.01f;
        std::vector<std::uint16_t> indices(kVerticesPerPart);
        for (int i = 0; i < kVerticesPerPart; ++i) indices[std::size_t(i)] = std::uint16_t(i);
        mesh->subMeshIds.push_back("s" + std::to_string(p));
        mesh->subMeshIndices.push_back(std::move(indices));
        mesh->subMeshAABB.push_back(AABB({0, 0, 0}, {1, 1, 1}));
        model.meshes.meshDatas.push_back(std::move(mesh));
        auto part = std::make_unique<ModelData>();
        part->subMeshId = "s" + std::to_string(p);
        part->materialId = "m";
        node->modelNodeDatas.push_back(std::move(part));
    }
    model.nodes.nodes.push_back(std::move(node));
}

// The minor page faults from construction to the end of the measured loop, per iteration.
class PageFaults {
public:
    PageFaults() : start_(count()) {}
    void report(benchmark::State& state) const {
        state.counters["faults"] = benchmark::Counter(double(count() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    static long count() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }
    long start_;
};

void combineInEngine(const Model& model, const Mat4& matrix, std::vector<CombinedMeshData>& merged) {
    CombineGroups groups;
    collectCombineFile(model.meshes, model.nodes, model.materials, matrix, groups);
    for (const CombineGroup& group : groups.all()) mergeCombineGroup(group, merged);
}

void BM_CollectAndMerge(benchmark::State& state) {
    Model model;
    makeModel(model);
    const Mat4 matrix = Mat4::translation(1, 2, 3) * Mat4::scale(2, 2, 2);
    const PageFaults faults;
    for (auto _ : state) {
        std::vector<CombinedMeshData> merged;
        combineInEngine(model, matrix, merged);
        benchmark::DoNotOptimize(merged.data());
        benchmark::ClobberMemory();
    }
    faults.report(state);
    state.SetItemsProcessed(state.iterations() * kParts * kVerticesPerPart);
}
BENCHMARK(BM_CollectAndMerge)->Unit(benchmark::kMillisecond);

// What a skilled engineer writes for these parts (one group, each part a batch of its own, as
// 50,000 vertices are): each vertex placed straight into its batch's three arrays.
void combineByHand(const Model& model, const Mat4& matrix, std::vector<CombinedMeshData>& merged) {
    const MaterialData& material = model.materials.materials[0];
    const Mat4 node = matrix * model.nodes.nodes[0]->transform;
    const Mat4 normalMatrix = normalMatrixOf(node);
    const float* m = node.m;
    const float* n = normalMatrix.m;
    for (const std::unique_ptr<MeshData>& mesh : model.meshes.meshDatas) {
        const std::vector<std::uint16_t>& indices = mesh->subMeshIndices[0];
        const std::size_t count = kVerticesPerPart;
        CombinedMeshData out;
        out.material = &material;
        out.positions.resize(count * 3);
        out.normals.resize(count * 3);
        out.texCoords.resize(count * 2);
        const float* in = mesh->vertex.data();
        for (std::size_t v = 0; v < count; ++v, in += kFloatsPerVertex) {
            float* p = &out.positions[v * 3];
            for (int r = 0; r < 3; ++r) p[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * 1;
            float* q = &out.normals[v * 3];
            for (int r = 0; r < 3; ++r) q[r] = n[r] * in[3] + n[4 + r] * in[4] + n[8 + r] * in[5] + n[12 + r] * 0;
            const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            if (length > 0)
                for (int r = 0; r < 3; ++r) q[r] /= length;
            out.texCoords[v * 2] = in[6];
            out.texCoords[v * 2 + 1] = in[7];
        }
        out.indices = indices;
        AABB box = mesh->subMeshAABB[0];
        box.transform(node);
        out.aabb.merge(box);
        merged.push_back(std::move(out));
    }
}

void BM_CombineByHandAnchor(benchmark::State& state) {
    Model model;
    makeModel(model);
    const Mat4 matrix = Mat4::translation(1, 2, 3) * Mat4::scale(2, 2, 2);
    {
        std::vector<CombinedMeshData> engine, hand;
        combineInEngine(model, matrix, engine);
        combineByHand(model, matrix, hand);
        bool same = engine.size() == hand.size();
        for (std::size_t i = 0; same && i < engine.size(); ++i)
            same = engine[i].positions == hand[i].positions && engine[i].normals == hand[i].normals &&
                   engine[i].texCoords == hand[i].texCoords && engine[i].indices == hand[i].indices;
        if (!same) return state.SkipWithError("the hand-written combine does not make the engine's batches");
    }
    const PageFaults faults;
    for (auto _ : state) {
        std::vector<CombinedMeshData> merged;
        combineByHand(model, matrix, merged);
        benchmark::DoNotOptimize(merged.data());
        benchmark::ClobberMemory();
    }
    faults.report(state);
    state.SetItemsProcessed(state.iterations() * kParts * kVerticesPerPart);
}
BENCHMARK(BM_CombineByHandAnchor)->Unit(benchmark::kMillisecond);

void BM_MemcpyAnchor(benchmark::State& state) {
    Model model;
    makeModel(model);
    std::vector<float> out(std::size_t(kParts) * kVerticesPerPart * kFloatsPerVertex);
    const PageFaults faults;
    for (auto _ : state) {
        float* at = out.data();
        for (const std::unique_ptr<MeshData>& mesh : model.meshes.meshDatas) {
            std::memcpy(at, mesh->vertex.data(), mesh->vertex.size() * sizeof(float));
            at += mesh->vertex.size();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    faults.report(state);
    state.SetItemsProcessed(state.iterations() * kParts * kVerticesPerPart);
}
BENCHMARK(BM_MemcpyAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
