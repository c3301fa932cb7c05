#pragma once
// A 3D sprite that keeps the model records it was built from, so tools can replace one mesh's
// vertices and indices by name, read the records back and write the model out again. Every edit
// starts from the file's record, never from an earlier edit.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sprite3d/Sprite3D.h"

namespace engine {

class EditableSprite3D : public Sprite3D {
public:
    using IndexLists = std::vector<std::vector<std::uint16_t>>;

    // Null when the model does not load. The content size is the bounding box's size.
    static EditableSprite3D* create(const std::string& path);
    static EditableSprite3D* create();
    ~EditableSprite3D() override;

    // Always synchronous and always from the file; a new cache entry is stored beside any old one.
    bool initWithFile(const std::string& path);
    // False, with nothing changed, when no mesh has the name or the lists do not fit: position
    // floats not whole vertices, other lists shorter than the vertex count needs, an index past it.
    // Without indices the mesh keeps the ones it had.
    bool editMeshData(const std::vector<float>& vertices, const std::vector<float>& positions,
                      const std::vector<float>& normals, const std::vector<float>& firstUVs,
                      const std::vector<float>& secondUVs, const std::vector<std::uint16_t>& indices,
                      const std::string& meshName);
    // The last edit's records when there was one, else the file's; null before a load.
    const MeshDatas* getMeshDatas() const;
    // The records as scripts see them: the sprite's fixed box copied in and, with node records,
    // positions and normals in the skinned node's space. A fresh copy each call; null before a load.
    std::unique_ptr<MeshDatas> prepareMeshData(const NodeDatas* nodes) const;

    // Writes the model as a .c3t or .c3b file (path gains the extension): nodes from the cache
    // entry, one material per material id with the first mesh's textures, the current records
    // with the sprite's fixed box. False for a format other than "c3t"/"C3T"/"c3b"/"C3B" or when
    // the export fails; an existing file is then left as it was.
    bool saveToFile(const std::string& path, const std::string& format, bool compress);

    const std::string& getSourcePath() const { return sourcePath_; }
    const std::unordered_map<const MeshVertexData*, IndexLists>& getEditIndices() const { return editIndices_; }
    const std::unordered_map<const MeshVertexData*, std::vector<float>>& getEditVertices() const {
        return editVertices_;
    }

private:
    void keepEditRecords(const MeshDatas& meshes);
    void clearEdits();
    // The file's record holding the mesh's sub-mesh, or null.
    const MeshData* sourceRecord(const Mesh& mesh) const;

    std::string sourcePath_;
    // Keyed by the sprite's own vertex datas, cleared whenever those are released.
    std::unordered_map<const MeshVertexData*, IndexLists> editIndices_;
    std::unordered_map<const MeshVertexData*, std::vector<float>> editVertices_;
    std::unique_ptr<MeshDatas> meshDatas_;
    std::unique_ptr<MeshDatas> editedMeshDatas_;
};

}  // namespace engine
