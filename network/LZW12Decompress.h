#pragma once
// The ZNet server's fixed 12-bit LZW: a body whose first byte is non-zero is stored (and
// restarts the dictionary); otherwise three-byte groups carry two codes each. The dictionary
// lives across frames.
#include <cstddef>
#include <cstdint>

namespace ZNet {

class LZW12Decompress {
public:
    static constexpr int kEntries = 4096;

    LZW12Decompress() { Reset(); }
    void Reset();

    // The output length, or -1 for a body that does not fit the capacity or names a code
    // beyond the next entry.
    int Decompress(const uint8_t* body, size_t length, uint8_t* output, size_t capacity);

    int entryCount() const { return m_count; }

private:
    struct Entry {
        uint8_t byte;
        int16_t parent, firstChild, nextSibling;
    };

    bool emit(int code, uint8_t* output, size_t capacity, size_t& written, uint8_t& first) const;
    bool hasChild(int parent, uint8_t byte) const;
    void add(int parent, uint8_t byte);

    int m_count = 256;
    Entry m_entries[kEntries];
};

}  // namespace ZNet
