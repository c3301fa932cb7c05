/*
 * Turns the numeric codes of the export records into the names a text model uses, and works out
 * which node trees are skeletons and which of their bones a skin needs. The bone steps share flags
 * kept on the nodes and build on one another. computeSkeletonFlags picks the skeleton roots,
 * markSkinBones searches just those roots and flags what it finds, and SkinBoneNode::fromNode
 * copies only flagged children. In another order the later steps would read flags that are not set
 * yet.
 */
#include "engine/3d/ExportModel.h"

#include <algorithm>
#include <cstdio>

namespace engine::fbxconv::modeldata {

// The bit number is the position in the table, so the order of the names is fixed. Bit 0 and a bit
// outside 0 to 22 both give "UNKNOWN".
const char* attributeName(int bit) {
    static const char* const kNames[kAttributeBits] = {
        "UNKNOWN", "VERTEX_ATTRIB_POSITION", "VERTEX_ATTRIB_NORMAL", "VERTEX_ATTRIB_COLOR", "COLORPACKED", "TANGENT",
        "BINORMAL", "VERTEX_ATTRIB_TEX_COORD", "VERTEX_ATTRIB_TEX_COORD1", "VERTEX_ATTRIB_TEX_COORD2",
        "VERTEX_ATTRIB_TEX_COORD3", "VERTEX_ATTRIB_TEX_COORD4", "VERTEX_ATTRIB_TEX_COORD5", "VERTEX_ATTRIB_TEX_COORD6",
        "VERTEX_ATTRIB_TEX_COORD7", "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX", "BLENDWEIGHT2",
        "BLENDWEIGHT3", "BLENDWEIGHT4", "BLENDWEIGHT5", "BLENDWEIGHT6", "BLENDWEIGHT7"};
    return bit >= 0 && bit < kAttributeBits ? kNames[bit] : "UNKNOWN";
}

const char* primitiveTypeName(int32_t type) {
    switch (type) {
        case MeshPart::kPoints: return "POINTS";
        case MeshPart::kLines: return "LINES";
        case MeshPart::kLineStrip: return "LINE_STRIP";
        case MeshPart::kTriangles: return "TRIANGLES";
        case MeshPart::kTriangleStrip: return "TRIANGLE_STRIP";
        default: return "UNKNOWN";
    }
}

const char* textureUsageName(int32_t usage) {
    static const char* const kNames[] = {"NONE",   "DIFFUSE", "EMISSIVE",     "AMBIENT",   "SPECULAR",
                                         "SHININESS", "NORMAL", "BUMP", "TRANSPARENCY", "REFLECTION"};
    // Usages count from 1: 1 gives "NONE", 2 "DIFFUSE" and 10 "REFLECTION". The default usage 0
    // gives "UNKNOWN".
    return usage >= 1 && usage <= 10 ? kNames[usage - 1] : "UNKNOWN";
}

const char* wrapModeName(int32_t mode) {
    return mode == Material::Texture::kRepeat ? "REPEAT" : mode == Material::Texture::kClamp ? "CLAMP" : "UNKNOWN";
}

Attributes::Attributes() {
    // The names must be spelled as in attributeName(), because listed() looks them up by that
    // text. A name without an entry, such as "COLORPACKED", is passed over there unless a caller
    // adds one.
    const std::pair<const char*, int32_t> kSizes[] = {
        {"VERTEX_ATTRIB_POSITION", 3},     {"VERTEX_ATTRIB_NORMAL", 3},       {"VERTEX_ATTRIB_TEX_COORD", 2},
        {"VERTEX_ATTRIB_TEX_COORD1", 2},   {"VERTEX_ATTRIB_TEX_COORD2", 2},   {"VERTEX_ATTRIB_TEX_COORD3", 2},
        {"VERTEX_ATTRIB_TEX_COORD4", 2},   {"VERTEX_ATTRIB_TEX_COORD5", 2},   {"VERTEX_ATTRIB_TEX_COORD6", 2},
        {"VERTEX_ATTRIB_TEX_COORD7", 2},   {"VERTEX_ATTRIB_BLEND_WEIGHT", 4}, {"VERTEX_ATTRIB_BLEND_INDEX", 4},
        {"VERTEX_ATTRIB_COLOR", 4},        {"TANGENT", 3},                    {"BINORMAL", 3}};
    for (const auto& [name, size] : kSizes) infos[name] = AttributeInfo{size, "GL_FLOAT", name};
}

// The pointers lead into infos, so they hold only while this object lives and keeps its entries.
std::vector<const AttributeInfo*> Attributes::listed() const {
    std::vector<const AttributeInfo*> out;
    for (int bit = 0; bit <= kBlendIndexBit; ++bit) {
        if (!(mask & (1u << bit))) continue;
        auto it = infos.find(attributeName(bit));
        if (it != infos.end()) out.push_back(&it->second);
    }
    return out;
}

// With a count of 4 and the map {1: 7, 9: 2} the table is {-1, 7, -1, -1}: slot 9 is out of range
// and dropped. A negative count gives an empty table.
std::vector<uint32_t> Mesh::blendShapeIndexTable() const {
    std::vector<uint32_t> table(static_cast<size_t>(std::max(blendShapeVertexCount, 0)), static_cast<uint32_t>(-1));
    for (const auto& [slot, value] : blendshapeIndices)
        if (slot >= 0 && size_t(slot) < table.size()) table[size_t(slot)] = static_cast<uint32_t>(value);
    return table;
}

// Adds to what the list already holds, so one list can be passed through several trees without
// duplicates.
void collectBoneNames(const Node& node, std::vector<std::string>& names) {
    for (const auto& part : node.parts)
        for (const NodePart::BoneRef& bone : part->bones)
            if (std::find(names.begin(), names.end(), bone.node) == names.end()) names.push_back(bone.node);
    for (const auto& child : node.children) collectBoneNames(*child, names);
}

bool containsBone(const Node& node, const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), node.id) != names.end()) return true;
    for (const auto& child : node.children)
        if (containsBone(*child, names)) return true;
    return false;
}

