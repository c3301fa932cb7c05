// Colour tables, custom shaders and shader code, light maps and diffuse swaps on the meshes of
// a sprite's tree. Everything that touches GL travels as posted render tasks or record 129.
#include <cstdio>
#include <memory>
#include <new>

#include "engine/base/Director.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/TColorUniforms.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DColorCode.h"
#include "sprite3d/Sprite3DMeshTextureRecord.h"

namespace engine {
namespace {

// A task runs after the posting call may have returned, so the lambdas here capture by value:
// plain numbers, raw pointers, or shared pointers that keep heap data alive until the task is
// gone.
void post(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// A colour name given as a path selects the meshes named like its last element.
std::string meshNameOf(const std::string& tcolorName) {
    // "role/hero/body" gives "body"; a name without a slash is used whole, and one ending in a
    // slash gives an empty mesh name.
    const std::size_t slash = tcolorName.rfind('/');
    return slash == std::string::npos ? tcolorName : tcolorName.substr(slash + 1);
}

// Negative bodies count as chosen but select colour 0.
std::string colourKey(int body1, int body2, int body3) {
    // (-1, 2, 0) becomes "0,2,0". Three clamped ints need at most 30 digits, two commas and the
    // terminator, 33 bytes, so the key is never cut.
    char key[64] = {};
    std::snprintf(key, sizeof key, "%d,%d,%d", body1 < 0 ? 0 : body1, body2 < 0 ? 0 : body2, body3 < 0 ? 0 : body3);
    return key;
}

// The test is for exactly 0, so (-1, 0, 0) passes as a choice and goes on to the key "0,0,0",
// while (0, 0, 0) is refused by setColorEffect and clears the effect in setColorEffectEx.
bool noBodies(int body1, int body2, int body3) { return body1 == 0 && body2 == 0 && body3 == 0; }

// 32-bit FNV-1a; the product wraps modulo 2^32 by design. The cast to an unsigned byte keeps
// characters from 0x80 up from being sign-extended, so the hash is the same whether char is signed
// or not.
std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

// n & (n - 1) clears the lowest set bit: 256 & 255 is 0, but 96 & 95 leaves 64. Without n > 0,
// zero would pass.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The uniforms of a colour effect with script-chosen shaders; the copy dies with the task.
void postColourUniforms(ShaderState* state, int mode, float bloom, std::shared_ptr<const TColorMatrices> matrices) {
    post([state, mode, bloom, matrices = std::move(matrices)] {
        GLProgramState* program = state->getProgramState();
        // The program is looked up when the task runs, not when it is posted; with none at that
        // moment the uniforms are skipped.
        if (!program) return;
        program->setUniformInt("i_useTColor", 1);
        setMeshTColorUniforms(program, *matrices, mode, bloom);
    });
}

void postColorEffectEx(MeshProxy* twin, std::unique_ptr<MeshColorEffect> record, Texture2DProxy* mask) {
    // std::function needs a copyable callable and a unique_ptr is not one, so the record travels
    // inside a shared_ptr and is moved out when the task runs. A null record arrives at the twin
    // as null.
    auto held = std::make_shared<std::unique_ptr<MeshColorEffect>>(std::move(record));
    post([twin, held, mask] { twin->setColorEffectEx(std::move(*held), mask); });
}

}  // namespace

Vec4 Sprite3D::getEffectColour() const {
    const Color3B& c = getDisplayedColor();
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f};
}

// The result may be empty, and callers treat that differently: the two colour effects answer
// false, the other setters that return a bool still answer true.
std::vector<Mesh*> Sprite3D::selectMeshes(const std::string& meshName) {
    std::vector<Mesh*> meshes;
    getMeshArrayByName(this, meshName, meshes, false);
    return meshes;
}

bool Sprite3D::setColorEffect(const std::string& tcolorName, const std::string& vertexShader,
                              const std::string& fragmentShader, const std::string& skinTexture,
                              const std::string& templateTexture, int body1, int body2, int body3, int mode,
                              float bloom) {
    if (noBodies(body1, body2, body3)) return false;
    ShaderState* state = ShaderState::create(vertexShader, fragmentShader, "", true, false);
    if (!state) return false;
    TColorManager::TColor* tcolor = TColorManager::getInstance()->getTColor(tcolorName);
    if (!tcolor) return false;
    // The matrices are copied because the task reads them later. A failed allocation gives null
    // here instead of throwing, and the call ends before anything is posted or any mesh is
    // changed.
    std::shared_ptr<const TColorMatrices> copy(new (std::nothrow)
                                                   TColorMatrices(tcolor->getColorMatrices(colourKey(body1, body2, body3))));
    if (!copy) {
        logError("ERROR:Out of memory: Mat4_3XVec4_3 alloc failed!");
        return false;
    }
    postColourUniforms(state, mode, bloom, std::move(copy));

    const std::vector<Mesh*> meshes = selectMeshes(meshNameOf(tcolorName));
    const Vec4 colour = getEffectColour();
    Texture2D* skin = nullptr;
    Texture2D* mask = nullptr;
    // Skin and mask are resolved once for all meshes, and only without a template texture. If
    // either is null, the loop falls back to the state with two empty texture names.
    if (templateTexture.empty()) {
        skin = TextureCache::getInstance()->addImage(skinTexture);
        mask = tcolor->getTexture();
    }
    for (Mesh* mesh : meshes) {
        if (!templateTexture.empty())
            mesh->setColorEffect(state, skinTexture, templateTexture, colour);
        else if (skin && mask)
            mesh->setColorEffectTextures(state, skin, mask, colour);
        else
            mesh->setColorEffect(state, "", "", colour);
    }
    // False here means that no mesh matched; the uniforms of the shader state were posted all the
    // same.
    return !meshes.empty();
}

bool Sprite3D::setColorEffectEx(const std::string& tcolorName, const std::string& declarationCode,
                                const std::string& colorCode, int body1, int body2, int body3, int mode, float bloom) {
    const std::vector<Mesh*> meshes = selectMeshes(meshNameOf(tcolorName));
    if (meshes.empty()) return false;
    // Choosing no body removes the effect: each matching mesh gets a null record, and the colour
    // table is not looked up.
    if (noBodies(body1, body2, body3)) {
        for (Mesh* mesh : meshes) postColorEffectEx(mesh->getProxy(), nullptr, nullptr);
        return true;
    }
    TColorManager::TColor* tcolor = TColorManager::getInstance()->getTColor(tcolorName);
    if (!tcolor) return false;
    const TColorMatrices& matrices = tcolor->getColorMatrices(colourKey(body1, body2, body3));
    Texture2D* mask = tcolor->getTexture();
    for (Mesh* mesh : meshes) {
        // One record per mesh, since each is moved into its own task and carries its own copy of
        // the matrices.
        auto record = std::make_unique<MeshColorEffect>();
        record->matrices = matrices;
        record->mode = mode;
        record->bloom = bloom;
        // Each text falls back on its own, so custom statements can be combined with the default
        // declarations.
        record->variantCode = declarationCode.empty() ? kTColorDeclarations : declarationCode;
        record->colorCode = colorCode.empty() ? kTColorStatements : colorCode;
        // Each record holds its own reference, taken before posting: three matching meshes add
        // three.
        tcolor->retain();
        record->tcolorObject = tcolor;
        postColorEffectEx(mesh->getProxy(), std::move(record), mask ? mask->getProxy() : nullptr);
    }
    return true;
}

bool Sprite3D::setCustomEffect(const std::string& meshName, ShaderState* state) {
    if (!state) return false;
    const Vec4 colour = getEffectColour();
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setCustomEffect(state, colour);
    return true;
}

// The code must already be in the cache under this key; an unknown key is logged and leaves the
// meshes as they were.
bool Sprite3D::setCustomShaderCode(const std::string& cacheKey, const std::string& meshName) {
    ShaderCodeContainer* code = ShaderCodeContainer::getShaderCodeFromCache(cacheKey);
    if (!code) {
        logError("do not exist shaderCode cache key:%s", cacheKey.c_str());
        return false;
    }
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setCustomShaderCode(code);
    return true;
}

void Sprite3D::removeCustomShaderCode(const std::string& meshName) {
    for (Mesh* mesh : selectMeshes(meshName)) mesh->setCustomShaderCode(nullptr);
}

void Sprite3D::transferShaderStateUniforms(ShaderState* state, const std::string& meshName) {
    if (!state) return;
    for (Mesh* mesh : selectMeshes(meshName)) mesh->transferShaderStateUniforms(state);
}

bool Sprite3D::setSecondUVTexture(const std::string& meshName, Texture2D* texture, float lightAmount,
                                  const std::string& colorCode) {
    if (!texture) {
        logErrorDebug("setSecondUVTexture\xEF\xBC\x9AlightmapTex is nullptr");
        return false;
    }
    // OpenGL ES 2.0 allows the repeat wrapping set below only on power-of-two sizes. A 300x256
    // texture is logged, but the call goes on.
    if (!isPowerOfTwo(texture->getPixelsWide()) || !isPowerOfTwo(texture->getPixelsHigh()))
        logErrorDebug("Second UV texture:%s should POT size!", texture->getPath().c_str());
    texture->setWrapParamsFixed(true);
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
    if (!texture->getProxy()) {
        logErrorDebug("setSecondUVTexture\xEF\xBC\x9AlightmapTexProxy is nullptr:texName:%s", texture->getPath().c_str());
        return false;
    }
    // Stays empty without colour code, and is then passed to the material as an empty key.
    std::string codeKey;
    if (!colorCode.empty()) {
        char key[16] = {};
        // The cast can make the number negative: a hash of 4294967295 gives "key-1". The longest
        // result is 14 characters, which fits with its terminator.
        std::snprintf(key, sizeof key, "key%d", static_cast<int>(fnv1a(colorCode)));
        codeKey = key;
        // The same text gives the same key, so a repeated call rewrites the cached entry instead
        // of adding another.
        if (ShaderCodeContainer* cached = ShaderCodeContainer::getShaderCodeFromCache(codeKey))
            cached->setFragCode(colorCode);
        else
            ShaderCodeContainer::addShaderCodesToCache(codeKey, "", "", "", colorCode, nullptr);
    }
    for (Mesh* mesh : selectMeshes(meshName)) {
        // Must come before getMaterialObj, whose result is used without a null check.
        mesh->ensureMaterialObj();
        mesh->getMaterialObj()->setSecUVTexture(texture, lightAmount, codeKey);
    }
    return true;
}

void Sprite3D::setMeshTexture(const std::string& meshName, Texture2D* texture, bool transparent) {
    for (Mesh* mesh : selectMeshes(meshName)) {
        mesh->setDiffuseTexture(texture);
        mesh->setTransparent(transparent);
    }
}

// Unlike setMeshTexture, this leaves the Mesh objects alone and writes one record per mesh, naming
// the proxies, into the director's command buffer. A null texture is ignored because its proxy is
// needed.
void Sprite3D::setMeshTextureInRenderQueue(const std::string& meshName, Texture2D* texture, bool transparent) {
    if (!texture) return;
    ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    for (Mesh* mesh : selectMeshes(meshName)) writeMeshTextureRecord(buffer, mesh->getProxy(), texture->getProxy(), transparent);
}

}  // namespace engine
