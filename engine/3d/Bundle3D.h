#pragma once
// A short-lived reader of one model file into the plain records of Bundle3DData.h: ".c3b"
// (plain, or compact when the major version is not 0), ".c3t" (JSON) and ".obj" with its MTL
// library. Section requests seek afresh each time, so they run in any order and repeatedly.
// Model files come from packs and downloads: every count, offset and index is checked, and a
// section that cannot be read whole fails.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/3d/BundleReader.h"
#include "files/Data.h"

namespace engine {

// The source the model readers' log lines name.
constexpr const char* kBundle3DSource = "engine/3d/CCBundle3D";

class JsonModel;

// A relative name with "." and "x/.." steps collapsed; false when it climbs above its start.
bool normaliseModelResourceName(const std::string& name, std::string& out);

class Bundle3D {
public:
    struct Reference {
        std::string id;
        uint32_t type = 0;
        uint32_t offset = 0;
    };
    enum SectionType : uint32_t { kNodes = 2, kAnimation = 3, kModelAABB = 10, kMaterials = 16, kMeshes = 34, kSkin = 36 };
    // Node trees deeper than this are refused.
    static constexpr int kMaxNodeDepth = 256;
    static constexpr uint32_t kMaxMeshes = 128;
    // The joints of the shaders' matrix palette.
    static constexpr int kMaxBoneIndex = 60;

    static Bundle3D* createBundle() { return new Bundle3D(); }
    static void destroyBundle(Bundle3D* bundle) { delete bundle; }

    Bundle3D();
    virtual ~Bundle3D();
    virtual void clear();
    virtual bool load(const std::string& path);
    virtual bool loadSkinData(const std::string& id, SkinData* skin);
    virtual bool loadAnimationData(const std::string& id, Animation3DData* animation);
    virtual bool loadMeshDatas(MeshDatas& meshes);
    virtual bool loadNodes(NodeDatas& nodes, bool keepRootTransform = false);
    virtual bool loadMaterials(MaterialDatas& materials);

    bool loadBinary(const std::string& path);
    bool loadJson(const std::string& path);
    // materialBase null: the OBJ file's own folder.
    bool loadObj(MeshDatas& meshes, MaterialDatas& materials, NodeDatas& nodes, const std::string& fullPath,
                 const char* materialBase = nullptr);

    // "skin", "model_animation", "model", "animation" or "".
    static const char* getFileType(const std::string& path);
    static std::vector<float> getTrianglesList(const std::string& path, bool withNormals, bool* hasNormals);
    static AABB calculateAABB(const MeshData& mesh, int perVertexBytes, const std::vector<uint16_t>& indices);

    bool legacyMinorVersion() const { return m_minorVersion == 1 || m_minorVersion == 2; }
    const std::string& getPath() const { return m_path; }
    const std::string& getVersion() const { return m_version; }
    int getMinorVersion() const { return m_minorVersion; }
    uint8_t getMajorVersion() const { return m_majorVersion; }
    const std::vector<Reference>& getReferences() const { return m_references; }

private:
    const Reference* seekToFirstType(uint32_t type, const std::string& id = {});
    bool hasReference(uint32_t type) const;
    void setModelPath(const std::string& path);
    // A texture name from the file made full: folder-less names join the model folder; an
    // absolute name or one that climbs above the resource roots becomes empty, with a line.
    std::string textureFullPath(const std::string& name, const char* function, bool rewriteExtension) const;
    // "warning: Failed to read meshdata: <what>", with what the reader found in brackets.
    void logMesh(const char* what, const std::string& detail = {}) const;
    // False, with the index line naming the part (an empty id: none), the index and the vertex
    // count, when an index of the chunk (entries first.. of the part's total) names no whole
    // vertex of the mesh.
    bool indicesFit(const MeshData& mesh, const std::vector<uint16_t>& chunk, const std::string& partId,
                    size_t first, size_t total) const;

    bool loadMeshDatasBinary(MeshDatas& meshes);
    bool loadMeshDatasBinaryLegacy(MeshDatas& meshes);
    bool readBinaryMesh(MeshData& mesh, const struct CompactMeshHeader* compact);
    bool readBinaryParts(MeshData& mesh);
    bool loadMaterialsBinary(MaterialDatas& materials);
    bool loadMaterialsBinaryV1(MaterialDatas& materials);
    bool loadMaterialsBinaryV2(MaterialDatas& materials);
    bool loadNodesBinary(NodeDatas& nodes, bool keepRootTransform);
    std::unique_ptr<NodeData> parseNodesRecursivelyBinary(bool& skeleton, bool singleSprite, bool isExtraSkin,
                                                          bool keepRootTransform, int depth);
    bool readBinaryTransform(Mat4& out, bool compact);
    bool loadSkinDataBinary(SkinData* skin);
    bool loadAnimationDataBinary(const std::string& id, Animation3DData* animation);
    bool readBinaryClip(Animation3DData* animation, std::string& clipId);

    bool loadMeshDatasJson(MeshDatas& meshes);
    bool loadMeshDatasJsonLegacy(MeshDatas& meshes);
    bool loadMaterialsJson(MaterialDatas& materials);
    bool loadMaterialsJsonV1(MaterialDatas& materials);
    bool loadMaterialsJsonV2(MaterialDatas& materials);
    bool loadNodesJson(NodeDatas& nodes, bool keepRootTransform);
    bool loadSkinBoneNodesJson(NodeDatas& nodes);
    bool loadSkinDataJson(SkinData* skin);
    bool loadAnimationDataJson(const std::string& id, Animation3DData* animation);

    std::string m_modelPath;
    std::string m_path;
    std::string m_version;
    int m_minorVersion = 0;
    uint8_t m_majorVersion = 0;
    std::unique_ptr<JsonModel> m_json;
    Data m_data;
    BundleReader m_reader;
    std::vector<Reference> m_references;
    bool m_isBinary = false;
    std::map<uint16_t, std::string> m_nameTable;
};

}  // namespace engine
