/*
 * Bakes sub-meshes in two phases: collecting walks the node trees and notes one part per usable
 * sub-mesh without reading its vertices, and merging cuts each group into batches and writes the
 * transformed vertices into arrays sized beforehand. CombineGroups carries the state between the
 * phases. Parts point into the mesh records and merged meshes point at their group's material, so
 * the records must last through the merge, and the groups must stay in place as long as the merged
 * meshes are read. Collecting has to be complete first: a part added after the merge reaches no
 * batch.
 */
#include "sprite3d/Sprite3DCombine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "sprite3d/Sprite3DSkin.h"

namespace engine {
namespace {

constexpr std::size_t kMaxIndices = 0xFFFF;
// One more than the index limit: 65536 vertices are numbered 0 to 65535, which still fits a 16-bit
// index.
constexpr std::size_t kMaxVertices = 0x10000;
constexpr unsigned kGlRepeat = 10497;
constexpr float kDefaultShininess = 2.0f;

struct SubMeshRef {
    int position;
    const MeshData* record;
};
using SubMeshIndex = std::unordered_map<std::string, SubMeshRef>;

const TextureData* diffuseOf(const MaterialData& material) {
    for (const TextureData& texture : material.textures)
        if (texture.type == kTextureDiffuse) return &texture;
    return nullptr;
}

// Runs for each sub-mesh with a diffuse texture, the first included, and before its geometry is
// looked up, so one that is later left out still counts here. The first non-zero specular factor
// and the first shininess other than 2.0 stay: with shininess 2, 8, 5 in turn the group keeps 8. A
// repeating wrapS sets both directions.
void adjustGroupMaterial(MaterialData& group, const MaterialData& material, const TextureData& diffuse) {
    if (diffuse.wrapS == kGlRepeat)
        for (TextureData& texture : group.textures)
            if (texture.type == kTextureDiffuse) texture.wrapS = texture.wrapT = kGlRepeat;
    if (group.specularFactor == 0 && material.specularFactor != 0) group.specularFactor = material.specularFactor;
    if (group.shininess == kDefaultShininess && material.shininess != kDefaultShininess)
        group.shininess = material.shininess;
}

// Places are counted in floats from the vertex's start; -1 means the record has no such attribute.
struct Offsets {
    int position = -1;
    int texCoord = -1;
    int normal = -1;
    int stride = 0;  // floats per vertex
    bool secondTexCoords = false;
    bool skin = false;
};

Offsets offsetsOf(const MeshData& record) {
    Offsets out;
    int offset = 0;
    for (const MeshVertexAttrib& attrib : record.attribs) {
        switch (attrib.vertexAttrib) {
            case kAttribPosition: out.position = offset; break;
            case kAttribTexCoord: out.texCoord = offset; break;
            case kAttribNormal: out.normal = offset; break;
            case kAttribTexCoord1: out.secondTexCoords = true; break;
            case kAttribBlendIndex: out.skin = true; break;
            default: break;
        }
        // Attributes the switch ignores advance the offset too, or those after them would be read
        // from the wrong place. Position 3, normal 3 and texture coordinates 2 give offsets 0, 3,
        // 6 and a stride of 8.
        offset += attrib.size;
    }
    out.stride = offset;
    return out;
}

// m x (x, y, z, w), the w row left out: inline, it runs once per combined vertex.
inline void transformed(const Mat4& matrix, const float* in, float w, float* out) {
    const float* m = matrix.m;
    // Column-major: m[12] to m[14] hold the translation, so w = 1 moves a point and w = 0 keeps a
    // normal free of it.
    for (int r = 0; r < 3; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * w;
}

// The part's vertex range in its record, or false (with a message) for one that cannot be read.
bool describePart(CombinePart& part, const MeshData& record, const std::vector<std::uint16_t>& indices) {
    // Must come before minmax_element, whose results could not be dereferenced for an empty list.
    if (indices.empty()) return false;
    if (indices.size() > kMaxIndices) {
        logError("WARNING: combine mesh:%s has %zu indices, more than one mesh holds; left out", part.name.c_str(),
                 indices.size());
        return false;
    }
    const Offsets at = offsetsOf(record);
    const std::size_t stride = static_cast<std::size_t>(at.stride);
    const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
    // Checking the highest index covers the rest. With a stride of 8 and 192 floats, index 23
    // needs 192 and passes, 24 needs 200 and fails.
    if (at.position < 0 || stride == 0 || (std::size_t(*high) + 1) * stride > record.vertex.size()) {
        logError("WARNING: combine mesh:%s uses vertices its record does not hold; left out", part.name.c_str());
        return false;
    }
    if (at.skin) logDebug("WARNING: this combine mesh:%s contain skin data, will remove it", part.name.c_str());
    part.record = &record;
    part.indices = &indices;
    part.lowestIndex = *low;
    // Counts the whole range, vertices that no index uses included: lowest 10 and highest 33 give
    // 24. The arithmetic is done in int, so 0 to 65535 gives 65536 without wrapping.
    part.vertexCount = *high - *low + 1;
    part.hasNormals = at.normal >= 0;
    part.hadSecondTexCoords = at.secondTexCoords;
    return true;
}

// The part's vertices written at the batch's positions, which move past them; no normals when
// normal is null.
void placeVertices(const CombinePart& part, float*& position, float*& texCoord, float*& normal) {
    const Offsets at = offsetsOf(*part.record);
    const std::size_t stride = static_cast<std::size_t>(at.stride);
    // Copies the compiler can keep in registers: the batch's floats could alias the part's.
    const Mat4 matrix = part.matrix;
    const Mat4 normalMatrix = part.normalMatrix;
    const float* vertex = part.record->vertex.data() + std::size_t(part.lowestIndex) * stride;
    for (int v = 0; v < part.vertexCount; ++v, vertex += stride) {
        transformed(matrix, vertex + at.position, 1, position);
        position += 3;
        // Records without texture coordinates map to the texture's corner.
        texCoord[0] = at.texCoord >= 0 ? vertex[at.texCoord] : 0.0f;
        texCoord[1] = at.texCoord >= 0 ? vertex[at.texCoord + 1] : 0.0f;
        texCoord += 2;
        // mergeBatch passes a pointer here just when each part of the batch has normals, so
        // at.normal is not -1.
        if (normal) {
            transformed(normalMatrix, vertex + at.normal, 0, normal);
            const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            if (length > 0)
                for (int i = 0; i < 3; ++i) normal[i] /= length;
            normal += 3;
        }
    }
}

void collectCombineMeshParts(const NodeData& node, const Mat4& parent, const MaterialDatas& materials,
                             CombineGroups& groups, const SubMeshIndex& subMeshes) {
    const Mat4 matrix = parent * node.transform;
    const Mat4 normalMatrix = normalMatrixOf(matrix);
    for (const std::unique_ptr<ModelData>& part : node.modelNodeDatas) {
        if (!part) continue;
        if (!part->bones.empty())
            logErrorDebug("WARNING: Combine mesh file:%s has bones! will remove this info", node.id.c_str());
        const MaterialData* material = materials.getMaterialData(part->materialId);
        const TextureData* diffuse = material ? diffuseOf(*material) : nullptr;
        if (!diffuse) continue;
        CombineGroup& group = groups.groupFor(diffuse->filename, *material);
        adjustGroupMaterial(group.material, *material, *diffuse);
        const auto found = subMeshes.find(part->subMeshId);
        // The tree is walked once per mesh record, so an id missing here may belong to another
        // record.
        if (found == subMeshes.end()) continue;
        const auto [position, record] = found->second;
        CombinePart placed;
        placed.name = node.id;
        placed.subMeshTag = position;
        if (!describePart(placed, *record, record->subMeshIndices[std::size_t(position)])) continue;
        placed.matrix = matrix;
        placed.normalMatrix = normalMatrix;
        AABB box = std::size_t(position) < record->subMeshAABB.size() ? record->subMeshAABB[std::size_t(position)] : AABB();
        box.transform(matrix);
        placed.aabb = box;
        group.parts.push_back(std::move(placed));
    }
    for (const std::unique_ptr<NodeData>& child : node.children)
        if (child) collectCombineMeshParts(*child, matrix, materials, groups, subMeshes);
}

// [begin, end) of the batch that starts at begin.
std::size_t batchEnd(const std::vector<CombinePart>& parts, std::size_t begin) {
    std::size_t indices = 0, vertices = 0, end = begin;
    for (; end < parts.size(); ++end) {
        indices += parts[end].indices->size();
        vertices += std::size_t(parts[end].vertexCount);
        // The first part is taken without the test, so a batch is never empty and
        // mergeCombineGroup moves on; describePart has kept a single part within both limits.
        // Index counts 40000, 20000, 10000 sum to 70000 at the third, which opens the next batch.
        if (end > begin && (indices > kMaxIndices || vertices > kMaxVertices)) break;
    }
    return end;
}

CombinedMeshData mergeBatch(const CombineGroup& group, std::size_t begin, std::size_t end) {
    bool normals = true;
    std::string withNormals;
    std::size_t vertexTotal = 0, indexTotal = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const CombinePart& part = group.parts[i];
        if (part.hasNormals)
            withNormals += part.name + "; ";
        else
            normals = false;
        if (part.hadSecondTexCoords)
            logDebug("WARNING: combine file wil lost all secondUV data for mesh:%s: %d !", part.name.c_str(),
                     part.subMeshTag);
        vertexTotal += std::size_t(part.vertexCount);
        indexTotal += part.indices->size();
    }
    if (!normals && !withNormals.empty())
        logDebug("WARNING: combine file some mesh dose not have normal data, so the whole mesh lost the normal data "
                 "for meshes:%s!",
                 withNormals.c_str());
    CombinedMeshData out;
    out.material = &group.material;
    out.positions.resize(vertexTotal * 3);
    out.texCoords.resize(vertexTotal * 2);
    if (normals) out.normals.resize(vertexTotal * 3);
    out.indices.resize(indexTotal);
    float* position = out.positions.data();
    float* texCoord = out.texCoords.data();
    float* normal = normals ? out.normals.data() : nullptr;
    std::uint16_t* index = out.indices.data();
    std::uint16_t base = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const CombinePart& part = group.parts[i];
        placeVertices(part, position, texCoord, normal);
        // Works modulo 65536: base 5 and lowest index 10 give 65531, and index 12 becomes 65543,
        // that is 7, the part's third vertex counted from 5.
        const std::uint16_t shift = std::uint16_t(base - part.lowestIndex);
        for (std::uint16_t from : *part.indices) *index++ = std::uint16_t(from + shift);
        out.aabb.merge(part.aabb);
        // A full batch of 65536 vertices wraps base to 0, but no later part can follow in it, as
        // each part has at least one vertex.
        base = std::uint16_t(base + part.vertexCount);
    }
    return out;
}

}  // namespace

