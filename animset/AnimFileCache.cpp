/*
 * Keeps recently read file texts in a list, newest first, so a repeated load can skip the disk.
 * Lookup is a linear scan by path, insertion drops the oldest entries off the back, and the first
 * access registers a purge step that empties the list on a full purge.
 */
#include "animset/AnimFileCache.h"

#include "engine/base/DirectorPurgeSteps.h"

namespace engine::extension {

namespace {
constexpr int kPurgeCaches = 15;
}  // namespace

AnimFileCache& AnimFileCache::instance() {
    static AnimFileCache cache;
    // The director's end (a full purge) lets go of the texts: a restart reads its files again.
    static const bool purged = (addDirectorPurgeStep(kPurgeCaches, "animation-set file texts",
                                                     [](bool full) {
                                                         if (full) cache.clear();
                                                     }),
                                true);
    static_cast<void>(purged);
    return cache;
}

const std::string* AnimFileCache::find(const std::string& path) const {
    for (const auto& [key, text] : entries_)
        if (key == path) return &text;
    return nullptr;
}

// A path already held is not replaced: the new entry goes in front, where find meets it first.
void AnimFileCache::insert(const std::string& path, std::string text) {
    if (capacity_ == 0 || text.empty()) return;
    entries_.emplace_front(path, std::move(text));
    while (entries_.size() > capacity_) entries_.pop_back();
}

}  // namespace engine::extension
