// The .c3t form of the export model: which keys, in which order, and the counts and line limits
// that decide the JSON writer's line breaks.
#include <cstdio>

#include "engine/3d/ExportModel.h"

namespace engine::fbxconv::modeldata {
namespace {

using json::BaseJSONWriter;

// Not a limit itself: the number arrays replace it with the writer's own default before the block
// opens.
constexpr uint32_t kDefaultLimit = BaseJSONWriter::kDefaultLineLimitRequest;

// A count of -1 means unknown and is never small, so a line break follows the opening brace and
// precedes the closing one. The limit 0 starts a new line for each further key.
void beginObject(BaseJSONWriter& w) { w.beginBlock(BaseJSONWriter::kObject, -1, 0); }

// N comes from the array's type, so the count cannot differ from the array written.
template <size_t N>
void writeFloats(BaseJSONWriter& w, const char* key, const float (&values)[N]) {
    w.write(key);
    w.writeArray(values, N, kDefaultLimit);
}

void writeMatrix(BaseJSONWriter& w, const char* key, const std::array<float, 16>& m) {
    w.write(key);
    w.writeArray(m.data(), m.size(), kDefaultLimit);
}

template <int N>
void writeOptional(BaseJSONWriter& w, const char* key, const OptionalFloats<N>& value) {
    // An absent value leaves out the key as well; a key alone would make the next key its value.
    if (!value.present) return;
    w.write(key);
    // A single value becomes a bare number, as in shininess, and not an array of one.
    if constexpr (N == 1)
        w.write(value.value[0]);
    else
        w.writeArray(value.value, N, kDefaultLimit);
}

// The items of a list of records under a key, one per line; nothing for an empty list.
template <typename Records>
void writeListIfAny(BaseJSONWriter& w, const char* key, const Records& records) {
    if (records.empty()) return;
    w.write(key);
    w.writeList(records);
}

// An array under a key holding each record's object.
template <typename Records>
void writeArrayOf(BaseJSONWriter& w, const char* key, const Records& records, int64_t announced) {
    // The announced count shapes only the brackets. With 0 announced and nothing written the text
    // is "[]", because 0 is within the limit 0; from 1 on, the brackets get line breaks and each
    // further record starts a new line. The records may be owning or plain pointers.
    w.write(key);
    w.beginBlock(BaseJSONWriter::kArray, announced, 0);
    for (const auto& record : records) record->serialize(w);
    w.endBlock();
}

}  // namespace

// The announced count takes in all set bits, while listed() stops at the blend indices and passes
// over names without an entry. With bits 1 and 17 set, 2 are announced and one object is written;
// the difference matters only to the choice of line breaks.
void Attributes::serialize(BaseJSONWriter& w) const {
    int announced = 0;
    for (int bit = 0; bit < kAttributeBits; ++bit) announced += (mask >> bit) & 1;
    w.beginBlock(BaseJSONWriter::kArray, announced, 8);
    for (const AttributeInfo* info : listed()) {
        beginObject(w);
        // The comma operator runs left to right, which keeps the key ahead of its value. The
        // writer tells the two apart only by their order, so each key needs exactly one value
        // after it.
        w.write("size"), w.write(info->size);
        w.write("type"), w.write(info->type);
        w.write("attribute"), w.write(info->attribute);
        w.endBlock();
    }
    w.endBlock();
}

void MeshPart::serialize(BaseJSONWriter& w) const {
    beginObject(w);
    w.write("id"), w.write(id);
    w.write("type"), w.write(primitiveTypeName(type));
    // Twelve indices share a line: 36 of them give three lines.
    w.write("indices"), w.writeArray(indices, 12);
    writeFloats(w, "aabb", aabb);
    w.endBlock();
}

void Mesh::serialize(BaseJSONWriter& w) const {
    // A skipped mesh leaves no stray separator, since that comes with beginObject.
    // Model::serialize still counts it in the number it announces.
    if (skipExport) return;
    beginObject(w);
    w.write("attributes"), attributes.serialize(w);
    // The line limit is the vertex size, so with 8 floats per vertex 24 floats fill three lines,
    // one vertex on each.
    w.write("vertices"), w.writeArray(vertices, static_cast<uint32_t>(vertexSize));
    w.write("blendshapeIndices"), w.writeArray(blendShapeIndexTable(), 12);
    // Unlike the optional lists, this key is written for an empty map too. The shapes come in
    // ascending index order, the order of the map.
    w.write("blendshapes");
    w.beginBlock(BaseJSONWriter::kArray, -1, 0);
    for (const auto& [index, vertex] : blendshapes) {
        beginObject(w);
        w.write("index"), w.write(static_cast<int>(index));
        w.write("vertex"), w.writeArray(vertex, kDefaultLimit);
        w.endBlock();
    }
    w.endBlock();
    writeArrayOf(w, "parts", parts, static_cast<int64_t>(parts.size()));
    w.endBlock();
}

void Material::Texture::serialize(BaseJSONWriter& w) const {
    beginObject(w);
    w.write("id"), w.write(id);
    w.write("filename"), w.write(filename);
    // The defaults, translation 0, 0 and scaling 1, 1, are left out. One differing component is
    // enough to write both: a scaling of 1, 2 appears in full.
    if (uvtranslation[0] != 0 || uvtranslation[1] != 0) writeFloats(w, "uvtranslation", uvtranslation);
    if (uvscaling[0] != 1 || uvscaling[1] != 1) writeFloats(w, "uvscaling", uvscaling);
    w.write("type"), w.write(textureUsageName(usage));
    w.write("wrapModeU"), w.write(wrapModeName(wrapModeU));
    w.write("wrapModeV"), w.write(wrapModeName(wrapModeV));
    w.endBlock();
}

void Material::serialize(BaseJSONWriter& w) const {
    beginObject(w);
    w.write("id"), w.write(id);
    writeOptional(w, "ambient", ambient);
    writeOptional(w, "diffuse", diffuse);
    writeOptional(w, "emissive", emissive);
    writeOptional(w, "opacity", opacity);
    writeOptional(w, "specular", specular);
    writeOptional(w, "shininess", shininess);
    writeOptional(w, "specularFactor", specularFactor);
    writeListIfAny(w, "textures", textures);
    w.endBlock();
}

void NodePart::serialize(BaseJSONWriter& w) const {
    beginObject(w);
    w.write("meshpartid"), w.write(meshpartid);
    w.write("materialid"), w.write(materialid);
    if (!bones.empty()) {
        w.write("bones");
        w.beginBlock(BaseJSONWriter::kArray, -1, 0);
        for (const BoneRef& bone : bones) {
            beginObject(w);
            w.write("node"), w.write(bone.node);
            writeMatrix(w, "transform", bone.transform);
            w.endBlock();
        }
        w.endBlock();
    }
    if (!uvMapping.empty()) {
        w.write("uvMapping");
        // Both levels announce their true size, so up to 16 items stay on one line: the list {0,
        // 1} becomes "[  0,   1]".
        w.beginBlock(BaseJSONWriter::kArray, static_cast<int64_t>(uvMapping.size()), 16);
        for (const std::vector<int32_t>& list : uvMapping) {
            w.beginBlock(BaseJSONWriter::kArray, static_cast<int64_t>(list.size()), 16);
            for (int32_t value : list) w.write(static_cast<int>(value));
            w.endBlock();
        }
        w.endBlock();
    }
    w.endBlock();
}

void Node::serialize(BaseJSONWriter& w) const {
    beginObject(w);
    w.write("id"), w.write(id);
    w.write("skeleton"), w.write(skeleton);
    writeMatrix(w, "transform", transform);
    writeListIfAny(w, "parts", parts);
    writeListIfAny(w, "children", children);
    w.endBlock();
}

void SkinBoneNode::serialize(BaseJSONWriter& w) const {
    beginObject(w);
    w.write("id"), w.write(id);
    w.write("skeleton"), w.write(skeleton);
    w.write("extraSkinBone"), w.write(extraSkinBone);
    // Only an extra skin bone carries its matrix; for the "bip" bones the key is missing.
    if (extraSkinBone) writeMatrix(w, "transform", transform);
    writeListIfAny(w, "children", children);
    w.endBlock();
}

void Model::serialize(BaseJSONWriter& w) const {
    // Has to come first: Node::serialize writes the skeleton flag, and mode 2 sorts the nodes by
    // it.
    computeSkeletonFlags(*this);
    w.beginBlock(BaseJSONWriter::kObject, 6, 0);
    // Two 16-bit numbers need at most 13 characters, the dot included, and a terminator, so 16
    // suffice. The parts are separate integers: {0, 20} gives "0.20".
    char versionText[16];
    std::snprintf(versionText, sizeof versionText, "%d.%d", version[0], version[1]);
    w.write("version"), w.write(versionText);
    // In other modes the document holds the version alone.
    if (writesContent(exportMode)) {
        w.write("aabbMesh"), w.write(aabbMesh);
        writeFloats(w, "customAABBMin", customAABBMin);
        writeFloats(w, "customAABBMax", customAABBMax);
        w.write("id"), w.write(id);
        writeArrayOf(w, "meshes", meshes, static_cast<int64_t>(meshes.size()));
        writeArrayOf(w, "materials", materials, static_cast<int64_t>(materials.size()));
        if (exportMode != 2) {
            writeArrayOf(w, "nodes", nodes, static_cast<int64_t>(nodes.size()));
        } else {
            // Mode 2 splits the roots: those that are no skeleton go under "nodes" in full, and
            // their parts mark the bones they use in the skeleton roots.
            std::vector<const Node*> modelNodes;
            for (const auto& node : nodes) {
                if (node->skeleton) continue;
                for (const auto& part : node->parts)
                    for (const NodePart::BoneRef& bone : part->bones) markSkinBones(*this, bone);
                modelNodes.push_back(node.get());
            }
            writeArrayOf(w, "nodes", modelNodes, static_cast<int64_t>(modelNodes.size()));
            std::vector<std::unique_ptr<SkinBoneNode>> skinTrees;
            // Runs after the loop above has ended, because a later node can still mark bones in an
            // earlier skeleton. A skeleton without a marked bone is left out.
            for (const auto& node : nodes)
                if (node->skeleton && node->usedBySkin) skinTrees.push_back(SkinBoneNode::fromNode(*node));
            writeArrayOf(w, "skinBoneNodes", skinTrees, static_cast<int64_t>(skinTrees.size()));
        }
    }
    w.endBlock();
}

}  // namespace engine::fbxconv::modeldata
