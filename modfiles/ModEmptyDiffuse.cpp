// Meshes a model left without a diffuse texture take the one their pee material names.
#include "engine/2d/DefaultExtTexture.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeReader.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

// Material textures are not premultiplied: the flag is off while the file loads.
Texture2D* loadStraightAlpha(const std::string& path) {
    Configuration* configuration = Configuration::getInstance();
    const bool premultiplied = configuration->isImageNeedPremultipliedAlpha();
    configuration->setImageNeedPremultipliedAlpha(false);
    Texture2D* texture = GlobalFunc::LoadTextureWithDefaultExt(path);
    configuration->setImageNeedPremultipliedAlpha(premultiplied);
    return texture;
}

// Wrap mode 0 repeats and fixes the texture's wraps; any other clamps unless a pee fixed them.
void applyWrap(Texture2D& texture, int wrapMode) {
    TexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    if (wrapMode == 0) {
        texture.setWrapParamsFixed(true);
    } else if (texture.isWrapParamsFixed()) {
        return;
    } else {
        params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
    }
    texture.setTexParameters(params);
}

}  // namespace

void CModReader::resetModelEmptyTexFromPee(Sprite3D* sprite) {
    if (!sprite) return;
    for (const CPeeReader* pee : peeMaterialList())
        if (!pee->name.empty()) resetModelEmptyTexFromPeeInternal(*pee, sprite);
}

void CModReader::resetModelEmptyTexFromPeeInternal(const CPeeReader& pee, Sprite3D* sprite) {
    Mesh* mesh = sprite->getMeshByName(pee.name);
    if (pee.diffuseTexture.empty()) {
        if (mesh && !mesh->getTexture(Mesh::kUsageDiffuse))
            MODFILE_RES_ERROR(source::kModReader, "engine::CModReader::resetModelEmptyTexFromPeeInternal",
                              std::string(), kResOther, "not find diffuse texture in effect3d and mesh!");
        return;
    }
    if (!mesh || mesh->getTexture(Mesh::kUsageDiffuse)) return;
    Texture2D* texture = loadStraightAlpha(pee.diffuseTexture);
    if (!texture) {
        // No texture either way: the material draws without one, in transparent black.
        mesh->ensureMaterialObj();
        MaterialObj* material = mesh->getMaterialObj();
        material->setAlbedoParams(false, material->getAlbedoTexture(), Rgba8{0, 0, 0, 0});
        return;
    }
    applyWrap(*texture, pee.wrapMode);
    mesh->setTexture(texture, Mesh::kUsageDiffuse, true, true);
}

}  // namespace engine
