#pragma once
// The export model: plain records a loaded or edited model becomes before a model-file writer
// turns it into a .c3t (serialize, ExportModelText.cpp) or a .c3b (C3BWriter). The records own
// their children; the writers change only node flags and section offsets.
#include <array>
#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/CompactVertex.h"
#include "engine/3d/JSONWriter.h"

namespace engine::fbxconv {

// Where a binary section starts: the reference table entry of the record that opens it.
struct SectionRef {
    uint32_t type = 0;
    uint32_t offset = 0;  // 0 until written
    std::string id;
};

namespace modeldata {

// Attribute bits of Attributes::mask, by name: bit 0 "UNKNOWN" to bit 22 "BLENDWEIGHT7".
constexpr int kAttributeBits = 23;
constexpr int kPositionBit = 1, kNormalBit = 2, kColorBit = 3, kTangentBit = 5, kBinormalBit = 6, kTexCoordBit = 7,
              kBlendWeightBit = 15, kBlendIndexBit = 16;
const char* attributeName(int bit);

const char* primitiveTypeName(int32_t type);
const char* textureUsageName(int32_t usage);
const char* wrapModeName(int32_t mode);

template <int N>
struct OptionalFloats {
    bool present = false;
    float value[N] = {};
    void set(std::array<float, N> v) {
        present = true;
        for (int i = 0; i < N; ++i) value[i] = v[i];
    }
};

struct AttributeInfo {
    int32_t size = 0;
    std::string type;
    std::string attribute;
};

struct Attributes : json::ConstSerializable {
    Attributes();
    // The set attributes both writers list: ascending bits, up to the blend indices.
    std::vector<const AttributeInfo*> listed() const;
    void serialize(json::BaseJSONWriter& writer) const override;

    uint32_t mask = 0;
    std::map<std::string, AttributeInfo> infos;
};

struct MeshPart : json::ConstSerializable {
    enum PrimitiveType : int32_t { kPoints = 0, kLines = 1, kLineStrip = 3, kTriangles = 4, kTriangleStrip = 5 };
    void serialize(json::BaseJSONWriter& writer) const override;

    std::string id;
    std::vector<uint16_t> indices;
    int32_t type = 0;
    float aabb[6] = {99999, 99999, 99999, -99999, -99999, -99999};  // minimum x, y, z, maximum x, y, z
};

struct Mesh : json::ConstSerializable {
    Mesh() { sectionRef.type = 34; }
    void serialize(json::BaseJSONWriter& writer) const override;
    // The blend-shape index table: -1 in every slot the map leaves out.
    std::vector<uint32_t> blendShapeIndexTable() const;

    Attributes attributes;
    int32_t vertexSize = 0;  // line limit of the text form's vertex array
    std::vector<float> vertices;
    std::vector<CompactVertex> compactVertices;
    std::vector<std::unique_ptr<MeshPart>> parts;
    std::string id;
    uint8_t uvCount = 0;
    bool skipExport = false;
    std::map<int32_t, std::vector<float>> blendshapes;  // blendShapeVertexCount x 3 floats each
    int32_t blendShapeVertexCount = 0;
    std::map<int32_t, int32_t> blendshapeIndices;
    SectionRef sectionRef;
};

struct Material : json::ConstSerializable {
    struct Texture : json::ConstSerializable {
        enum WrapMode : int32_t { kRepeat = 0, kClamp = 1 };
        void serialize(json::BaseJSONWriter& writer) const override;

        std::string id;
        std::string filename;
        float uvtranslation[2] = {0, 0};
        float uvscaling[2] = {1, 1};
        int32_t usage = 0;
        int32_t wrapModeU = kRepeat;
        int32_t wrapModeV = kRepeat;
    };

    Material() { sectionRef.type = 16; }
    void serialize(json::BaseJSONWriter& writer) const override;

    std::string id;
    OptionalFloats<3> diffuse, ambient, emissive, specular;
    OptionalFloats<1> shininess, specularFactor, opacity;
    std::vector<std::unique_ptr<Texture>> textures;
    SectionRef sectionRef;
};

struct NodePart : json::ConstSerializable {
    struct BoneRef {
        std::string node;
        std::array<float, 16> transform{};  // inverse bind pose, column-major
    };
    void serialize(json::BaseJSONWriter& writer) const override;

    std::string meshpartid;
    std::string materialid;
    std::vector<BoneRef> bones;
    std::vector<std::vector<int32_t>> uvMapping;
};

struct Node : json::ConstSerializable {
    explicit Node(std::string nodeId = {}) : id(std::move(nodeId)) { sectionRef.type = 2; }
    void serialize(json::BaseJSONWriter& writer) const override;

    std::array<float, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    std::string id;
    std::vector<std::unique_ptr<NodePart>> parts;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
    bool skeleton = false;
    bool usedBySkin = false;
    bool extraSkinBone = false;
    SectionRef sectionRef;
};

// The reduced node of the text form's skin-bone export.
struct SkinBoneNode : json::ConstSerializable {
    // Copies the node and, recursively, the children a skin uses.
    static std::unique_ptr<SkinBoneNode> fromNode(const Node& node);
    void serialize(json::BaseJSONWriter& writer) const override;

    std::array<float, 16> transform{};
    std::string id;
    std::vector<std::unique_ptr<SkinBoneNode>> children;
    bool skeleton = false;
    bool usedBySkin = false;
    bool extraSkinBone = false;
};

struct Model : json::ConstSerializable {
    // Export modes both writers write in full; 2 also writes skeletons as skin-bone nodes.
    static bool writesContent(int32_t mode) { return mode >= 0 && mode <= 2; }

    Model() { sectionRef.type = 10; }
    // The whole .c3t document.
    void serialize(json::BaseJSONWriter& writer) const override;

    int16_t version[2] = {0, 20};
    std::string id;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Node>> nodes;
    int32_t exportMode = 0;
    Vec3 boundsSize, boundsCenter;
    Vec2 uvMin{FLT_MAX, FLT_MAX};
    Vec2 uvMax{-FLT_MAX, -FLT_MAX};
    bool aabbMesh = false;
    float customAABBMin[3] = {0, 0, 0};
    float customAABBMax[3] = {0, 0, 0};
    SectionRef sectionRef;
};

// Every bone id the node parts of the tree name, first occurrence first.
void collectBoneNames(const Node& node, std::vector<std::string>& names);
bool containsBone(const Node& node, const std::vector<std::string>& names);
// A top-level node is a skeleton when its tree holds a bone some part names.
void computeSkeletonFlags(const Model& model);
Node* findNodeById(Node& node, const std::string& id);
// Marks the bone and its unmarked ancestors in every skeleton root as used by a skin; a bone
// not named "bip..." (any case) is an extra skin bone.
void markSkinBones(const Model& model, const NodePart::BoneRef& bone);

}  // namespace modeldata
}  // namespace engine::fbxconv
