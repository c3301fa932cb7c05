// Rendering switches scripts and effects set mesh by mesh. The sprite keeps none of them: each
// lands in the meshes' materials or twins, so meshes made later start without them.
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/TextureCache.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

// The map is loaded once, ahead of the loop, so the selected meshes share one texture. It stays
// null when switching off or when no file is named, and the cache is then not asked at all.
void Sprite3D::enableBloom(bool enable, const std::string& meshName, const std::string& bloomMapFile) {
    Texture2D* map = enable && !bloomMapFile.empty() ? TextureCache::getInstance()->addImage(bloomMapFile) : nullptr;
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableBloom(enable, map);
}

void Sprite3D::enableDrawLine(bool enable, const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableDrawLine(enable);
}

// Switching on also raises transformUpdated_, even though the sprite has not moved. Switching off
// leaves the flag as it is.
void Sprite3D::enableEnvTex(const std::string& meshName, bool enable, TextureCube* cube, Texture2D* reflection,
                            float mix) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableEnvTex(enable, cube, reflection, mix);
    if (enable) transformUpdated_ = true;
}

void Sprite3D::enableFog(const std::string& meshName, bool enable) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableFog(enable);
}

void Sprite3D::enableNormalTex(const std::string& meshName, bool enable, Texture2D* texture) {
    // Switching off mixes nothing of the map in.
    for (Mesh* mesh : selectMeshes(meshName)) {
        // The next line dereferences the material object, so it has to exist first, also when the
        // map is being switched off.
        mesh->ensureMaterialObj();
        mesh->getMaterialObj()->setNormalTexture(texture, enable ? 1.0f : 0.0f, false);
    }
    if (enable) transformUpdated_ = true;
}

void Sprite3D::enablePriorDraw(const std::string& meshName, bool enable) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enablePriorDraw(enable ? 1 : 0);
}

// Switching off passes a null texture whatever the caller gave, while intensity and power go
// through in both cases.
void Sprite3D::enableSpecular(const std::string& meshName, bool enable, float intensity, float power,
                              Texture2D* texture) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableSpecular(enable, intensity, power, enable ? texture : nullptr);
    if (enable) transformUpdated_ = true;
}

// Walks the sprite tree itself instead of using selectMeshes, because transformUpdated_ has to be
// raised on each sprite whose meshes changed and not just on this one. Sprites without meshes keep
// their flag. The flag is raised for a null overlay too.
void Sprite3D::enableOverlayTechnique(const MeshOverlaySource* overlay) {
    std::vector<Sprite3D*> tree{this};
    collectChildSprite3Ds(this, tree, true);
    for (Sprite3D* sprite : tree) {
        for (Mesh* mesh : sprite->meshes_) mesh->enableOverlayTechnique(overlay);
        if (!sprite->meshes_.empty()) sprite->transformUpdated_ = true;
    }
}

void Sprite3D::setOverlayParams(const Vec4& colour, const Vec4& uvScaleOffset, float threshold) {
    for (Mesh* mesh : selectMeshes("")) mesh->setOverlayParams(colour, uvScaleOffset, threshold);
}

// Drops the whole material object, so a normal map that enableNormalTex put there goes with it.
void Sprite3D::removeEffect(const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setMaterialObj(nullptr);
}

// Each selected mesh gets the same object, so a later change to that material concerns them all. A
// null material has the same effect as removeEffect.
void Sprite3D::setMeshMaterialObj(MaterialObj* material, const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setMaterialObj(material);
}

void Sprite3D::setCullFaceEnabled(bool enabled, const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setCullFaceEnabled(enabled);
}

void Sprite3D::setCullFaceMode(std::uint32_t face, const std::string& meshName) {
    // The material takes the script's codes: 1 front, 2 both, anything else back.
    const std::uint8_t mode = face == GL_FRONT ? 1 : face == GL_FRONT_AND_BACK ? 2 : 0;
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setCullFaceMode(mode);
}

// Both settings are written on each call, so a caller that wants to change one must also pass the
// wanted value of the other.
void Sprite3D::setDepthTestEnabled(bool enabled, bool forceDepthWrite, const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) {
        mesh->setForceDepthWrite(forceDepthWrite);
        mesh->setDepthTestEnabled(enabled);
    }
}

void Sprite3D::setMeshVisible(bool visible, const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setVisible(visible);
}

// The result is true even when no mesh was selected, so it cannot tell whether a name matched.
bool Sprite3D::setOutlineEffect(bool enabled, const std::string& meshName, float width,
                                const std::array<std::uint8_t, 4>& colour, bool flag, bool keepDisplayWidth,
                                std::uint8_t type) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setOutlineEffect(enabled, width, colour, flag, keepDisplayWidth, type);
    return true;
}

void Sprite3D::setIsBloomMask(bool isMask, const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableBloomMask(isMask);
}

// Shadow colour and light direction are read once per call and handed to the meshes, so a later
// change of the scene's light arrives here only with another call. When switching off, default
// values are passed and the services are not asked.
void Sprite3D::enableAlphaTest(const std::string& meshName, bool enabled) {
    Vec4 colour;
    Vec3 direction;
    if (enabled) {
        const MeshEffectServices& services = meshEffectServices();
        colour = services.shadowColor();
        // Without a global light the direction is the diagonal (-1, -1, -1), which normalizes to
        // about -0.577 on each axis. A direction that the services do give is normalized as well.
        direction = services.globalLightDirection().value_or(Vec3{-1, -1, -1}).normalized();
    }
    for (Mesh* mesh : selectMeshes(meshName)) mesh->enableAlphaTest(enabled, colour, direction);
}

}  // namespace engine
