/*
 * Turns bytes into 12-bit LZW bodies by greedy longest match, or stores them uncompressed.
 * Encoding finds the codes first and then packs them in pairs behind a zero byte. The dictionary
 * persists between calls, so bodies must reach the decoder in the order they were made.
 */
#include "Lzw12Encoder.h"

namespace ZNet::testing {

std::vector<int> Lzw12Encoder::codes(const std::string& data) {
    std::vector<int> out;
    int current = -1;
    for (unsigned char byte : data) {
        if (current < 0) {
            current = byte;
            continue;
        }
        auto found = m_entries.find({current, byte});
        if (found != m_entries.end()) {
            current = found->second;
            continue;
        }
        out.push_back(current);
        // Codes stop at 4095, the largest 12-bit value; after that, matching continues with the
        // existing entries. From a fresh dictionary "aaaa" gives 97, 256, 97.
        if (m_next < 4096) m_entries[{current, byte}] = m_next++;
        current = byte;
    }
    if (current >= 0) out.push_back(current);
    return out;
}

std::string Lzw12Encoder::pack(const std::vector<int>& codes) {
    std::string body(1, '\0');
    for (size_t i = 0; i < codes.size(); i += 2) {
        const int a = codes[i];
        body += char(a >> 4);
        if (i + 1 == codes.size()) {
            body += char((a & 15) << 4);
            break;
        }
        const int b = codes[i + 1];
        body += char(((a & 15) << 4) | (b >> 8));
        body += char(b & 255);
    }
    return body;
}

std::string Lzw12Encoder::encode(const std::string& data) { return pack(codes(data)); }

std::string Lzw12Encoder::store(const std::string& data) {
    m_entries.clear();
    m_next = 256;
    return std::string(1, '\1') + data;
}

}  // namespace ZNet::testing
