/*
 * Decides once per update which cached textures to drop. The cache reports inserts through track;
 * update then compares those records with the cache, collects victims from lru_ and removes them
 * through the cache, which releases its reference. If memory is still above the maximum, the frame
 * trimmer runs so that frames may let go of more textures. The textures in keys_ are plain
 * pointers without references, so syncWithCache must run before anything reads through them.
 */
#include "engine/renderer/TextureCacheLru.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

constexpr int kStatisticsEvery = 150;
constexpr int kFramesTrimmedPerUpdate = 100;
constexpr const char* kScheduleKey = "updateTextureLru";

TextureCacheLru* g_lru = nullptr;
std::uint32_t g_defaultMaxSize = kDefaultTextureLruMaxSize;
std::function<void(int)> g_frameTrimmer;
std::function<void()> g_frameLruEnabler;

}  // namespace

TextureCacheLru* TextureCacheLru::get() { return g_lru; }

int TextureCacheLru::enableTextureLru(TextureCache& cache) {
    if (g_lru) return 0;
    // Textures inserted earlier were never passed to track, so eviction could not see them.
    if (cache.getTextureCount() != 0) return -1;
    g_lru = new TextureCacheLru(cache);
    getGameScheduler()->schedule([](float dt) { if (g_lru) g_lru->update(dt); }, g_lru, 0.0f,
                                 Scheduler::kRepeatForever, 0.0f, false, kScheduleKey);
    if (g_frameLruEnabler) g_frameLruEnabler();
    return 1;
}

void TextureCacheLru::setTextureLruMaxSize(std::uint32_t bytes) {
    if (!g_lru) return;
    g_defaultMaxSize = bytes;
    g_lru->lru_.setMaxSize(bytes);
}

std::uint32_t TextureCacheLru::getTextureLruMaxSize() { return g_lru ? g_lru->lru_.getMaxSize() : 0; }

void TextureCacheLru::setFrameTrimmer(std::function<void(int)> trimmer) { g_frameTrimmer = std::move(trimmer); }
// Must be installed before eviction starts, since enableTextureLru calls it once and does not
// repeat it.
void TextureCacheLru::setFrameLruEnabler(std::function<void()> enabler) { g_frameLruEnabler = std::move(enabler); }

// Retains the weak reference object, not the cache, so eviction does not keep a purged cache
// alive.
TextureCacheLru::TextureCacheLru(TextureCache& cache) : cache_(cache.getWeakRef()), lru_(g_defaultMaxSize) {
    cache_->retain();
}

TextureCacheLru::~TextureCacheLru() {
    getGameScheduler()->unschedule(kScheduleKey, this);
    cache_->release();
}

void TextureCacheLru::attach(TextureCache& cache) {
    cache_->release();
    cache_ = cache.getWeakRef();
    cache_->retain();
    // The records own no references, so dropping them releases no texture.
    keys_.clear();
    lru_.clear();
}

// The size recorded here may be that of a texture still loading; syncWithCache corrects it later.
// Tracking a texture again replaces its key.
void TextureCacheLru::track(Texture2D* texture, const std::string& key) {
    if (!texture) return;
    keys_[texture] = key;
    lru_.recordSize(lru_.getOrCreateNode(texture));
}

void TextureCacheLru::syncWithCache(const TextureCache& cache) {
    for (auto it = keys_.begin(); it != keys_.end();) {
        // Compared only by address until the cache confirms it; byteSize below reads the texture
        // itself.
        auto* texture = const_cast<Texture2D*>(it->first);
        // The cache held its reference until now, so a texture it still holds is alive.
        if (cache.getTextureForKey(it->second) != texture) {
            lru_.forget(texture);
            it = keys_.erase(it);
            continue;
        }
        lru_.recount(texture);
        const TextureLru::Node* node = lru_.findNode(texture);
        // A size that differs from the recorded one shows that the pixels changed after tracking.
        if (node && node->recordedSize != Texture2DLruTraits::byteSize(*texture)) lru_.itemLoaded(texture);
        ++it;
    }
}

void TextureCacheLru::update(float) {
    auto* cache = static_cast<TextureCache*>(cache_->getTarget());
    // Between a purge and the next cache there is nothing to evict, and the update is not counted.
    if (!cache) return;
    syncWithCache(*cache);
    const std::vector<Texture2D*> victims = lru_.collectVictims();
    ++updateCount_;
    const bool statistics = updateCount_ % kStatisticsEvery == 0;
    if (statistics) logStatistics(victims);
    for (Texture2D* victim : victims) {
        // Copied because the erase on the next line destroys the stored string.
        const std::string key = keys_[victim];
        keys_.erase(victim);
        lru_.forget(victim);  // the entry goes before the cache lets the texture die
        cache->removeTextureForKeyIfHolds(key, victim);
    }
    // Stops at or below the maximum: with a maximum of 100, a total of 100 returns and 101 goes on
    // to trim.
    if (lru_.getMaxSize() >= lru_.getTotalSize()) return;
    if (statistics) {
        // Lists textures that only the cache holds but that were not evicted.
        for (const auto& [texture, key] : keys_)
            if (texture->getReferenceCount() == 1) logError("updateTextureLru why not delete=[%s]", key.c_str());
    }
    if (g_frameTrimmer) g_frameTrimmer(kFramesTrimmedPerUpdate);
}

// Must run before the victims are removed, as it reads their sizes. The first total still includes
// them, because their keys are erased later in update.
void TextureCacheLru::logStatistics(const std::vector<Texture2D*>& victims) const {
    std::uint64_t total = 0, deleted = 0;
    for (const auto& [texture, key] : keys_) total += Texture2DLruTraits::byteSize(*texture);
    for (const Texture2D* victim : victims) deleted += Texture2DLruTraits::byteSize(*victim);
    const std::uint64_t current = lru_.getCurrentSize([this](const Texture2D& texture) {
        const auto it = keys_.find(&texture);
        logError("GetLruCruSize_2 : size not right [%s]", it == keys_.end() ? "" : it->second.c_str());
    });
    logError("updateTextureLru totalsize=[%llu]; delsize=[%llu], cursize0=[%llu], cursize1=[%llu] cursize2=[%llu] "
             "totalcount=[%d]",
             static_cast<unsigned long long>(total), static_cast<unsigned long long>(deleted),
             static_cast<unsigned long long>(lru_.getTotalSize()),
             static_cast<unsigned long long>(lru_.usedList().bytes() + lru_.unusedList().bytes()),
             static_cast<unsigned long long>(current), static_cast<int>(keys_.size()));
}

}  // namespace engine
