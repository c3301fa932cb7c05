#pragma once
// Eviction for the texture cache: textures that only the cache still holds are released,
// longest unused first, once per frame while the cached bytes are at or above the maximum.
// Eviction can only start on an empty cache and stays on for the rest of the process.
//
// The cache reports every texture it inserts (track). Each update first brings the entries in
// step with the cache: entries of textures the cache no longer holds go, the others move to
// the list their reference count belongs to (so "unused first" is counted in frames), and a
// texture that finished loading has its size recorded again. A victim someone else holds
// again is moved to the used list instead: nothing in use is evicted.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/renderer/TextureLru.h"

namespace engine {

class TextureCache;
class WeakRef;

class TextureCacheLru {
public:
    // 1 eviction started, 0 already on, -1 the cache is not empty.
    static int enableTextureLru(TextureCache& cache);
    static bool isEnableTextureLru() { return get() != nullptr; }
    // Without eviction: no effect, and the maximum reads 0.
    static void setTextureLruMaxSize(std::uint32_t bytes);
    static std::uint32_t getTextureLruMaxSize();
    static TextureCacheLru* get();
    // The sprite-frame cache's trim (at most this many frames), run while memory stays high.
    static void setFrameTrimmer(std::function<void(int)> trimmer);
    // Run when eviction switches on, so the sprite-frame cache tracks its frames too.
    static void setFrameLruEnabler(std::function<void()> enabler);

    void track(Texture2D* texture, const std::string& key);
    // A new cache (after the director's purge) keeps eviction on: it attaches itself here and
    // the entries of the old one are dropped.
    void attach(TextureCache& cache);

    // Once per frame (scheduled by enableTextureLru).
    void update(float dt);
    const TextureLru& lru() const { return lru_; }
    int getUpdateCount() const { return updateCount_; }

    ~TextureCacheLru();

private:
    explicit TextureCacheLru(TextureCache& cache);
    void syncWithCache(const TextureCache& cache);
    void logStatistics(const std::vector<Texture2D*>& victims) const;

    WeakRef* cache_;
    TextureLru lru_;
    std::unordered_map<const Texture2D*, std::string> keys_;
    int updateCount_ = 0;
};

}  // namespace engine
