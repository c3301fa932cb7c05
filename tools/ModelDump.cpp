#include "tools/ModelDump.h"

#include <cstdio>
#include <sstream>

#include "engine/3d/Bundle3D.h"
#include "files/FileUtils.h"

namespace tools {
namespace {

using namespace engine;

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string vec(Vec3 v) { return "(" + number(v.x) + " " + number(v.y) + " " + number(v.z) + ")"; }

std::string box(const AABB& b) { return vec(b.min) + "-" + vec(b.max); }

void dumpMeshes(std::ostream& out, const MeshDatas& meshes) {
    out << "meshes: " << meshes.meshDatas.size();
    if (meshes.useAABBMesh) out << " box " << box(meshes.aabb);
    out << "\n";
    for (size_t m = 0; m < meshes.meshDatas.size(); ++m) {
        const MeshData& mesh = *meshes.meshDatas[m];
        out << "mesh " << m << ": attributes " << mesh.attribs.size() << " [";
        for (size_t a = 0; a < mesh.attribs.size(); ++a)
            out << (a ? " " : "") << mesh.attribs[a].vertexAttrib << ":" << mesh.attribs[a].size;
        const int stride = mesh.getPerVertexSize() / 4;
        out << "] floats " << mesh.vertex.size() << " vertices " << (stride ? mesh.vertex.size() / stride : 0);
        if (!mesh.blendShapes.empty()) out << " blend shapes " << mesh.blendShapes[0].size();
        out << "\n";
        for (size_t s = 0; s < mesh.subMeshIndices.size(); ++s)
            out << "  sub-mesh \"" << (s < mesh.subMeshIds.size() ? mesh.subMeshIds[s] : std::string()) << "\" indices "
                << mesh.subMeshIndices[s].size() << " box "
                << (s < mesh.subMeshAABB.size() ? box(mesh.subMeshAABB[s]) : std::string("-")) << "\n";
    }
}

void dumpNode(std::ostream& out, const NodeData& node, int depth) {
    out << std::string(2 * depth + 2, ' ') << "\"" << node.id << "\" at "
        << vec({node.transform.m[12], node.transform.m[13], node.transform.m[14]});
    for (const auto& part : node.modelNodeDatas)
        out << " part " << part->subMeshId << "/" << part->materialId << " bones " << part->bones.size();
    out << "\n";
    for (const auto& child : node.children) dumpNode(out, *child, depth + 1);
}

void dumpSkin(std::ostream& out, const SkinData& skin) {
    out << "skin: bones";
    for (const std::string& name : skin.skinBoneNames) out << " " << name;
    out << "; node bones";
    for (const std::string& name : skin.nodeBoneNames) out << " " << name;
    out << "; root " << skin.rootBoneIndex << "; links";
    for (const auto& [parent, children] : skin.boneChild)
        for (int child : children) out << " " << parent << ">" << child;
    out << "\n";
}

void dumpClip(std::ostream& out, const Animation3DData& clip) {
    out << "clip: " << number(clip.totalTime) << " s;";
    for (const auto& [bone, keys] : clip.rotationKeys) {
        out << " " << bone << " r" << keys.size();
        auto s = clip.scaleKeys.find(bone);
        auto t = clip.translationKeys.find(bone);
        out << " s" << (s == clip.scaleKeys.end() ? 0 : s->second.size()) << " t"
            << (t == clip.translationKeys.end() ? 0 : t->second.size());
    }
    out << "\n";
}

}  // namespace

std::string dumpModel(const std::string& path) {
    std::ostringstream out;
    out << "type: \"" << Bundle3D::getFileType(path) << "\"\n";
    MeshDatas meshes;
    NodeDatas nodes;
    MaterialDatas materials;
    Bundle3D bundle;
    if (FileUtils::getInstance()->getFileExtension(path) == ".obj") {
        if (!bundle.loadObj(meshes, materials, nodes, path)) return out.str() + "unreadable\n";
    } else {
        if (!bundle.load(path)) return out.str() + "unreadable\n";
        out << "version: " << bundle.getVersion() << "\n";
        if (!bundle.loadMeshDatas(meshes)) out << "meshes: unreadable\n";
        bundle.loadNodes(nodes);
        bundle.loadMaterials(materials);
    }
    if (!meshes.meshDatas.empty()) dumpMeshes(out, meshes);
    out << "materials: " << materials.materials.size() << "\n";
    out << "nodes:\n";
    for (const auto& node : nodes.nodes) dumpNode(out, *node, 0);
    out << "skeleton:\n";
    for (const auto& node : nodes.skeleton) dumpNode(out, *node, 0);
    SkinData skin;
    if (bundle.loadSkinData("", &skin)) dumpSkin(out, skin);
    Animation3DData clip;
    if (bundle.loadAnimationData("", &clip)) dumpClip(out, clip);
    return out.str();
}

}  // namespace tools
