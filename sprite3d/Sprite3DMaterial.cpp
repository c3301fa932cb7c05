// A loaded mesh's textures and specular values from its model part's material record.
#include "engine/2d/SceneServices.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/3d/CCSprite3D";
constexpr const char* kFunction = "engine::Sprite3D::setupMaterialData";

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

const TextureData* firstOfUsage(const MaterialData& material, int usage) {
    for (const TextureData& texture : material.textures)
        if (texture.type == usage) return &texture;
    return nullptr;
}

// A record without a wrap mode, or with a name the reader does not know, holds 0: GL would refuse
// it and leave the error for the next texture upload to take as its own, so it clamps.
GLenum glWrap(unsigned recordWrap) { return recordWrap == GL_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

// Repeat wrapping needs power-of-two sides: a shared texture that got it keeps it, any other
// repeat request falls back to clamp-to-edge with one report.
void applyWrap(Texture2D* texture, const TextureData& record, const char* notPotMessage) {
    TexParams params{GL_LINEAR, GL_LINEAR, glWrap(record.wrapS), glWrap(record.wrapT)};
    if (record.wrapS == GL_REPEAT || record.wrapT == GL_REPEAT) {
        if (isPowerOfTwo(texture->getPixelsWide()) && isPowerOfTwo(texture->getPixelsHigh())) {
            texture->setWrapParamsFixed(true);
            texture->setTexParameters(params);
            return;
        }
        params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
        logResError(kSource, kFunction, "ERROR_RES", texture->getPath().c_str(), kResOther, "%s", notPotMessage);
    }
    if (!texture->isWrapParamsFixed()) texture->setTexParameters(params);
}

}  // namespace

void Sprite3D::setupMaterialData(Mesh* mesh, const MaterialData* material) {
    if (!mesh || !material) return;
    // A record that names no file (an OBJ material without one) loads nothing.
    const TextureData* diffuse = firstOfUsage(*material, kTextureDiffuse);
    if (diffuse && !diffuse->filename.empty()) {
        const bool quiet = Image::s_silentOnMissingFile.exchange(true);
        const bool found = mesh->setTextureFile(diffuse->filename);
        Image::s_silentOnMissingFile = quiet;
        if (!found && !diffuse->namedAt.empty())
            logError("%s, which is not there, expected a picture file of the model's folder, py stack:\n: %s",
                     diffuse->namedAt.c_str(), currentScriptStack().c_str());
        if (Texture2D* texture = mesh->getTexture(kTextureDiffuse))
            applyWrap(texture, *diffuse, "Diffuse texture not have POT texture");
    }
    mesh->setTransparentTexture(firstOfUsage(*material, kTextureTransparency) != nullptr);

    const TextureData* normal = firstOfUsage(*material, kTextureBump);
    if (!normal) normal = firstOfUsage(*material, kTextureNormal);
    if (normal) {
        mesh->setTextureFile(normal->filename, kTextureNormal);
        if (Texture2D* texture = mesh->getTexture(kTextureNormal)) {
            mesh->ensureMaterialObj();
            mesh->getMaterialObj()->setNormalTexture(texture, 1.0f, true);
            applyWrap(texture, *normal, "Normal texture not have POT texture");
        } else {
            logResError(kSource, kFunction, "ERROR_RES", normal->filename.c_str(), kResLoading,
                        "Can not load bump tex");
        }
    }

    const float intensity = material->specularFactor + 1.0f;
    const float power = material->shininess;
    mesh->setSpecularValues(intensity, power);
    const TextureData* specular = firstOfUsage(*material, kTextureSpecular);
    if (!specular) return;
    mesh->setTextureFile(specular->filename, kTextureSpecular);
    Texture2D* texture = mesh->getTexture(kTextureSpecular);
    if (!texture) {
        logResError(kSource, kFunction, "ERROR_RES", specular->filename.c_str(), kResLoading,
                    "Can not load specular tex");
        return;
    }
    applyWrap(texture, *specular, "Specular texture not have POT texture");
    mesh->enableSpecular(true, intensity, power, texture);
}

}  // namespace engine
