#pragma once
// The scripts' public key, and the unwrapping of a server seed sent under it: textbook RSA
// over little-endian blocks, each ending in its payload length.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZNet {

// "A" to "P" pairs, the first of each pair the low nibble; false (and the old key kept) when
// the text or the bytes are not a key.
bool SetClientKey(const char* text);
void ClearClientKey();
bool HasClientKey();
// The block size of the installed key (0 without one).
size_t ClientKeyBlockSize();

// The concatenated payloads, or -1 without a key, for a length that is not a whole number of
// blocks or too long, or for a block whose length byte is too large.
int DecodeWithClientKey(const uint8_t* input, size_t length, std::vector<uint8_t>& output);

}  // namespace ZNet
