/*
 * Keeps captured frames by key in two halves, a game-thread map of counted entries and a
 * render-thread map of the frame data itself. A sprite's lookup goes through the game map, while
 * drawing reads frames from the proxy by key, frame and mesh. Removal starts on the game side,
 * where an entry that only the cache still holds is dropped, and its key then travels to the proxy
 * in a posted task. The singleton is made on first use and torn down by the director's purge,
 * after which the next request builds a new one.
 */
#include "sprite3d/Sprite3DFrameAnimCache.h"

#include "engine/3d/Sprite3DFrameData.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/ThreadTaskManager.h"
#include "sprite3d/BonesMatsDataCache.h"

namespace engine {

namespace {

constexpr int kPurgeCaches = 15;
Sprite3DFrameAnimCache* g_instance = nullptr;

void releaseFrames(std::vector<std::vector<Sprite3DFrameData*>>& frames) {
    for (auto& meshes : frames)
        for (Sprite3DFrameData* data : meshes) data->release();
    frames.clear();
}

}  // namespace

// ---- render twin ----

Sprite3DFrameAnimCacheProxy::Entry::Entry(Entry&& other) noexcept
    : frames(std::move(other.frames)), meshCount(other.meshCount), frameCount(other.frameCount) {
    // The source must end up empty, or its destructor would release the same frames a second time.
    other.frames.clear();
}

Sprite3DFrameAnimCacheProxy::Entry& Sprite3DFrameAnimCacheProxy::Entry::operator=(Entry&& other) noexcept {
    if (this != &other) {
        releaseFrames(frames);
        frames = std::move(other.frames);
        other.frames.clear();
        meshCount = other.meshCount;
        frameCount = other.frameCount;
    }
    return *this;
}

Sprite3DFrameAnimCacheProxy::Entry::~Entry() { releaseFrames(frames); }

void Sprite3DFrameAnimCacheProxy::store(const std::string& key, Entry entry) {
    // Storing under a key already present goes through the move assignment, which releases the old
    // frames first.
    entries_.insert_or_assign(key, std::move(entry));
}

const Sprite3DFrameAnimCacheProxy::Entry* Sprite3DFrameAnimCacheProxy::find(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

Sprite3DFrameData* Sprite3DFrameAnimCacheProxy::frameAt(const std::string& key, int frame, int mesh) const {
    const Entry* entry = find(key);
    // The bounds come from the stored counts, not from the vectors, so an entry must be stored
    // with counts that match its nested lists.
    if (!entry || frame < 0 || frame >= entry->frameCount || mesh < 0 || mesh >= entry->meshCount) return nullptr;
    return entry->frames[static_cast<std::size_t>(frame)][static_cast<std::size_t>(mesh)];
}

void Sprite3DFrameAnimCacheProxy::remove(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) entries_.erase(key);
}

// ---- game-thread cache ----

Sprite3DFrameAnimCache* Sprite3DFrameAnimCache::getInstance() {
    if (!g_instance) {
        static bool purgeInstalled = false;
        // The flag outlives the instance, so a cache made again after a purge does not add the
        // step twice.
        if (!purgeInstalled) {
            purgeInstalled = true;
            addDirectorPurgeStep(kPurgeCaches, "frame animation cache", [](bool) { destroyInstance(); });
        }
        g_instance = new Sprite3DFrameAnimCache();
    }
    return g_instance;
}

Sprite3DFrameAnimCache* Sprite3DFrameAnimCache::peekInstance() { return g_instance; }

void Sprite3DFrameAnimCache::destroyInstance() {
    if (!g_instance) return;
    Sprite3DFrameAnimCache* cache = g_instance;
    // Cleared before the release, so peekInstance already answers null while the cache is being
    // destroyed.
    g_instance = nullptr;
    cache->release();
}

Sprite3DFrameAnimCache::Sprite3DFrameAnimCache()
    : proxy_(new Sprite3DFrameAnimCacheProxy()), bonesCache_(new BonesMatsDataCache()) {}

Sprite3DFrameAnimCache::~Sprite3DFrameAnimCache() {
    // A sprite that holds an entry keeps it alive past the cache.
    for (auto& [key, data] : frames_) data->release();
    frames_.clear();
    // The task carries the proxy itself and not this cache, which is gone by the time it runs. It
    // is posted before the proxy's own release is asked for.
    ThreadTaskManager::getInstance()->postRenderTask([twin = proxy_] { twin->clear(); });
    proxy_->releaseOnRenderThread();
    bonesCache_->release();
}

Sprite3DFrameDataGT* Sprite3DFrameAnimCache::getFrameData(const std::string& key) const {
    const auto found = frames_.find(key);
    return found == frames_.end() ? nullptr : found->second;
}

Sprite3DFrameDataGT* Sprite3DFrameAnimCache::getOrCreateFrameData(const std::string& key, std::int16_t meshCount,
                                                                  int frameCount) {
    Sprite3DFrameDataGT*& slot = frames_[key];
    if (slot)
        slot->meshCount = meshCount, slot->frameCount = frameCount;
    else
        slot = new Sprite3DFrameDataGT(meshCount, frameCount);
    return slot;
}

void Sprite3DFrameAnimCache::removeFrameData(const std::string& key) {
    std::vector<std::string> removed;
    const auto removeUnheld = [&](auto at) {
        // A count of 1 is the cache's own reference; at 2 a sprite still shows the entry, and it
        // is passed over.
        if (at->second->getReferenceCount() != 1) return std::next(at);
        at->second->release();
        // The key is copied before the erase destroys it, since the proxy needs it later.
        removed.push_back(at->first);
        return frames_.erase(at);
    };
    if (!key.empty()) {
        const auto found = frames_.find(key);
        if (found != frames_.end()) removeUnheld(found);
    } else {
        for (auto at = frames_.begin(); at != frames_.end();) at = removeUnheld(at);
    }
    if (!removed.empty()) postRemoval(std::move(removed));
    if (key.empty()) bonesCache_->removeUnused();
}

void Sprite3DFrameAnimCache::postRemoval(std::vector<std::string> keys) {
    ThreadTaskManager::getInstance()->postRenderTask([twin = proxy_, keys = std::move(keys)] { twin->remove(keys); });
}

}  // namespace engine
