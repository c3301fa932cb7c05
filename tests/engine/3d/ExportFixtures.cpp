/*
 * Builds small model trees in memory for the writer tests and loads written files back for
 * comparison. The skinned model starts from the plain one, keeps its mesh and material and
 * replaces the node tree, so both share the ids that link node parts to them. The caller owns each
 * result outright. Reading goes through Bundle3D, which has to load the path before meshes,
 * materials and nodes can be asked for.
 */
#include "tests/engine/3d/ExportFixtures.h"

namespace engine::test3d {

std::unique_ptr<md::Model> smallExportModel() {
    auto model = std::make_unique<md::Model>();
    model->id = "m";
    auto mesh = std::make_unique<md::Mesh>();
    mesh->attributes.mask = 1u << md::kPositionBit | 1u << md::kTexCoordBit;
    // Five floats per vertex, position then UV as the two mask bits announce, so the second vertex
    // starts at index 5.
    mesh->vertices = {0, 0, 0, 0.5f, 1, 1, 2, 3, 0, 0.25f};
    mesh->vertexSize = 10;
    auto part = std::make_unique<md::MeshPart>();
    part->id = "p";
    part->type = md::MeshPart::kTriangles;
    part->indices = {0, 1, 1};
    // The smallest and largest corner of the two positions above.
    const float box[6] = {0, 0, 0, 1, 2, 3};
    std::copy(box, box + 6, part->aabb);
    mesh->parts.push_back(std::move(part));
    model->meshes.push_back(std::move(mesh));

    auto material = std::make_unique<md::Material>();
    material->id = "mat";
    material->diffuse.set({0.5f, 0.5f, 0.5f});
    auto texture = std::make_unique<md::Material::Texture>();
    texture->id = "Map #0";
    texture->filename = "a.png";
    texture->usage = kTextureDiffuse;
    texture->wrapModeV = md::Material::Texture::kClamp;
    material->textures.push_back(std::move(texture));
    model->materials.push_back(std::move(material));

    auto node = std::make_unique<md::Node>("root");
    auto nodePart = std::make_unique<md::NodePart>();
    nodePart->meshpartid = "p";
    nodePart->materialid = "mat";
    node->parts.push_back(std::move(nodePart));
    model->nodes.push_back(std::move(node));
    return model;
}

std::unique_ptr<md::Model> skinnedExportModel(const std::vector<std::string>& bones) {
    auto model = smallExportModel();
    model->nodes.clear();
    auto body = std::make_unique<md::Node>("body");
    auto part = std::make_unique<md::NodePart>();
    part->meshpartid = "p";
    part->materialid = "mat";
    for (const std::string& bone : bones) {
        md::NodePart::BoneRef ref{bone, {}};
        // An identity matrix apart from element 12, which moves by 2 along x in column order.
        ref.transform[0] = ref.transform[5] = ref.transform[10] = ref.transform[15] = 1;
        ref.transform[12] = 2;
        part->bones.push_back(ref);
    }
    body->parts.push_back(std::move(part));
    auto root = std::make_unique<md::Node>("bone_root");
    auto bip = std::make_unique<md::Node>("Bip01");
    auto hand = std::make_unique<md::Node>("hand");
    hand->transform[13] = 4;
    // Parents are plain pointers, taken before the owners are moved into the child lists; moving a
    // unique_ptr leaves the node's address unchanged.
    hand->parent = bip.get();
    bip->parent = root.get();
    bip->children.push_back(std::move(hand));
    root->children.push_back(std::move(bip));
    model->nodes.push_back(std::move(body));
    model->nodes.push_back(std::move(root));
    return model;
}

std::unique_ptr<ReadBack> readModelFile(const std::string& path) {
    auto out = std::make_unique<ReadBack>();
    Bundle3D bundle;
    out->loaded = bundle.load(path);
    // On failure the result is still non-null, with loaded false and the data left empty.
    if (!out->loaded) return out;
    out->version = bundle.getVersion();
    bundle.loadMeshDatas(out->meshes);
    bundle.loadMaterials(out->materials);
    bundle.loadNodes(out->nodes, true);
    return out;
}

}  // namespace engine::test3d
