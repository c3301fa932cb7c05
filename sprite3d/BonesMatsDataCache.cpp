/*
 * Keeps one reference to each stored set of bone matrices and gives it up on replacement, cleanup
 * or destruction.
 */
#include "sprite3d/BonesMatsDataCache.h"

namespace engine {

BonesMatsData::BonesMatsData(const std::vector<std::string>& boneNames) {
    // A repeated name keeps its first entry.
    for (const std::string& name : boneNames) bones.try_emplace(name);
}

BonesMatsDataCache::~BonesMatsDataCache() {
    for (auto& [key, data] : entries_) data->release();
}

// The returned pointer carries no reference of its own; a caller that keeps it must retain it.
BonesMatsData* BonesMatsDataCache::getBonesMatsData(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
}

void BonesMatsDataCache::addBonesMatsData(const std::string& key, BonesMatsData* data) {
    if (!data) return;
    BonesMatsData*& slot = entries_[key];
    assignRetained(slot, data);
}

void BonesMatsDataCache::removeUnused() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
