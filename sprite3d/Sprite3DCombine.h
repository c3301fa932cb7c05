#pragma once
// Baking the static geometry of model files, each under its own matrix, into a few meshes:
// sub-meshes are grouped by their diffuse texture's file name and each group is merged into
// batches of at most 65535 indices and 65536 vertices. Reads nothing but its arguments, so
// it runs on any thread.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"

namespace engine {

// One sub-mesh to place in the common space: its record's vertices from the lowest index to the
// highest, under the matrix, read when its batch is merged (one write of each vertex, straight
// into the batch), so the record must outlive the merge.
struct CombinePart {
    const MeshData* record = nullptr;
    const std::vector<std::uint16_t>* indices = nullptr;  // the record's
    Mat4 matrix;
    Mat4 normalMatrix;
    AABB aabb;
    std::string name;
    int subMeshTag = 0;  // the sub-mesh's place in its record
    int vertexCount = 0;
    std::uint16_t lowestIndex = 0;
    bool hasNormals = false;
    bool hadSecondTexCoords = false;
};

struct CombineGroup {
    std::vector<CombinePart> parts;
    MaterialData material;  // the first part's, adjusted by the later ones
};

// Groups in the order their first part was collected.
class CombineGroups {
public:
    // The group of the texture file, made with the material when new.
    CombineGroup& groupFor(const std::string& textureFile, const MaterialData& material);
    std::vector<CombineGroup>& all() { return groups_; }
    const std::vector<CombineGroup>& all() const { return groups_; }

private:
    std::vector<CombineGroup> groups_;
    std::unordered_map<std::string, std::size_t> byTexture_;
};

// One merged batch.
struct CombinedMeshData {
    std::vector<float> positions;
    std::vector<float> normals;  // empty when a part of the batch had none
    std::vector<float> texCoords;
    std::vector<std::uint16_t> indices;
    const MaterialData* material = nullptr;  // the group's
    AABB aabb;
};

// Every model node of the file, placed by matrix, for every mesh record in order. The parts
// point into the mesh records: keep them, unchanged, until the groups are merged.
void collectCombineFile(const MeshDatas& meshes, const NodeDatas& nodes, const MaterialDatas& materials,
                        const Mat4& matrix, CombineGroups& groups);
// The group's parts in order, cut before a batch would pass 65535 indices or 65536 vertices.
void mergeCombineGroup(const CombineGroup& group, std::vector<CombinedMeshData>& out);

}  // namespace engine