CombineGroup& CombineGroups::groupFor(const std::string& textureFile, const MaterialData& material) {
    // An index is stored rather than a pointer, since groups_ may move as it grows; for the same
    // reason the returned reference holds until the next new group.
    const auto [found, added] = byTexture_.try_emplace(textureFile, groups_.size());
    if (added) groups_.push_back(CombineGroup{{}, material});
    return groups_[found->second];
}

void collectCombineFile(const MeshDatas& meshes, const NodeDatas& nodes, const MaterialDatas& materials,
                        const Mat4& matrix, CombineGroups& groups) {
    for (const std::unique_ptr<MeshData>& record : meshes.meshDatas) {
        if (!record) continue;
        SubMeshIndex subMeshes;
        // On a repeated id the first sub-mesh wins. Stopping at the shorter list keeps each stored
        // position valid for subMeshIndices, which collectCombineMeshParts indexes directly.
        for (std::size_t i = 0; i < record->subMeshIds.size() && i < record->subMeshIndices.size(); ++i)
            subMeshes.try_emplace(record->subMeshIds[i], SubMeshRef{int(i), record.get()});
        for (const std::unique_ptr<NodeData>& node : nodes.nodes)
            if (node) collectCombineMeshParts(*node, matrix, materials, groups, subMeshes);
    }
}

void mergeCombineGroup(const CombineGroup& group, std::vector<CombinedMeshData>& out) {
    for (std::size_t begin = 0; begin < group.parts.size();) {
        const std::size_t end = batchEnd(group.parts, begin);
        out.push_back(mergeBatch(group, begin, end));
        begin = end;
    }
}

}  // namespace engine
