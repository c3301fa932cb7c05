#include "engine/kit/Base64.h"

namespace engine {

namespace {
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

bool decodeBase64(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0, padding = 0;
    for (unsigned char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            if (filled < 2) return false;
            ++padding;
            group <<= 6;
            if (++filled < 4) continue;
        } else {
            const int v = sextet(c);
            if (v < 0 || padding) return false;
            group = (group << 6) | std::uint32_t(v);
            if (++filled < 4) continue;
        }
        out.push_back(std::uint8_t(group >> 16));
        if (padding < 2) out.push_back(std::uint8_t(group >> 8));
        if (padding < 1) out.push_back(std::uint8_t(group));
        if (padding) padding = 3;  // nothing may follow a padded group
        group = 0, filled = 0;
    }
    return filled == 0;
}

}  // namespace engine
