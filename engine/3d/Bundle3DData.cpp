/*
 * Supplies the helper side of the containers that the bundle loaders fill: emptying them for
 * reuse, looking up bones and turning names from files into numeric codes. Bones share one
 * numbering, with skin bones first and node bones after them, so addBone and the lookups depend on
 * the skin bone list being complete. The name parsers go through one table search and return a
 * fallback for unknown names instead of failing.
 */
#include "engine/3d/Bundle3DData.h"

#include <algorithm>
#include <utility>

namespace engine {

// The result is in bytes, not floats: attributes of 3, 3 and 2 floats give 32.
int MeshData::getPerVertexSize() const {
    int bytes = 0;
    for (const MeshVertexAttrib& attrib : attribs) bytes += attrib.attribSizeBytes;
    return bytes;
}

void MeshData::resetData() {
    vertex.clear();
    subMeshIndices.clear();
    subMeshAABB.clear();
    attribs.clear();
    vertexSizeInFloat = numIndex = attribCount = 0;
    flag = false;
    blendShapeIndices.clear();
    blendShapes.clear();
}

void NodeData::resetData() {
    id.clear();
    transform = Mat4();
    children.clear();
    modelNodeDatas.clear();
}

// Picks the top-level node that owns the part with the most bones; on a tie the earlier node wins.
// If no part has bones, the first node is used when there are at least two, otherwise out is left
// unchanged.
void NodeDatas::getSkinnedNodeTransform(const NodeDatas& datas, Mat4& out) {
    const NodeData* best = nullptr;
    size_t most = 0;
    for (const auto& node : datas.nodes)
        for (const auto& part : node->modelNodeDatas)
            if (part->bones.size() > most) most = part->bones.size(), best = node.get();
    if (best)
        out = best->transform;
    else if (datas.nodes.size() >= 2)
        out = datas.nodes.front()->transform;
}

void SkinData::resetData() {
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoseMatrices.clear();
    skinBoneOriginMatrices.clear();
    nodeBoneOriginMatrices.clear();
    boneChild.clear();
    // -1 means no root, the same value the lookups return for an unknown name.
    rootBoneIndex = -1;
}

static int indexIn(const std::vector<std::string>& names, const std::string& name) {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

int SkinData::getSkinBoneNameIndex(const std::string& name) const { return indexIn(skinBoneNames, name); }

// With 40 skin bones, the node bone at position 2 has index 42. A name in both lists resolves to
// the skin bone.
int SkinData::getBoneNameIndex(const std::string& name) const {
    int index = indexIn(skinBoneNames, name);
    if (index >= 0) return index;
    index = indexIn(nodeBoneNames, name);
    return index < 0 ? -1 : static_cast<int>(skinBoneNames.size()) + index;
}

// Returns the index of the bone in the shared numbering. A name that is not a skin bone joins the
// node bones, once only, so repeated calls give the same index.
int SkinData::addBone(const std::string& name, const Mat4* origin) {
    const int skin = getSkinBoneNameIndex(name);
    if (skin >= 0) {
        if (origin && static_cast<size_t>(skin) < skinBoneOriginMatrices.size()) skinBoneOriginMatrices[skin] = *origin;
        return skin;
    }
    if (indexIn(nodeBoneNames, name) < 0) nodeBoneNames.push_back(name);
    if (origin) nodeBoneOriginMatrices.push_back(*origin);
    return getBoneNameIndex(name);
}

void Animation3DData::resetData() {
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
    blendShapeKeys.clear();
    totalTime = 0;
}

namespace {
// Compares exactly, case included, and the first match wins.
template <typename T, size_t N>
T lookup(const std::pair<const char*, T> (&table)[N], const std::string& name, T otherwise) {
    for (const auto& [key, value] : table)
        if (name == key) return value;
    return otherwise;
}
}  // namespace

// The tangent and binormal each have two accepted spellings. Unknown names give -1, because 0 is
// the position.
int parseGLProgramAttribute(const std::string& name) {
    static const std::pair<const char*, int> table[] = {
        {"VERTEX_ATTRIB_POSITION", 0}, {"VERTEX_ATTRIB_COLOR", 1},       {"VERTEX_ATTRIB_TEX_COORD", 2},
        {"VERTEX_ATTRIB_TEX_COORD1", 3}, {"VERTEX_ATTRIB_TEX_COORD2", 4}, {"VERTEX_ATTRIB_TEX_COORD3", 5},
        {"VERTEX_ATTRIB_NORMAL", 6},   {"VERTEX_ATTRIB_BLEND_WEIGHT", 7}, {"VERTEX_ATTRIB_BLEND_INDEX", 8},
        {"TANGENT", 9},                {"VERTEX_ATTRIB_TANGENT", 9},     {"BINORMAL", 10},
        {"VERTEX_ATTRIB_BINORMAL", 10}};
    return lookup(table, name, -1);
}

// An unknown name gives 0, which differs from the explicit "NONE" with 1.
int parseGLTextureType(const std::string& name) {
    static const std::pair<const char*, int> table[] = {
        {"NONE", 1},      {"DIFFUSE", 2}, {"EMISSIVE", 3}, {"AMBIENT", 4},       {"SPECULAR", 5},
        {"SHININESS", 6}, {"NORMAL", 7},  {"BUMP", 8},     {"TRANSPARENCY", 9}, {"REFLECTION", 10}};
    return lookup(table, name, 0);
}

// Serves both element types and wrap modes. An unknown name gives 0, unlike compactTypeToGLType,
// which falls back to float.
unsigned parseGLType(const std::string& name) {
    static const std::pair<const char*, unsigned> table[] = {
        {"GL_BYTE", kGLByte},   {"GL_UNSIGNED_BYTE", kGLUnsignedByte}, {"GL_SHORT", kGLShort},
        {"GL_UNSIGNED_SHORT", kGLUnsignedShort}, {"GL_INT", kGLInt}, {"GL_UNSIGNED_INT", kGLUnsignedInt},
        {"GL_FLOAT", kGLFloat}, {"REPEAT", kGLRepeat}, {"CLAMP", kGLClampToEdge}};
    return lookup(table, name, 0u);
}

}  // namespace engine
