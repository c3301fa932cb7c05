// What a mod reader loads besides its own text, and how it readies a model for its pee materials.
#include "effects/EffectRes.h"
#include "effects/EmitterResKinds.h"
#include "effects/ResMgr.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeManager.h"
#include "modfiles/PeeReader.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {
namespace {

// The test is on characters, so a path of four or fewer counts as no model and a path of five is
// loaded.
constexpr size_t kShortestModelPath = 5;  // anything shorter cannot name a model file

// The model's node of that id as the rematch maps it: the last top-level one with parts.
const NodeData* modelNode(const NodeDatas& nodes, const std::string& id) {
    // The loop does not stop at a match, so with two nodes of the same id the later one wins. The
    // map in rematchModelTex is overwritten in the same order, and the two have to agree on which
    // node a pee name means.
    const NodeData* found = nullptr;
    for (const std::unique_ptr<NodeData>& node : nodes.nodes)
        if (node->id == id && !node->modelNodeDatas.empty()) found = node.get();
    return found;
}

// The material of the node's part that the mesh draws, or empty.
std::string partMaterial(const NodeData& node, const Mesh& mesh) {
    // The mesh and the part are matched through the sub-mesh id. A mesh without index data, or
    // with an id the node does not list, gives an empty string.
    const MeshIndexData* indexData = mesh.getMeshIndexData();
    if (!indexData) return {};
    for (const std::unique_ptr<ModelData>& part : node.modelNodeDatas)
        if (part->subMeshId == indexData->getId()) return part->materialId;
    return {};
}

// The pointer goes into the material's own texture list, so it holds only until that list grows or
// is destroyed.
TextureData* firstTexture(MaterialData& material, int usage) {
    for (TextureData& texture : material.textures)
        if (texture.type == usage) return &texture;
    return nullptr;
}

// Only an entry that exists is rewritten. A material without a texture of this usage stays as it
// is, and no entry is added for it.
void retexture(MaterialData& material, int usage, const std::string& path, bool repeat) {
    TextureData* texture = firstTexture(material, usage);
    if (!texture) return;
    texture->filename = path;
    if (repeat) texture->wrapS = texture->wrapT = kGLRepeat;
}

}  // namespace

// Once modelDone is set, by the check below or through MarkCompletionDone, the model is neither
// loaded nor looked up again by this reader.
bool CModReader::wantsModel() const { return !modelDone && modelPath.size() >= kShortestModelPath; }

// Starts the loads and returns without waiting. The outcome is collected in clipFailed,
// failedEffects and modelState, which checkResStateOK polls. The paths and lists must have been
// read before this call, because they are walked only once here.
void CModReader::loadDependenciesAsync(bool reversed) {
    if (!animPath.empty()) {
        retain();  // until the clip's answer
        Animation3DCache::getInstance()->loadAnimAsync(animPath, [this](bool loaded) {
            if (!loaded) {
                // Counted as done: waiting would keep the mod unready for ever.
                MODFILE_RES_ERROR(source::kModReader, "engine::CModReader::loadDependenciesAsync", animPath, kResLoading,
                                  "animation load failed");
                // This makes checkResStateOK skip its search for the clip, so the mod becomes
                // ready without an animation.
                clipFailed = true;
            }
            release();
        });
    }
    // An effect file that is not found is reported by its loader once and not waited for.
    for (const ModEffectData& effect : effects)
        if (!Eff3D::CEffectRes::GetOrLoad(effect.path, true, reversed)) failedEffects.insert(effect.path);
    for (const ModAttachData& attach : attachments)
        if (!Eff3D::CEffectRes::GetOrLoad(attach.path, true, reversed)) failedEffects.insert(attach.path);
    for (const std::string& pee : peeFiles) PeeManager::getInstance()->LoadPeeAsync(rootPath, pee);
    if (wantsModel()) startModelLoad();
}

// Also called from checkResStateOK when a loaded model has left the cache. A model already cached
// needs no callback, so that path takes no reference.
void CModReader::startModelLoad() {
    if (Sprite3DCache::getInstance()->getSpriteData(modelPath)) {
        modelState = kModelLoaded;
        return;
    }
    // Set before the request, so that the callback's answer is the last write to the state even if
    // it comes before the call returns.
    modelState = kModelLoading;
    retain();  // until the model's answer
    Sprite3DCache::getInstance()->addFileToCacheAsync(modelPath, [this](bool cached) {
        modelState = cached ? kModelLoaded : kModelFailed;
        release();
    });
}

// An effect counts as ready when its load was refused at the start, when its cached resource is
// marked failed, or when NestedEffectReady says so. The first two keep one broken effect from
// holding back the whole mod.
bool CModReader::effectsReady(bool reversed) const {
    auto ready = [&](const std::string& path) {
        if (failedEffects.count(path)) return true;
        const Eff3D::CZQRes* found = Eff3D::CResMgr::GetInstance()->Find(Eff3D::CEffectRes::CacheKey(path, reversed));
        return (found && found->GetLoadState() == Eff3D::CZQRes::kFailed) || Eff3D::NestedEffectReady(path, reversed);
    };
    for (const ModEffectData& effect : effects)
        if (!ready(effect.path)) return false;
    for (const ModAttachData& attach : attachments)
        if (!ready(attach.path)) return false;
    return true;
}

