/*
 * Chains positions of a caller's array by hash bucket: bucket_ holds the newest position of a
 * chain and next_, indexed by position, the one added before it. The first add allocates both
 * arrays if nothing has yet; growing replaces next_ and leaves the buckets as they are, since
 * positions do not change.
 */
#include "engine/base/HashIndex.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

int g_emptyEntry[1] = {-1};

int* allocateFilled(int n) {
    int* array = new int[static_cast<std::size_t>(n)];
    std::fill_n(array, n, -1);
    return array;
}

void freeArray(int*& array) {
    // The shared entry is static and must not be deleted.
    if (array != g_emptyEntry) delete[] array;
    array = g_emptyEntry;
}

}  // namespace

void HashIndex::init(int hashSize, int indexSize) {
    hashSize_ = hashSize;
    indexSize_ = indexSize;
    bucket_ = g_emptyEntry;
    next_ = g_emptyEntry;
    granularity_ = kDefaultGranularity;
    hashMask_ = hashSize - 1;
    lookupMask_ = 0;
}

void HashIndex::allocate(int hashSize, int indexSize) {
    freeArray(bucket_);
    freeArray(next_);
    hashSize_ = hashSize;
    indexSize_ = indexSize;
    bucket_ = allocateFilled(hashSize);
    next_ = allocateFilled(indexSize);
    hashMask_ = hashSize - 1;
    // All bits set: lookups now reach the real arrays.
    lookupMask_ = -1;
}

void HashIndex::free() {
    freeArray(bucket_);
    freeArray(next_);
    lookupMask_ = 0;
}

void HashIndex::resizeIndex(int size) {
    if (size <= indexSize_) return;
    const int remainder = size % granularity_;
    // With granularity 1024, size 1025 becomes 2048; 2048 stays.
    const int newSize = remainder == 0 ? size : size + granularity_ - remainder;
    if (next_ != g_emptyEntry) {
        int* grown = allocateFilled(newSize);
        std::memcpy(grown, next_, static_cast<std::size_t>(indexSize_) * sizeof(int));
        delete[] next_;
        next_ = grown;
    }
    // Without arrays just the size is recorded, for add to allocate by.
    indexSize_ = newSize;
}

void HashIndex::add(int key, int position) {
    if (bucket_ == g_emptyEntry)
        allocate(hashSize_, std::max(indexSize_, position + 1));
    else if (position >= indexSize_)
        resizeIndex(position + 1);
    const int h = key & hashMask_;
    next_[position] = bucket_[h];
    bucket_[h] = position;
}

}  // namespace engine
