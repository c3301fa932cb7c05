#pragma once
// Plain records a model file is read into. They hold no engine objects; owning pointers own
// what they point to. Meshes, 3D sprites and animation clips are built from them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"

namespace engine {

constexpr unsigned kGLByte = 0x1400, kGLUnsignedByte = 0x1401, kGLShort = 0x1402, kGLUnsignedShort = 0x1403,
                   kGLInt = 0x1404, kGLUnsignedInt = 0x1405, kGLFloat = 0x1406, kGLRepeat = 0x2901,
                   kGLClampToEdge = 0x812F;

enum VertexAttribIndex {
    kAttribPosition = 0, kAttribColor, kAttribTexCoord, kAttribTexCoord1, kAttribTexCoord2, kAttribTexCoord3,
    kAttribNormal, kAttribBlendWeight, kAttribBlendIndex, kAttribTangent, kAttribBinormal
};

enum TextureUsage {
    kTextureUnknown = 0, kTextureNone, kTextureDiffuse, kTextureEmissive, kTextureAmbient, kTextureSpecular,
    kTextureShininess, kTextureNormal, kTextureBump, kTextureTransparency, kTextureReflection
};

struct MeshVertexAttrib {
    int size = 0;
    unsigned type = 0;
    int vertexAttrib = -1;
    int attribSizeBytes = 0;
};

struct MeshData {
    std::vector<float> vertex;
    int vertexSizeInFloat = 0;
    std::vector<std::vector<uint16_t>> subMeshIndices;
    std::vector<std::string> subMeshIds;
    std::vector<AABB> subMeshAABB;
    int numIndex = 0;
    std::vector<MeshVertexAttrib> attribs;
    int attribCount = 0;
    std::vector<int> blendShapeIndices;
    std::vector<std::map<int, std::vector<float>>> blendShapes;
    AABB aabb;
    bool flag = false;

    int getPerVertexSize() const;
    // Leaves subMeshIds, as the readers rely on.
    void resetData();
};

struct MeshDatas {
    std::vector<std::unique_ptr<MeshData>> meshDatas;
    AABB aabb;
    bool useAABBMesh = false;
    void resetData() { meshDatas.clear(), useAABBMesh = false; }
};

class ModelData {
public:
    virtual ~ModelData() = default;
    virtual void resetData() { bones.clear(), invBindPose.clear(); }

    std::string subMeshId;
    std::string materialId;
    std::vector<std::string> bones;
    std::vector<Mat4> invBindPose;
};

class NodeData {
public:
    virtual ~NodeData() = default;
    virtual void resetData();

    std::string id;
    Mat4 transform;
    std::vector<std::unique_ptr<ModelData>> modelNodeDatas;
    std::vector<std::unique_ptr<NodeData>> children;
};

class NodeDatas {
public:
    virtual ~NodeDatas() = default;
    void resetData() { skeleton.clear(), nodes.clear(); }
    // The transform of the model node whose part has the most bones; else, with two or more
    // model nodes, the first one's; else the output is left as it is.
    static void getSkinnedNodeTransform(const NodeDatas& datas, Mat4& out);

    std::vector<std::unique_ptr<NodeData>> skeleton;
    std::vector<std::unique_ptr<NodeData>> nodes;
    bool isExtraSkin = false;
};

struct TextureData {
    std::string id;
    std::string filename;
    int type = kTextureUnknown;
    unsigned wrapS = 0;
    unsigned wrapT = 0;
    // Where a hand-written file names it, as a line about a file that is not there begins
    // ("<model>, <library> line <n>, material '<name>': found map_Kd <file>"); empty otherwise.
    std::string namedAt{};
};

struct MaterialData {
    std::vector<TextureData> textures;
    std::string id;
    float specularFactor = 0;
    float shininess = 0;
    std::string name{};  // the file's own name where the id is not it (an OBJ library's material)
};

struct MaterialDatas {
    std::vector<MaterialData> materials;
    // The record of an id, or null.
    const MaterialData* getMaterialData(const std::string& id) const {
        for (const MaterialData& material : materials)
            if (material.id == id) return &material;
        return nullptr;
    }
};

struct SkinData {
    std::vector<std::string> skinBoneNames;
    std::vector<std::string> nodeBoneNames;
    std::vector<Mat4> inverseBindPoseMatrices;
    std::vector<Mat4> skinBoneOriginMatrices;
    std::vector<Mat4> nodeBoneOriginMatrices;
    std::map<int, std::vector<int>> boneChild;
    int rootBoneIndex = -1;

    void resetData();
    int getSkinBoneNameIndex(const std::string& name) const;
    int getBoneNameIndex(const std::string& name) const;
    // The bone's index; a name that is no skin bone joins nodeBoneNames when absent, and the
    // matrix (when given) goes to the bone's origin entry.
    int addBone(const std::string& name, const Mat4* origin);
};

struct Animation3DData {
    template <typename T>
    struct Key {
        float time;
        T value;
    };
    std::map<std::string, std::vector<Key<Vec3>>> translationKeys;
    std::map<std::string, std::vector<Key<Quaternion>>> rotationKeys;
    std::map<std::string, std::vector<Key<Vec3>>> scaleKeys;
    std::map<std::string, std::map<int, std::vector<Key<float>>>> blendShapeKeys;
    float totalTime = 0;

    void resetData();
};

// Name tables shared by every model reader (exact, case-sensitive).
int parseGLProgramAttribute(const std::string& name);  // -1 for an unknown name
int parseGLTextureType(const std::string& name);       // 0 for an unknown name
unsigned parseGLType(const std::string& name);         // 0 for an unknown name

}  // namespace engine
