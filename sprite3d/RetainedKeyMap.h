#pragma once
// An insertion-ordered map keyed by engine objects, each key retained while it is in the map,
// so a value never outlives the object it was bound to. Setting a present key replaces its
// value in place. Game thread.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <typename Key, typename Value>
class RetainedKeyMap {
public:
    RetainedKeyMap() = default;
    RetainedKeyMap(const RetainedKeyMap&) = delete;
    RetainedKeyMap& operator=(const RetainedKeyMap&) = delete;
    ~RetainedKeyMap() { clear(); }

    void set(Key* key, const Value& value) {
        const auto [slot, added] = index_.try_emplace(key, entries_.size());
        if (!added) {
            entries_[slot->second].second = value;
            return;
        }
        key->retain();
        entries_.emplace_back(key, value);
    }
    const Value* find(const Key* key) const {
        const auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    // Keeps the order of the others.
    bool erase(const Key* key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return false;
        const std::size_t at = found->second;
        index_.erase(found);
        entries_[at].first->release();
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
        return true;
    }
    void clear() {
        // Emptied first: a release may reach code that reads this map.
        auto entries = std::move(entries_);
        entries_.clear();
        index_.clear();
        for (auto& entry : entries) entry.first->release();
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<Key*, Value>> entries_;
    std::unordered_map<const Key*, std::size_t> index_;
};

}  // namespace engine
