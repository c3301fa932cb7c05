#pragma once
// The server side's 12-bit LZW encoder: entries are added as the client's decoder adds them,
// the dictionary stops growing at 4096 entries and lives across frames.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZNet::testing {

class Lzw12Encoder {
public:
    // A compressed body: a zero byte, then the codes two to a three-byte group.
    std::string encode(const std::string& data);
    // A stored body; the peer's dictionary starts again, as the client's does.
    std::string store(const std::string& data);

    std::vector<int> codes(const std::string& data);
    // Packs the codes as they stand; an odd last code becomes a two-byte stump that the
    // decoder ignores.
    static std::string pack(const std::vector<int>& codes);

private:
    std::map<std::pair<int, uint8_t>, int> m_entries;
    int m_next = 256;
};

}  // namespace ZNet::testing
