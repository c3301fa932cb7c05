// Extra skins: the meshes and bones of another model file added to a loaded sprite under a
// skin id, shared through the model cache, and removed again by that id.
#include <algorithm>

#include "engine/3d/Bone3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/3d/CCSprite3D";

// Releases each picked item and keeps the others in their order. The list is swapped only after
// the last item, so until then it still holds released pointers, and pick must not read or change
// that same list.
template <typename T, typename Pick>
void releaseIf(std::vector<T*>& list, Pick&& pick) {
    std::vector<T*> kept;
    for (T* item : list) {
        if (pick(item))
            item->release();
        else
            kept.push_back(item);
    }
    list.swap(kept);
}

}  // namespace

// meshVertexDatas_ and vertexDataSkins_ run in parallel, slot by slot, so both are rebuilt
// together. With skin ids {0, 3, 0} and a pick of id 3, slot 1 leaves both lists and {0, 0}
// remains.
template <typename Pick>
void Sprite3D::removeVertexDatasIf(Pick&& pick) {
    std::vector<MeshVertexData*> datas;
    std::vector<std::uint8_t> skins;
    for (std::size_t i = 0; i < meshVertexDatas_.size(); ++i) {
        if (pick(meshVertexDatas_[i], vertexDataSkins_[i])) {
            meshVertexDatas_[i]->release();
            continue;
        }
        datas.push_back(meshVertexDatas_[i]);
        skins.push_back(vertexDataSkins_[i]);
    }
    meshVertexDatas_.swap(datas);
    vertexDataSkins_.swap(skins);
}

bool Sprite3D::addExtraSkin(const std::string& path, std::uint8_t skinId) {
    if (const auto held = extraSkins_.find(skinId); held != extraSkins_.end()) {
        if (held->second == path) return true;
        // Another file under a held id replaces it. The old skin goes before the new one is
        // loaded, so a load that then fails leaves the id empty.
        removeSkin(skinId);
    }
    // False covers both a path the cache lacks and an entry that is no skin; either way the file
    // itself is read next.
    if (loadSkinFromCache(path, skinId)) {
        extraSkins_[skinId] = path;
        return true;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::Sprite3D::addExtraSkin", "ERROR_RES", path.c_str(), kResLoading,
                    "Sprite3D::addExtraSkin file not found!");
        return false;
    }
    auto nodes = std::make_unique<NodeDatas>();
    nodes->isExtraSkin = true;
    auto materials = std::make_unique<MaterialDatas>();
    MeshDatas meshes;
    LoadRecord record("Spr3D::addExtraSkin:" + path + "\n");
    if (!loadFromFile(fullPath, *nodes, meshes, *materials)) return false;
    addSkinFromRecords(path, skinId, std::move(nodes), meshes, std::move(materials), true);
    return true;
}

// Bones come first, because createNode binds the new meshes to skeleton_. The replaced meshes go
// before the new ones are made: they are matched by node id, and the new meshes carry the same
// names.
void Sprite3D::addSkinFromRecords(const std::string& path, std::uint8_t skinId, std::unique_ptr<NodeDatas> nodes,
                                  const MeshDatas& meshes, std::unique_ptr<MaterialDatas> materials,
                                  bool reportNoSkeleton) {
    if (skeleton_ && !nodes->skeleton.empty()) {
        skeleton_->addBones(nodes->skeleton, skinId);
        skeletonDirty_ = true;
    } else if (reportNoSkeleton) {
        // Reached when the sprite has no skeleton or the file brings no bones. It is only
        // reported; the meshes are still added.
        logError("Spr3D::%s addSkin error, skeleton is nullptr", getName().c_str());
    }
    removeMeshesReplacedBySkin(*nodes);
    setupSkinFromRecords(path, skinId, std::move(nodes), meshes, std::move(materials));
    if (clipState_) clipState_->bindAnimCurves();
}

bool Sprite3D::loadSkinFromCache(const std::string& path, std::uint8_t skinId) {
    const Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
    if (!entry) return false;
    if (!entry->isSkin) {
        logResError(kSource, "engine::Sprite3D::loadSkinFromCache", "ERROR_RES", path.c_str(), kResParsing,
                    "Not use as extra skin file!");
        return false;
    }
    LoadRecord record("Spr3D::loadSkinFromCache:" + path + "\n");
    // The entry's vertex datas are shared: the id they carry here is this sprite's record only.
    if (entry->skinId != skinId) logError("ERROR:skin:%s use different skin id!", path.c_str());
    for (MeshVertexData* data : entry->meshVertexDatas) addVertexData(data, skinId);
    if (skeleton_ && !entry->nodeDatas->skeleton.empty()) {
        skeleton_->addBones(entry->nodeDatas->skeleton, skinId);
        skeletonDirty_ = true;
    }
    removeMeshesReplacedBySkin(*entry->nodeDatas);
    for (const std::unique_ptr<NodeData>& node : entry->nodeDatas->nodes)
        if (node) createNode(*node, this, *entry->materialDatas, false, entry->meshVertexDatas, skinId);
    if (clipState_) clipState_->bindAnimCurves();
    if (entry->hasFileAABB) widenFileAABB(entry->fileAABB);
    return true;
}

