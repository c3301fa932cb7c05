/*
 * Turns frames of 12-bit codes back into bytes, using a dictionary stored as a tree in one array.
 * Decompress looks codes up with emit, which follows parent links from the last byte to the first,
 * and grows the tree with add; hasChild searches the child and sibling links for duplicates.
 * Frames must be decoded in arrival order, since later ones may name entries made by earlier ones.
 */
#include "network/LZW12Decompress.h"

#include <cstring>

namespace ZNet {

// Entries from 256 up keep stale data, which is never reached because codes are checked against
// m_count first.
void LZW12Decompress::Reset() {
    for (int code = 0; code < 256; ++code) m_entries[code] = {uint8_t(code), -1, -1, -1};
    m_count = 256;
}

bool LZW12Decompress::hasChild(int parent, uint8_t byte) const {
    for (int child = m_entries[parent].firstChild; child >= 0; child = m_entries[child].nextSibling)
        if (m_entries[child].byte == byte) return true;
    return false;
}

void LZW12Decompress::add(int parent, uint8_t byte) {
    // A full dictionary is frozen, not restarted; its 4096 entries cover every 12-bit code.
    if (m_count >= kEntries) return;
    m_entries[m_count] = {byte, int16_t(parent), -1, m_entries[parent].firstChild};
    m_entries[parent].firstChild = int16_t(m_count);
    ++m_count;
}

// Writes the code's string; first receives its first byte.
bool LZW12Decompress::emit(int code, uint8_t* output, size_t capacity, size_t& written, uint8_t& first) const {
    // Filled from the end because the chain runs last byte first. A parent always has a lower
    // index than its child, so the walk ends and fits.
    uint8_t scratch[kEntries];
    size_t start = kEntries;
    for (int at = code; at >= 0; at = m_entries[at].parent) scratch[--start] = m_entries[at].byte;
    const size_t length = kEntries - start;
    if (length > capacity - written) return false;
    std::memcpy(output + written, scratch + start, length);
    written += length;
    first = scratch[start];
    return true;
}

int LZW12Decompress::Decompress(const uint8_t* body, size_t length, uint8_t* output, size_t capacity) {
    if (length == 0) return 0;
    if (body[0] != 0) {
        Reset();
        if (length - 1 > capacity) return -1;
        std::memcpy(output, body + 1, length - 1);
        return static_cast<int>(length - 1);
    }
    size_t written = 0;
    int previous = -1;
    uint8_t first = 0;
    // One or two leftover bytes are ignored. On a fresh dictionary the body 00 04 11 00 holds
    // codes 65 and 256 and gives "AAA".
    for (size_t at = 1; at + 3 <= length; at += 3) {
        const int codes[2] = {body[at] * 16 + body[at + 1] / 16, (body[at + 1] % 16) * 256 + body[at + 2]};
        for (int code : codes) {
            if (previous < 0) {
                if (code >= m_count || !emit(code, output, capacity, written, first)) return -1;
            } else if (code < m_count) {
                if (!emit(code, output, capacity, written, first)) return -1;
                // A string already present takes no new number, since a duplicate would shift
                // every later code.
                if (!hasChild(previous, first)) add(previous, first);
            } else if (code == m_count) {
                uint8_t previousFirst = 0;
                if (!emit(previous, output, capacity, written, previousFirst) || written == capacity) return -1;
                output[written++] = previousFirst;
                // Added without the duplicate check: code becomes previous below, so its entry has
                // to exist.
                add(previous, previousFirst);
            } else {
                return -1;
            }
            previous = code;
        }
    }
    return static_cast<int>(written);
}

}  // namespace ZNet
