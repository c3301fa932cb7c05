// Light masks, light exclusion and the mesh values scripts read back.
#include <algorithm>

#include "engine/2d/Scene.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

namespace {

// A mesh without a texture of this usage reads back as an empty path, so callers get a string
// either way.
std::string texturePath(const Mesh& mesh, int usage) {
    const Texture2D* texture = mesh.getTexture(usage);
    return texture ? texture->getPath() : std::string();
}

}  // namespace

// Several meshes can share a name: the first one collected wins, and null means that none matched.
// The cast is there because the collector takes a non-const sprite.
Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    std::vector<Mesh*> meshes;
    getMeshArrayByName(const_cast<Sprite3D*>(this), name, meshes, false);
    return meshes.empty() ? nullptr : meshes.front();
}

// Own meshes come before those of child sprites, and children without meshes are passed over. Null
// only when none of them has a mesh.
Mesh* Sprite3D::getFirstMesh() const {
    if (!meshes_.empty()) return meshes_.front();
    std::vector<Sprite3D*> children;
    collectChildSprite3Ds(this, children, false);
    for (const Sprite3D* child : children)
        if (!child->meshes_.empty()) return child->meshes_.front();
    return nullptr;
}

// Works out which lights reach each sprite by masking with the scene's lights, and refreshes
// materials only where that result changes. With scene lights 0110, going from mask 0010 to 0011
// still reaches 0010 and refreshes nothing, while going to 0100 stays lit but refreshes. Without a
// running scene just the masks are stored.
void Sprite3D::setLightMask(std::uint32_t mask) {
    const Scene* scene = Scene::getRunningScene();
    const std::uint32_t sceneMask = scene ? scene->getLightMask() : 0;
    for (Sprite3D* sprite : ownedTree()) {
        if (sprite->lightMask_ == mask) continue;
        if (scene) {
            // Each sprite's own lit state decides (not the caller's, which would leave the
            // children's stale once the caller's changed).
            const std::uint32_t reaching = mask & sceneMask;
            if (sprite->usesLight_ != (reaching != 0)) {
                sprite->usesLight_ = reaching != 0;
                sprite->refreshPendingMeshMaterials();
            } else if (reaching != 0 && (sprite->lightMask_ & sceneMask) != reaching) {
                sprite->refreshPendingMeshMaterials();
            }
        }
        // Replaced last, because the comparison above needs the old mask.
        sprite->lightMask_ = mask;
    }
}

// Works one way: listed meshes lose lighting, and a later call with other names does not give it
// back.
void Sprite3D::setLightMaskExcludes(const std::vector<std::string>& names) {
    if (names.empty()) return;
    for (Mesh* mesh : selectMeshes(""))
        if (std::find(names.begin(), names.end(), mesh->getName()) != names.end()) mesh->setNoLighting(true);
}

// An empty mesh name picks getFirstMesh, which may belong to a child sprite. An unknown mesh or
// parameter gives an empty MeshParam.
Sprite3D::MeshParam Sprite3D::getParam(const std::string& meshName, const std::string& paramName) const {
    const Mesh* mesh = meshName.empty() ? getFirstMesh() : getMeshByName(meshName);
    if (!mesh) return {};
    if (paramName == "specularIntensity") return mesh->getSpecularIntensity();
    if (paramName == "specularPower") return mesh->getSpecularPower();
    if (paramName == "transparent") return mesh->isTransparent();
    if (paramName == "specularTexName") return texturePath(*mesh, Mesh::kUsageSpecular);
    // Normal maps are stored under their own usage (bump maps land there too).
    if (paramName == "normalTexName") return texturePath(*mesh, Mesh::kUsageNormal);
    return {};
}

}  // namespace engine
