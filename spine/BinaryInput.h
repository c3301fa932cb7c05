#pragma once
// Bounded cursor over a binary skeleton: every read checks the end of the data and fails the
// read with "Unexpected end of data" instead of reading past it. Multi-byte values are
// big-endian; floats are taken from their bytes, independent of any locale.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "spine/Color.h"
#include "spine/SkeletonReader.h"

namespace spine {

class BinaryInput {
public:
    BinaryInput(const unsigned char* data, size_t length) : at_(data), end_(data + length) {}

    size_t remaining() const { return (size_t)(end_ - at_); }

    unsigned char readByte() {
        need(1);
        return *at_++;
    }
    signed char readSByte() { return (signed char)readByte(); }
    bool readBoolean() { return readByte() != 0; }
    int32_t readInt() {
        need(4);
        uint32_t v = (uint32_t)at_[0] << 24 | (uint32_t)at_[1] << 16 | (uint32_t)at_[2] << 8 | at_[3];
        at_ += 4;
        return (int32_t)v;
    }
    float readFloat() {
        uint32_t bits = (uint32_t)readInt();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void readColor(spColor* color) {
        color->r = readByte() / 255.f;
        color->g = readByte() / 255.f;
        color->b = readByte() / 255.f;
        color->a = readByte() / 255.f;
    }
    uint32_t readVarint() {
        uint32_t value = 0;
        for (int shift = 0; shift < 28; shift += 7) {
            unsigned char b = readByte();
            value |= (uint32_t)(b & 0x7F) << shift;
            if (!(b & 0x80)) return value;
        }
        return value | (uint32_t)readByte() << 28;
    }
    int32_t readVarintSigned() {
        uint32_t v = readVarint();
        return (int32_t)((v >> 1) ^ (0u - (v & 1)));
    }
    // A count of items that take at least bytesEach bytes each.
    uint32_t readCount(size_t bytesEach = 1) {
        uint32_t count = readVarint();
        if ((uint64_t)count * bytesEach > remaining()) reader::fail("Unexpected end of data");
        return count;
    }
    // An index below limit; "Invalid index: " with the field otherwise.
    int readIndex(long long limit, const char* field) {
        uint32_t index = readVarint();
        if ((long long)index >= limit) reader::fail("Invalid index: ", field);
        return (int)index;
    }
    std::optional<std::string> readString() {
        uint32_t length = readVarint();
        if (length == 0) return std::nullopt;
        need(length - 1);
        std::string s(reinterpret_cast<const char*>(at_), length - 1);
        at_ += length - 1;
        return s;
    }
    std::string readName(const char* field) {
        std::optional<std::string> s = readString();
        if (!s) reader::fail("Missing member: ", field);
        return *s;
    }
    void readFloats(size_t n, float scale, std::vector<float>* out) {
        need(n * 4);
        out->resize(n);
        for (size_t i = 0; i < n; ++i) (*out)[i] = readFloat() * scale;
    }
    void readShorts(std::vector<unsigned short>* out) {
        uint32_t n = readCount(2);
        out->resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            unsigned char high = readByte();
            (*out)[i] = (unsigned short)(high << 8 | readByte());
        }
    }
    uint32_t peekVarint() {
        const unsigned char* at = at_;
        uint32_t v = readVarint();
        at_ = at;
        return v;
    }

private:
    void need(size_t n) {
        if (n > remaining()) reader::fail("Unexpected end of data");
    }
    const unsigned char* at_;
    const unsigned char* end_;
};

}  // namespace spine
