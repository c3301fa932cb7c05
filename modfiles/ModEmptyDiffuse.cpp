// Meshes a model left without a diffuse texture take the one their pee material names.
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/Texture2D.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeReader.h"
#include "modfiles/PeeTextures.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

void CModReader::resetModelEmptyTexFromPee(Sprite3D* sprite) {
    if (!sprite) return;
    for (const CPeeReader* pee : peeMaterialList())
        if (!pee->name.empty()) resetModelEmptyTexFromPeeInternal(*pee, sprite);
}

void CModReader::resetModelEmptyTexFromPeeInternal(const CPeeReader& pee, Sprite3D* sprite) {
    Mesh* mesh = sprite->getMeshByName(pee.name);
    // Without a texture name the pee has nothing to give, which is reported only when the mesh
    // exists and has no diffuse texture either.
    if (pee.diffuseTexture.empty()) {
        if (mesh && !mesh->getTexture(Mesh::kUsageDiffuse))
            MODFILE_RES_ERROR(source::kModReader, "engine::CModReader::resetModelEmptyTexFromPeeInternal",
                              std::string(), kResOther, "not find diffuse texture in effect3d and mesh!");
        return;
    }
    // A texture already on the mesh wins, so when several pees name one mesh, the first whose
    // texture loads decides.
    if (!mesh || mesh->getTexture(Mesh::kUsageDiffuse)) return;
    Texture2D* texture = loadStraightAlphaTexture(pee.diffuseTexture);
    if (!texture) {
        // No texture either way: the material draws without one, in transparent black.
        mesh->ensureMaterialObj();
        MaterialObj* material = mesh->getMaterialObj();
        // The albedo texture is passed back as it was; only the flag and the colour change.
        material->setAlbedoParams(false, material->getAlbedoTexture(), Rgba8{0, 0, 0, 0});
        return;
    }
    // The wrap mode belongs to the texture and not to the mesh, so anything else that shares this
    // texture gets it too.
    applyMaterialWrap(*texture, pee.wrapMode);
    mesh->setTexture(texture, Mesh::kUsageDiffuse, true, true);
}

}  // namespace engine
