// Shadow casting and receiving of 3D sprites: their registration as casters of the current
// shadow type, the meshes' cast and ground-shadow passes, and the shadow maps meshes receive.
#include <cfloat>

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshEffectServices.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

namespace {

// The shadow type that selects ground shadows; with any other value setCastShadow uses shadow
// maps.
constexpr int kGroundShadows = 2;

}  // namespace

// Applies the current shadow type to this sprite and the child sprites collected below it, each
// registering as a caster of its own. Without a registry nothing is remembered, so the call has to
// be repeated once there is one.
void Sprite3D::setCastShadow(bool cast, float groundHeight, std::int16_t offsetX, std::int16_t offsetZ) {
    ShadowRegistry* registry = shadowRegistry();
    if (!registry) return;
    std::vector<Sprite3D*> tree{this};
    collectChildSprite3Ds(this, tree, true);
    const bool ground = registry->shadowType() == kGroundShadows;
    for (Sprite3D* sprite : tree) {
        if (ground)
            sprite->castGroundShadow(*registry, cast, groundHeight, offsetX, offsetZ);
        else
            sprite->castShadowMap(*registry, cast);
    }
}

// A sprite casts one kind at a time, so an active shadow-map registration is undone first. Height
// and offsets reach the meshes only when the cast state changes.
void Sprite3D::castGroundShadow(ShadowRegistry& registry, bool cast, float groundHeight, std::int16_t offsetX,
                                std::int16_t offsetZ) {
    if (castGroundShadow_ == cast) return;
    castGroundShadow_ = cast;
    if (cast) {
        if (castShadow_) {
            registry.removeShadowCaster(this);
            // Must be cleared before setCameraMask runs, which derives the caster bit from it.
            castShadow_ = false;
            setCameraMask(getCameraMask(), true);  // without the caster bit now
            setShadowMaterial(false);
        }
        registry.addShadowCaster(this);
    } else {
        registry.removeShadowCaster(this);
    }
    for (Mesh* mesh : meshes_) mesh->setGroundShadow(cast, groundHeight, offsetX, offsetZ);
}

// The mirror of castGroundShadow: a ground shadow is taken off the registry and the meshes before
// the sprite is registered again as a shadow-map caster.
void Sprite3D::castShadowMap(ShadowRegistry& registry, bool cast) {
    if (castShadow_ == cast) return;
    castShadow_ = cast;
    if (cast) {
        if (castGroundShadow_) {
            registry.removeShadowCaster(this);
            for (Mesh* mesh : meshes_) mesh->setGroundShadow(false, FLT_MIN, 0, 0);
            castGroundShadow_ = false;
        }
        registry.addShadowCaster(this);
    } else {
        registry.removeShadowCaster(this);
    }
    setCameraMask(getCameraMask(), true);  // the override follows castShadow_
    setShadowMaterial(cast);
}

void Sprite3D::setShadowMaterial(bool enable) {
    for (Sprite3D* sprite : ownedTree())
        for (Mesh* mesh : sprite->meshes_) mesh->setCastShadow(enable);
}

// Reads colour, direction and height afresh and pushes them to the meshes, so it has to be called
// again after any of them changes. Without a global light the direction falls back to the
// diagonal.
void Sprite3D::updateGroundShadowParams() {
    const MeshEffectServices& services = meshEffectServices();
    const Vec4 colour = services.shadowColor();
    const Vec3 direction = services.globalLightDirection().value_or(Vec3{-1, -1, -1}).normalized();
    const float height = services.groundShadowHeight();
    for (Mesh* mesh : selectMeshes("")) mesh->updateGroundShadowParams(colour, direction, height);
}

void Sprite3D::setReceiveShadow(bool receive, const std::string& meshName, std::uint32_t lightFlag) {
    ShadowRegistry* registry = shadowRegistry();
    if (!registry) return;
    if (!receive) {
        // The sprite goes on counting as a receiver while a mesh of another name still has a
        // shadow light.
        if (!removeShadowReceiverMeshes(meshName)) receiveShadow_ = false;
        return;
    }
    addShadowReceiverMeshes(meshName, lightFlag);
}

// Meshes are registered even if no shadow map exists for the light yet; they just get no map from
// this call.
void Sprite3D::addShadowReceiverMeshes(const std::string& meshName, std::uint32_t lightFlag) {
    ShadowRegistry* registry = shadowRegistry();
    if (!registry) return;
    ShadowTexture* map = registry->findShadowMapFor(lightFlag);
    for (Mesh* mesh : selectMeshes(meshName)) {
        registry->addShadowReceiver(mesh, lightFlag);
        if (map) mesh->setShadowLightIfUnset(map);
    }
    receiveShadow_ = true;
}

// Marks just the selected meshes as casting, where castShadowMap marks those of the whole owned
// tree. Does nothing while no shadow map is live.
void Sprite3D::addShadowCasterMeshes(const std::string& meshName) {
    ShadowRegistry* registry = shadowRegistry();
    if (!registry || !registry->firstLiveShadowMap()) return;
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setCastShadow(true);
    // The sprite is already registered, and a second pass would add it to the registry twice.
    if (castShadow_) return;
    castShadow_ = true;
    registry->addShadowCaster(this);
    setCameraMask(getCameraMask(), true);  // the override follows castShadow_
}

// Returns whether a mesh left out by the name still has a shadow light, which tells the callers to
// keep receiveShadow_. With an empty name no mesh is left out, so the result is false. Without a
// registry the shadow lights are still cleared.
bool Sprite3D::removeShadowReceiverMeshes(const std::string& meshName) {
    ShadowRegistry* registry = shadowRegistry();
    bool othersReceive = false;
    for (Sprite3D* sprite : ownedTree())
        for (Mesh* mesh : sprite->meshes_) {
            if (!meshName.empty() && mesh->getName() != meshName) {
                othersReceive = othersReceive || mesh->getShadowLight();
                continue;
            }
            if (registry) registry->removeShadowReceiver(mesh);
            if (mesh->getShadowLight()) mesh->setShadowLight(nullptr);
        }
    return othersReceive;
}

void Sprite3D::releaseShadowRegistration() {
    ShadowRegistry* registry = shadowRegistry();
    if (!registry) return;
    if (castShadow_ || castGroundShadow_) registry->removeShadowCaster(this);
    if (receiveShadow_ && !removeShadowReceiverMeshes("")) receiveShadow_ = false;
}

}  // namespace engine