// The names of all trees are gathered before the first flag is set, because a part in one tree may
// name a bone in another. The flags can change although the model is const, since it holds its
// nodes by pointer.
void computeSkeletonFlags(const Model& model) {
    std::vector<std::string> names;
    for (const auto& node : model.nodes) collectBoneNames(*node, names);
    for (const auto& node : model.nodes) node->skeleton = containsBone(*node, names);
}

// Searches depth first, a node before its children; with duplicate ids the first in that order
// wins.
Node* findNodeById(Node& node, const std::string& id) {
    if (node.id == id) return &node;
    for (const auto& child : node.children)
        if (Node* found = findNodeById(*child, id)) return found;
    return nullptr;
}

namespace {
// "bip" at the very start, in any letter case: the bones of the usual biped rig.
bool isBipedBone(const std::string& id) {
    if (id.size() < 3) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(id[0]) == 'b' && lower(id[1]) == 'i' && lower(id[2]) == 'p';
}
}  // namespace

// Needs the flags of computeSkeletonFlags and correct parent pointers. The bone is looked up in
// each skeleton root, so a root that lacks it prints the warning even when another root has it.
void markSkinBones(const Model& model, const NodePart::BoneRef& bone) {
    for (const auto& root : model.nodes) {
        if (!root->skeleton) continue;
        Node* node = findNodeById(*root, bone.node);
        if (!node) {
            std::printf("WARNING:Can not find bone(%s) in skeleton:%s\n", bone.node.c_str(), root->id.c_str());
            std::fflush(stdout);
            continue;
        }
        // A marked node ends the climb, because marking runs up to the root and its ancestors are
        // therefore marked already. A second bone under the same parent marks only itself.
        for (; node && !node->usedBySkin; node = node->parent) {
            if (!isBipedBone(node->id)) node->extraSkinBone = true;
            node->usedBySkin = true;
        }
    }
}

std::unique_ptr<SkinBoneNode> SkinBoneNode::fromNode(const Node& node) {
    auto out = std::make_unique<SkinBoneNode>();
    out->transform = node.transform;
    out->id = node.id;
    out->skeleton = node.skeleton;
    out->usedBySkin = node.usedBySkin;
    out->extraSkinBone = node.extraSkinBone;
    // Dropping an unmarked child drops its whole subtree. No used bone is lost by that, since
    // markSkinBones also marks the ancestors.
    for (const auto& child : node.children)
        if (child->usedBySkin) out->children.push_back(fromNode(*child));
    return out;
}

}  // namespace engine::fbxconv::modeldata
