#pragma once
// The texts of recently loaded animation-set files by path (as passed, compared byte for
// byte), newest first. Capacity 0 switches it off; a lower capacity trims at the next insert.
// Game thread only.
#include <cstdint>
#include <list>
#include <string>
#include <utility>

namespace engine::extension {

class AnimFileCache {
public:
    static AnimFileCache& instance();

    // Null on a miss; a hit does not move the entry.
    const std::string* find(const std::string& path) const;
    // Only non-empty texts are kept.
    void insert(const std::string& path, std::string text);
    void clear() { entries_.clear(); }
    void setCapacity(std::uint32_t capacity) { capacity_ = capacity; }
    std::uint32_t capacity() const { return capacity_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::list<std::pair<std::string, std::string>> entries_;
    std::uint32_t capacity_ = 10;
};

}  // namespace engine::extension
