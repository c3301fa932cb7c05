// Combining 1,000,000 vertices (position, normal, coordinate) of 20 sub-meshes under a matrix:
// collecting the parts and merging them into batches, against a memcpy of the same floats
// (the anchor).
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "sprite3d/Sprite3DCombine.h"

namespace engine {
namespace {

constexpr int kParts = 20;
constexpr int kVerticesPerPart = 50000;
constexpr int kFloatsPerVertex = 8;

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

void BM_CollectAndMerge(benchmark::State& state) {
    Model model;
    makeModel(model);
    const Mat4 matrix = Mat4::translation(1, 2, 3) * Mat4::scale(2, 2, 2);
    for (auto _ : state) {
        CombineGroups groups;
        collectCombineFile(model.meshes, model.nodes, model.materials, matrix, groups);
        std::vector<CombinedMeshData> merged;
        for (const CombineGroup& group : groups.all()) mergeCombineGroup(group, merged);
        benchmark::DoNotOptimize(merged.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParts * kVerticesPerPart);
}
BENCHMARK(BM_CollectAndMerge)->Unit(benchmark::kMillisecond);

void BM_MemcpyAnchor(benchmark::State& state) {
    Model model;
    makeModel(model);
    std::vector<float> out(std::size_t(kParts) * kVerticesPerPart * kFloatsPerVertex);
    for (auto _ : state) {
        float* at = out.data();
        for (const std::unique_ptr<MeshData>& mesh : model.meshes.meshDatas) {
            std::memcpy(at, mesh->vertex.data(), mesh->vertex.size() * sizeof(float));
            at += mesh->vertex.size();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParts * kVerticesPerPart);
}
BENCHMARK(BM_MemcpyAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