// Meant to be polled: each stage returns false at the first thing not ready, and the next call
// starts again from the top. Pees and model are remembered once they pass, while the clip and the
// effects are asked for each time.
bool CModReader::checkResStateOK(bool reversed) {
    if (!loaded) return false;
    // The clip is looked up under its path with a "#" added, so "a/run.c3b" is searched as
    // "a/run.c3b#".
    if (!animPath.empty() && !clipFailed && !Animation3DCache::getInstance()->getAnimation(animPath + "#")) return false;
    if (!effectsReady(reversed)) return false;
    if (!peeReady) {
        for (const std::string& file : peeFiles) {
            const CPeeReader* pee = PeeManager::getInstance()->FindPee(rootPath, file);
            if (!pee || !pee->isReady()) return false;
        }
        // Remembered from here on, so later polls no longer ask the pee cache. A mod that lists no
        // pee files gets here on its first pass.
        peeReady = true;
    }
    // A failed model counts as an answer, so the mod is reported ready without it.
    if (!wantsModel() || modelState == kModelFailed) return true;
    if (modelState == kModelLoading) return false;
    const Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(modelPath);
    if (!data) {
        // The model left the cache since it loaded: load it again.
        if (modelState == kModelLoaded) startModelLoad();
        return false;
    }
    // From now on wantsModel is false, and the model may leave the cache without making the mod
    // unready again.
    modelDone = true;
    return true;
}

// One embedded material is enough for the listed files to be ignored. A listed file not yet cached
// is read at once on the calling thread, and one that fails is left out of the list.
std::vector<CPeeReader*> CModReader::peeMaterialList() {
    std::vector<CPeeReader*> list;
    for (const auto& [name, pee] : peeMaterials) list.push_back(pee);
    if (!list.empty()) return list;
    for (const std::string& file : peeFiles)
        if (CPeeReader* pee = PeeManager::getInstance()->LoadPee(rootPath, file)) list.push_back(pee);
    return list;
}

// Maps each top-level node id to the material of the node's first part, then lets each named pee
// rewrite the record found under its name. The map points into the material list, which must not
// be resized meanwhile.
void CModReader::rematchModelTex(NodeDatas* nodeDatas, MaterialDatas* materialDatas) {
    if (!nodeDatas || !materialDatas) return;
    std::map<std::string, MaterialData*> byNode;
    for (const std::unique_ptr<NodeData>& node : nodeDatas->nodes) {
        if (node->modelNodeDatas.empty()) continue;
        // Only the first part counts: a node with parts using m1 and m2 offers m1 to the pee, and
        // m2 is not touched through this node.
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
    // The diffuse texture decides: a pee that has only a normal texture changes nothing here.
    if (pee.name.empty() || pee.diffuseTexture.empty()) return;
    const auto it = materials.find(pee.name);
    if (it == materials.end()) {
        MODFILE_RES_ERROR(source::kModReader, "engine::CModReader::rematchModelTexInternal", std::string(), kResOther,
                          "pee: cannot find material %s", pee.name.c_str());
        return;
    }
    // An animation moves the coordinates out of the 0 to 1 range, where a clamped texture would
    // smear its border. Without one the wrap modes of the model file stay.
    const bool repeat = pee.hasMaskedUVAni() || pee.hasUVAni();
    retexture(*it->second, kTextureDiffuse, pee.diffuseTexture, repeat);
    retexture(*it->second, kTextureNormal, pee.normalTexture, repeat);
}

void CModReader::rematchModelTex(Sprite3D& sprite) {
    const Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(modelPath);
    if (!data) return;
    if (!rematchedMaterials) {
        // The copy is made and rewritten once and then shared by the later sprites, so pees added
        // to this reader afterwards do not reach it.
        rematchedMaterials = std::make_unique<MaterialDatas>(*data->materialDatas);
        rematchModelTex(data->nodeDatas.get(), rematchedMaterials.get());
    }
    for (const CPeeReader* pee : peeMaterialList()) {
        if (pee->name.empty() || pee->diffuseTexture.empty()) continue;
        const NodeData* node = modelNode(*data->nodeDatas, pee->name);
        if (!node) continue;
        const std::string& materialId = node->modelNodeDatas.front()->materialId;
        const MaterialData* material = rematchedMaterials->getMaterialData(materialId);
        if (!material) continue;
        std::vector<Mesh*> meshes;
        Sprite3D::getMeshArrayByName(&sprite, pee->name, meshes, false);
        // Only the first part's record was rewritten for this pee. With parts m1 and m2, a mesh
        // drawing m1 is set up again, and one drawing m2 keeps what it has.
        for (Mesh* mesh : meshes)
            if (partMaterial(*node, *mesh) == materialId) Sprite3D::setupMaterialData(mesh, material);
    }
}

}  // namespace engine
