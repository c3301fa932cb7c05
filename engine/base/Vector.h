#pragma once
// The engine's pointer array behind its typed vectors. It does not retain what appendRaw
// stores: owners retain before appending; clear() releases.
#include <cstdint>

namespace engine {

class Ref;

class Vector {
public:
    static constexpr int kDefaultStep = 6;

    explicit Vector(int step = kDefaultStep) : step_(step) {}
    // The capacity a full array of that step grows to; other flat arrays grow by it too.
    static int grownCapacity(int step, int capacity) {
        const int grown = step + static_cast<int>(static_cast<float>(capacity) * 1.25f);
        return grown - grown % step;
    }
    // Copies the items and retains each copy.
    Vector(const Vector& other);
    Vector& operator=(const Vector&) = delete;
    ~Vector();

    // Index of the stored item, or -1 when the storage could not grow.
    int appendRaw(Ref* item);
    // False for an index outside [0, count); no release.
    bool erase(int index);
    // n <= 0 frees everything; may lower the count. False when the allocation failed.
    bool reserve(int n);
    // Releases every item in order and frees the storage.
    void clear();
    // Frees without releasing, for clean-up paths.
    void freeStorage();
    // Copies the other array's fields and items (no retain).
    void assign(const Vector& other);

    int size() const { return count_; }
    int capacity() const { return capacity_; }
    int step() const { return step_; }
    Ref* at(int index) const { return items_[index]; }
    Ref** begin() const { return items_; }
    Ref** end() const { return items_ + count_; }
    std::uint8_t flag() const { return flag_; }
    void setFlag(std::uint8_t flag) { flag_ = flag; }

private:
    int count_ = 0;
    int capacity_ = 0;
    int step_;
    Ref** items_ = nullptr;
    std::uint8_t flag_ = 0;
};

}  // namespace engine