void Sprite3D::setupSkinFromRecords(const std::string& path, std::uint8_t skinId, std::unique_ptr<NodeDatas> nodes,
                                    const MeshDatas& meshes, std::unique_ptr<MaterialDatas> materials) {
    auto entry = std::make_unique<Sprite3DCache::Sprite3DData>();
    for (const std::unique_ptr<MeshData>& record : meshes.meshDatas)
        if (record)
            if (MeshVertexData* data = MeshVertexData::create(*record)) {
                // The sprite records the data under its skin id, for removal later; the entry
                // records it for other sprites that add this path.
                addVertexData(data, skinId);
                entry->addVertexData(data);
            }
    for (const std::unique_ptr<NodeData>& node : nodes->nodes)
        if (node) createNode(*node, this, *materials, false, entry->meshVertexDatas, skinId);
    extraSkins_[skinId] = path;
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    // An entry already under this path, such as that of a whole model, stays as it is. The records
    // can be moved only here, after createNode has read them.
    if (!cache->getSpriteData(path)) {
        entry->nodeDatas = std::move(nodes);
        entry->materialDatas = std::move(materials);
        entry->isSkin = true;
        entry->skinId = skinId;
        entry->hasFileAABB = meshes.useAABBMesh;
        if (meshes.useAABBMesh) entry->fileAABB = meshes.aabb;
        cache->addSpriteData(path, std::move(entry));
    }
    if (meshes.useAABBMesh) widenFileAABB(meshes.aabb);
}

void Sprite3D::widenFileAABB(const AABB& box) {
    // Starts from the file's box if one is in use, otherwise from the meshes' box, and only grows:
    // x from 0 to 1 merged with 0.5 to 3 gives 0 to 3.
    AABB widened = useFileAABB_ ? fileAABB_ : getMeshesAABB(255);
    widened.merge(box);
    fileAABB_ = widened;
    useFileAABB_ = true;
    aabbDirty_ = true;
}

// Looks only at top-level nodes that carry model parts, not at their children. Such a node "body"
// takes out each mesh named "body".
void Sprite3D::removeMeshesReplacedBySkin(const NodeDatas& nodes) {
    for (const std::unique_ptr<NodeData>& node : nodes.nodes) {
        if (!node || node->modelNodeDatas.empty()) continue;
        releaseIf(meshes_, [&](Mesh* mesh) {
            if (mesh->getName() != node->id) return false;
            const MeshIndexData* indexData = mesh->getMeshIndexData();
            // A vertex data that served only this mesh goes with it.
            removeVertexDatasIf([&](MeshVertexData* data, std::uint8_t) {
                // A data with two or more index datas stays, since another mesh may still draw
                // from it.
                return data->getMeshIndexDataCount() == 1 && data->getMeshIndexDataByIndex(0) == indexData;
            });
            return true;
        });
    }
    aabbDirty_ = true;
}

void Sprite3D::removeSkin(std::uint8_t skinId) {
    if (!extraSkins_.count(skinId)) return;
    removeSkinsWhere(false, skinId);
    extraSkins_.erase(skinId);
}

void Sprite3D::removeAllSkins() {
    removeSkinsWhere(true, 0);
    extraSkins_.clear();
}

// all: every non-zero id; otherwise the one id.
void Sprite3D::removeSkinsWhere(bool all, std::uint8_t skinId) {
    auto picked = [&](std::uint8_t id) { return all ? id != 0 : id == skinId; };
    removeVertexDatasIf([&](MeshVertexData*, std::uint8_t id) { return picked(id); });
    // createNode stored the skin id as the draw priority, which is how a mesh is known to belong
    // to a skin.
    releaseIf(meshes_, [&](Mesh* mesh) { return picked(mesh->getDrawPriority()); });
    // Attachments go before the bones, because the skin tag is read through the attachment's bone.
    for (auto it = attachments_.begin(); it != attachments_.end();) {
        if (picked(it->second->getBone()->getSkinTag())) {
            removeChild(it->second, true);
            it = attachments_.erase(it);
        } else {
            ++it;
        }
    }
    if (skeleton_) {
        Sprite3DClipState* clips = clipState_.get();
        // The callback tells the clip state of a bone that is going, so that it keeps no use of
        // it.
        skeleton_->removeBonesByTag(all ? 0 : skinId, [clips](Bone3D* bone) {
            if (clips) clips->forgetBone(bone);
        });
        skeletonDirty_ = true;
    }
    aabbDirty_ = true;
}

}  // namespace engine
