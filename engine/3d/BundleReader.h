#pragma once
// A little-endian reader over a byte block that never reads past its end. Readers of model
// files check every result: a short read is a failure, never a partly filled value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/kit/Math.h"

namespace engine {

class BundleReader {
public:
    void init(const uint8_t* buffer, size_t length) { m_buffer = buffer, m_length = length, m_position = 0; }

    // Whole elements read. When fewer bytes are left, what is left is copied, the out-of-range
    // line is logged and only the whole elements are counted.
    size_t read(void* destination, size_t elementSize, size_t count);
    template <typename T>
    bool read(T* value) { return read(value, sizeof(T), 1) == 1; }
    // u32 length, then the bytes; false when either cannot be read whole (a length of 0 is an
    // empty string).
    bool readString(std::string& out);
    bool readMatrix(float* m16) { return read(m16, 4, 16) == 16; }
    // origin 0 start, 1 current, 2 end; false without a buffer or outside the block.
    bool seek(long offset, int origin);
    long tell() const { return m_buffer ? static_cast<long>(m_position) : -1; }
    size_t remaining() const { return m_length - m_position; }
    // True when count elements of elementSize bytes can still be read; refuses a count from a
    // file before anything is allocated for it.
    bool fits(uint64_t count, uint64_t elementSize) const {
        return elementSize == 0 || count <= remaining() / elementSize;
    }
    const uint8_t* current() const { return m_buffer + m_position; }
    void skip(size_t bytes) { m_position += bytes <= remaining() ? bytes : remaining(); }

private:
    const uint8_t* m_buffer = nullptr;
    size_t m_length = 0;
    size_t m_position = 0;
};

}  // namespace engine
