// What a mod reader loads besides its own text, and how it readies a model for its pee materials.
#include "effects/EffectRes.h"
#include "effects/EmitterResKinds.h"
#include "engine/3d/Bundle3DData.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeManager.h"
#include "modfiles/PeeReader.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {
namespace {

constexpr size_t kShortestModelPath = 5;  // anything shorter cannot name a model file

TextureData* firstTexture(MaterialData& material, int usage) {
    for (TextureData& texture : material.textures)
        if (texture.type == usage) return &texture;
    return nullptr;
}

void retexture(MaterialData& material, int usage, const std::string& path, bool repeat) {
    TextureData* texture = firstTexture(material, usage);
    if (!texture) return;
    texture->filename = path;
    if (repeat) texture->wrapS = texture->wrapT = kGLRepeat;
}

}  // namespace

bool CModReader::wantsModel() const { return !modelDone && modelPath.size() >= kShortestModelPath; }

void CModReader::loadDependenciesAsync(bool reversed) {
    // Clips have no asynchronous cache yet: the clip is read here, on the game thread.
    if (!animPath.empty()) Animation3D::create(animPath);
    for (const ModEffectData& effect : effects) Eff3D::CEffectRes::GetOrLoad(effect.path, true, reversed);
    for (const ModAttachData& attach : attachments) Eff3D::CEffectRes::GetOrLoad(attach.path, true, reversed);
    for (const std::string& pee : peeFiles) PeeManager::getInstance()->LoadPeeAsync(rootPath, pee);
    if (wantsModel()) startModelLoad();
}

void CModReader::startModelLoad() {
    // Models have no asynchronous cache yet: the model is read into the cache here, on the game
    // thread, and the outcome is known at once.
    const bool cached = Sprite3DCache::getInstance()->getSpriteData(modelPath) || Sprite3D::create(modelPath);
    modelState = cached ? kModelLoaded : kModelFailed;
}

bool CModReader::effectsReady(bool reversed) const {
    for (const ModEffectData& effect : effects)
        if (!Eff3D::NestedEffectReady(effect.path, reversed)) return false;
    for (const ModAttachData& attach : attachments)
        if (!Eff3D::NestedEffectReady(attach.path, reversed)) return false;
    return true;
}

bool CModReader::checkResStateOK(bool reversed) {
    if (!loaded) return false;
    if (!animPath.empty() && !Animation3DCache::getInstance()->getAnimation(animPath + "#")) return false;
    if (!effectsReady(reversed)) return false;
    if (!peeReady) {
        for (const std::string& file : peeFiles) {
            const CPeeReader* pee = PeeManager::getInstance()->FindPee(rootPath, file);
            if (!pee || !pee->isReady()) return false;
        }
        peeReady = true;
    }
    if (!wantsModel() || modelState == kModelFailed) return true;
    const Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(modelPath);
    if (!data) {
        // The model left the cache since it loaded: load it again.
        if (modelState == kModelLoaded) startModelLoad();
        return false;
    }
    rematchModelTex(data->nodeDatas.get(), data->materialDatas.get());
    modelDone = true;
    return true;
}

std::vector<CPeeReader*> CModReader::peeMaterialList() {
    std::vector<CPeeReader*> list;
    for (const auto& [name, pee] : peeMaterials) list.push_back(pee);
    if (!list.empty()) return list;
    for (const std::string& file : peeFiles)
        if (CPeeReader* pee = PeeManager::getInstance()->LoadPee(rootPath, file)) list.push_back(pee);
    return list;
}

void CModReader::rematchModelTex(NodeDatas* nodeDatas, MaterialDatas* materialDatas) {
    if (!nodeDatas || !materialDatas) return;
    std::map<std::string, MaterialData*> byNode;
    for (const std::unique_ptr<NodeData>& node : nodeDatas->nodes) {
        if (node->modelNodeDatas.empty()) continue;
        const std::string& materialId = node->modelNodeDatas.front()->materialId;
        for (MaterialData& material : materialDatas->materials) {
            if (material.id != materialId) continue;
            byNode[node->id] = &material;
            break;
        }
    }
    for (const CPeeReader* pee : peeMaterialList())
        if (!pee->name.empty()) rematchModelTexInternal(*pee, byNode);
}

void CModReader::rematchModelTexInternal(const CPeeReader& pee, const std::map<std::string, MaterialData*>& materials) {
    if (pee.name.empty() || pee.diffuseTexture.empty()) return;
    const auto it = materials.find(pee.name);
    if (it == materials.end()) {
        MODFILE_RES_ERROR(source::kModReader, "engine::CModReader::rematchModelTexInternal", std::string(), kResOther,
                          "pee: cannot find material %s", pee.name.c_str());
        return;
    }
    const bool repeat = pee.hasMaskedUVAni() || pee.hasUVAni();
    retexture(*it->second, kTextureDiffuse, pee.diffuseTexture, repeat);
    retexture(*it->second, kTextureNormal, pee.normalTexture, repeat);
}

}  // namespace engine
