#pragma once
// Model records built in code for the mesh-data dictionary tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"

namespace engine::testing {

// A node moved to x, with one part of material "m" per given mesh part id.
inline std::unique_ptr<NodeData> nodeRecord(const std::string& id, const std::vector<std::string>& parts = {},
                                            float x = 4.0f) {
    auto node = std::make_unique<NodeData>();
    node->id = id;
    node->transform.m[12] = x;
    for (const std::string& partId : parts) {
        auto part = std::make_unique<ModelData>();
        part->subMeshId = partId;
        part->materialId = "m";
        node->modelNodeDatas.push_back(std::move(part));
    }
    return node;
}

}  // namespace engine::testing
