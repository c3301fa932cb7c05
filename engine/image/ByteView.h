#pragma once
// Bounds-checked reads from outside data: every field is checked against the
// buffer before it is read.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

class ByteView {
public:
    ByteView(const uint8_t* data, size_t size) : _data(data), _size(data ? size : 0) {}

    const uint8_t* data() const { return _data; }
    size_t size() const { return _size; }
    // True when [offset, offset + count) lies inside the data.
    bool has(uint64_t offset, uint64_t count) const { return offset <= _size && count <= _size - offset; }
    bool matches(size_t offset, const char* text) const {
        const size_t n = std::strlen(text);
        return has(offset, n) && std::memcmp(_data + offset, text, n) == 0;
    }
    // The readers below expect has(offset, width) to hold.
    uint8_t u8(size_t offset) const { return _data[offset]; }
    uint16_t u16le(size_t offset) const {
        return static_cast<uint16_t>(_data[offset] | _data[offset + 1] << 8);
    }
    uint16_t u16be(size_t offset) const {
        return static_cast<uint16_t>(_data[offset] << 8 | _data[offset + 1]);
    }
    uint32_t u32le(size_t offset) const {
        return static_cast<uint32_t>(_data[offset]) | static_cast<uint32_t>(_data[offset + 1]) << 8 |
               static_cast<uint32_t>(_data[offset + 2]) << 16 |
               static_cast<uint32_t>(_data[offset + 3]) << 24;
    }
    uint32_t u32be(size_t offset) const {
        return static_cast<uint32_t>(_data[offset]) << 24 | static_cast<uint32_t>(_data[offset + 1]) << 16 |
               static_cast<uint32_t>(_data[offset + 2]) << 8 | _data[offset + 3];
    }
    uint64_t u64le(size_t offset) const {
        return u32le(offset) | static_cast<uint64_t>(u32le(offset + 4)) << 32;
    }

private:
    const uint8_t* _data;
    size_t _size;
};

}  // namespace engine
