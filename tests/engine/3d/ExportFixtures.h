#pragma once
// Small export models for the model-file writer tests, and a reader of what they wrote.
#include <memory>
#include <string>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/ExportModel.h"

namespace engine::test3d {

namespace md = fbxconv::modeldata;

// One mesh (positions and first UVs of two vertices, one part "p"), material "mat" with a diffuse
// colour and texture "a.png", node "root" drawing "p" with "mat".
std::unique_ptr<md::Model> smallExportModel();

// A skeleton "bone_root" > "Bip01" > "hand" and a model node "body" whose part is skinned by the
// named bones.
std::unique_ptr<md::Model> skinnedExportModel(const std::vector<std::string>& bones);

// Everything a reader gives back of a model file (root transforms kept).
struct ReadBack {
    bool loaded = false;
    std::string version;
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
};
std::unique_ptr<ReadBack> readModelFile(const std::string& path);

}  // namespace engine::test3d
