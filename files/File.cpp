/*
 * Implements position handling for contents held in memory, keeping positions within the content.
 */
#include "files/File.h"

#include <algorithm>
#include <cstring>

namespace engine {

// At position 4 of 10, offset 20 from the position aims at 24 and gives 10. An unknown origin
// returns the position unchanged.
int64_t clampedSeek(int64_t position, int64_t size, int64_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = position; break;
        case 2: base = size; break;
        default: return position;
    }
    int64_t target = base + offset;
    if (target < 0) return 0;
    return std::min(target, size);
}

int64_t readFromMemory(const uint8_t* content, int64_t size, int64_t& position, void* buffer, int64_t n) {
    if (!content || !buffer || n <= 0) return 0;
    // The caller's position is corrected even when nothing is copied.
    if (position < 0) position = 0;
    if (position >= size) {
        position = size;
        return 0;
    }
    int64_t count = std::min(n, size - position);
    std::memcpy(buffer, content + position, static_cast<size_t>(count));
    position += count;
    return count;
}

}  // namespace engine
