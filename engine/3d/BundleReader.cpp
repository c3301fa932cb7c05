/*
 * Moves one position through a byte block it does not own, copying out elements and strings. Each
 * call starts where the last one stopped, so init comes first and fields are read in file order.
 */
#include "engine/3d/BundleReader.h"

#include <cstring>

#include "engine/base/Log.h"

namespace engine {

size_t BundleReader::read(void* destination, size_t elementSize, size_t count) {
    if (count == 0) return 0;  // an empty list's storage may be null
    if (!m_buffer || elementSize == 0 || remaining() == 0) {
        log("warning: bundle reader out of range");
        return 0;
    }
    // Once fits has agreed, the product below cannot overflow.
    if (fits(count, elementSize)) {
        std::memcpy(destination, current(), elementSize * count);
        m_position += elementSize * count;
        return count;
    }
    // With 10 bytes left and 4-byte elements, 10 are copied, 2 is returned and the position moves
    // to the end.
    const size_t left = remaining();
    std::memcpy(destination, current(), left);
    m_position = m_length;
    log("warning: bundle reader out of range");
    return left / elementSize;
}

bool BundleReader::readString(std::string& out) {
    out.clear();
    uint32_t length = 0;
    if (!read(&length) || length > remaining()) return false;
    out.assign(reinterpret_cast<const char*>(current()), length);
    m_position += length;
    return true;
}

bool BundleReader::seek(long offset, int origin) {
    if (!m_buffer) return false;
    long base = origin == 1 ? static_cast<long>(m_position) : origin == 2 ? static_cast<long>(m_length) : 0;
    long target = base + offset;
    if (target < 0 || static_cast<size_t>(target) > m_length) return false;
    m_position = static_cast<size_t>(target);
    return true;
}

}  // namespace engine
