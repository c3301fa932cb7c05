#include "animset/AnimFileCache.h"

namespace engine::extension {

AnimFileCache& AnimFileCache::instance() {
    static AnimFileCache cache;
    return cache;
}

const std::string* AnimFileCache::find(const std::string& path) const {
    for (const auto& [key, text] : entries_)
        if (key == path) return &text;
    return nullptr;
}

void AnimFileCache::insert(const std::string& path, std::string text) {
    if (capacity_ == 0 || text.empty()) return;
    entries_.emplace_front(path, std::move(text));
    while (entries_.size() > capacity_) entries_.pop_back();
}

}  // namespace engine::extension
