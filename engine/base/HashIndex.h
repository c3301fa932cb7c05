#pragma once
// Chained hash index from integer keys to positions in a caller's array (-1 = none).
// Until the first add, both arrays point at one shared static entry holding -1, and the
// lookup mask (0) makes every lookup land there without a test.
#include <cstdint>

namespace engine {

class HashIndex {
public:
    static constexpr int kDefaultHashSize = 1024;
    static constexpr int kDefaultGranularity = 1024;

    // hashSize must be a power of two.
    explicit HashIndex(int hashSize = kDefaultHashSize, int indexSize = kDefaultHashSize) {
        init(hashSize, indexSize);
    }
    HashIndex(const HashIndex&) = delete;
    HashIndex& operator=(const HashIndex&) = delete;
    ~HashIndex() { free(); }

    void init(int hashSize, int indexSize);
    void allocate(int hashSize, int indexSize);
    void free();
    void resizeIndex(int size);

    void add(int key, int position);
    // First candidate position for the key; walk with next() until the caller's item at the
    // position has the key or the position is -1.
    int first(int key) const { return bucket_[key & hashMask_ & lookupMask_]; }
    int next(int position) const { return next_[position & lookupMask_]; }

    int hashSize() const { return hashSize_; }
    int indexSize() const { return indexSize_; }
    bool isAllocated() const { return lookupMask_ != 0; }

private:
    int hashSize_ = 0;
    int* bucket_ = nullptr;
    int indexSize_ = 0;
    int* next_ = nullptr;
    int granularity_ = kDefaultGranularity;
    int hashMask_ = 0;
    int lookupMask_ = 0;
};

}  // namespace engine
