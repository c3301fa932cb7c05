// Saving an editable sprite as a model file: nodes from its cache entry, one material per
// material id with the textures its first mesh shows, and its current mesh records.
#include <set>
#include <unordered_map>

#include "engine/3d/Mesh.h"
#include "engine/3d/Sprite3DExport.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/EditableSprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {

namespace md = fbxconv::modeldata;

namespace {

// Texture usage codes a mesh may hold.
constexpr int kUsages = 12;

// The wrap modes of the textures' render twins, read on the render thread in one flush.
std::vector<TexParams> readTexParameters(const std::vector<Texture2D*>& textures) {
    // Sized up front so that entry i belongs to texture i; a texture without a twin keeps the
    // default values.
    std::vector<TexParams> params(textures.size());
    std::vector<Texture2DProxy*> twins;
    for (Texture2D* texture : textures) twins.push_back(texture->getProxy());
    ThreadTaskManager* tasks = ThreadTaskManager::getInstance();
    // The twin pointers are captured by value, but the results go into the local params by
    // reference, so the flush below has to run this task before the function returns.
    tasks->postRenderTask([&params, twins] {
        for (size_t i = 0; i < twins.size(); ++i)
            if (twins[i]) params[i] = twins[i]->getTexParameters();
    });
    tasks->flushRenderThread();
    return params;
}

}  // namespace

bool EditableSprite3D::saveToFile(const std::string& path, const std::string& format, bool compress) {
    if (Sprite3DExport::formOf(format) == Sprite3DExport::Form::kNone) return false;
    auto model = std::make_unique<md::Model>();
    // Without a path or a cache entry the model gets no nodes. Every mesh then maps to the empty
    // material id and a single material is written.
    const Sprite3DCache::Sprite3DData* entry =
        sourcePath_.empty() ? nullptr : Sprite3DCache::getInstance()->getSpriteData(sourcePath_);
    if (entry && entry->nodeDatas) {
        Sprite3DExport::convertNodes(entry->nodeDatas->nodes, model->nodes, false);
        Sprite3DExport::convertNodes(entry->nodeDatas->skeleton, model->nodes, true);
    }
    // A mesh is named after its node; the node's last part names its material.
    std::unordered_map<std::string, std::string> materialOfNode;
    for (const auto& node : model->nodes)
        if (!node->parts.empty()) materialOfNode[node->id] = node->parts.back()->materialid;

    // The material pointer stays valid after its unique_ptr moves into the model, because the move
    // leaves the object where it is.
    struct Wanted {
        md::Material* material;
        size_t mesh;
        int usage;
        Texture2D* texture;
    };
    std::vector<Wanted> wanted;
    std::set<std::string> made;
    const std::vector<Mesh*>& meshes = getMeshes();
    for (size_t i = 0; i < meshes.size(); ++i) {
        const auto found = materialOfNode.find(meshes[i]->getName());
        const std::string id = found == materialOfNode.end() ? std::string() : found->second;
        // Meshes with the ids a, b, a produce two materials; the third mesh's textures are not
        // looked at. Meshes whose name matches no node share the empty id.
        if (!made.insert(id).second) continue;
        auto material = Sprite3DExport::defaultMaterial(id);
        const MaterialData* record =
            entry && entry->materialDatas ? entry->materialDatas->getMaterialData(id) : nullptr;
        material->specularFactor.set({record ? record->specularFactor : 0.0f});
        for (int usage = 0; usage < kUsages; ++usage)
            if (Texture2D* texture = meshes[i]->getTexture(usage)) wanted.push_back({material.get(), i, usage, texture});
        model->materials.push_back(std::move(material));
    }

    std::vector<Texture2D*> textures;
    for (const Wanted& w : wanted) textures.push_back(w.texture);
    // Collecting all textures first costs one render thread flush instead of one per texture.
    // params[t] belongs to wanted[t], so both lists must keep the same order.
    const std::vector<TexParams> params = readTexParameters(textures);
    for (size_t t = 0; t < wanted.size(); ++t) {
        const Wanted& w = wanted[t];
        auto texture = std::make_unique<md::Material::Texture>();
        // The number is the mesh's index, so all textures taken from one mesh share an id and
        // differ by usage.
        texture->id = "Map #" + std::to_string(w.mesh);
        texture->filename = Sprite3DExport::textureFileName(w.texture->getPath());
        texture->usage = w.usage;
        texture->wrapModeU = Sprite3DExport::wrapMode(params[t].wrapS);
        texture->wrapModeV = Sprite3DExport::wrapMode(params[t].wrapT);
        // A transparent mesh's diffuse texture is its transparency map too.
        const bool alsoTransparency = w.usage == kTextureDiffuse && meshes[w.mesh]->isTransparent();
        std::unique_ptr<md::Material::Texture> copy;
        if (alsoTransparency) {
            // Has to be copied before the original is moved into the material below.
            copy = std::make_unique<md::Material::Texture>(*texture);
            copy->usage = kTextureTransparency;
        }
        w.material->textures.push_back(std::move(texture));
        if (copy) w.material->textures.push_back(std::move(copy));
    }

    // These are the sprite's own records, not a copy, so the box written below is still there
    // after saving and shows up in getMeshDatas.
    MeshDatas* records = editedMeshDatas_ ? editedMeshDatas_.get() : meshDatas_.get();
    if (records && usesFileAABB()) {
        records->useAABBMesh = true;
        records->aabb = fileAABB();
    }
    // A local copy, since the path parameter is const and the exporter works on a path that gains
    // the extension.
    std::string outPath = path;
    return Sprite3DExport::saveToFile(std::move(model), nullptr, records, nullptr, outPath, format, compress);
}

}  // namespace engine
