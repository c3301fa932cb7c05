/*
 * Stores parsed models in a map by key, beside a vector of the same keys that remembers the order
 * of storing. The two change together, so each stored key stands in the vector once. An entry owns
 * its records and one reference to each vertex data, which its destructor gives back when the
 * entry is removed or refused.
 */
#include "sprite3d/Sprite3DCache.h"

#include <algorithm>

#include "engine/3d/MeshVertexData.h"
#include "engine/base/DirectorPurgeSteps.h"

namespace engine {

namespace {
constexpr int kPurgeCaches = 15;  // ahead of the render thread's settling, while the context lives
}  // namespace

Sprite3DCache::Sprite3DData::~Sprite3DData() {
    for (MeshVertexData* data : meshVertexDatas) data->release();
}

void Sprite3DCache::Sprite3DData::addVertexData(MeshVertexData* data) {
    data->retain();
    meshVertexDatas.push_back(data);
}

Sprite3DCache* Sprite3DCache::getInstance() {
    // The first call registers the purge step and creates the cache, once. The instance is never
    // deleted, so the step can reach it whenever the director ends.
    static auto* instance = [] {
        // The director's end (a full purge) lets go of the models: their buffers belong to the
        // ended context, so a restart reads its files again.
        addDirectorPurgeStep(kPurgeCaches, "3D sprite models", [](bool full) {
            if (full) getInstance()->removeAllSpriteData();
        });
        return new Sprite3DCache();
    }();
    return instance;
}

Sprite3DCache::Sprite3DData* Sprite3DCache::getSpriteData(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.get();
}

bool Sprite3DCache::addSpriteData(const std::string& key, std::unique_ptr<Sprite3DData> entry) {
    // An empty slot is reserved first, so one lookup both tests and inserts. On a present key the
    // unused entry dies with the parameter, and keys_ gets no duplicate.
    const auto [slot, added] = entries_.try_emplace(key, nullptr);
    if (!added) return false;
    slot->second = std::move(entry);
    keys_.push_back(key);
    return true;
}

bool Sprite3DCache::addFileRecords(const std::string& key, std::unique_ptr<NodeDatas> nodes,
                                   std::unique_ptr<MaterialDatas> materials, const MeshDatas& meshes) {
    auto entry = std::make_unique<Sprite3DData>();
    // Null records, and those that yield no vertex data, are skipped, so an index into
    // meshVertexDatas can be lower than that of its mesh record.
    for (const std::unique_ptr<MeshData>& record : meshes.meshDatas)
        if (record)
            if (MeshVertexData* data = MeshVertexData::create(*record)) entry->addVertexData(data);
    entry->nodeDatas = std::move(nodes);
    entry->materialDatas = std::move(materials);
    entry->fileAABB = meshes.aabb;
    entry->hasFileAABB = meshes.useAABBMesh;
    return addSpriteData(key, std::move(entry));
}

void Sprite3DCache::removeSpriteData(const std::string& key) {
    // An unknown key leaves here, so the find below is sure to hit and erase never receives end().
    if (entries_.erase(key) == 0) return;
    keys_.erase(std::find(keys_.begin(), keys_.end(), key));
}

void Sprite3DCache::removeAllSpriteData() {
    entries_.clear();
    keys_.clear();
}

}  // namespace engine
