#include "tilemap/MapTokens.h"

#include <limits>

namespace engine {
namespace {
bool isSeparator(std::uint8_t c) { return c == 0 || c == '\r' || c == '\n' || c == ' '; }
}  // namespace

std::vector<std::string_view> splitMapTokens(const std::uint8_t* bytes, std::size_t length, bool keepLeadingEmpty) {
    std::vector<std::string_view> tokens;
    const char* text = reinterpret_cast<const char*>(bytes);
    std::size_t i = 0;
    if (keepLeadingEmpty && length > 0 && isSeparator(bytes[0])) tokens.emplace_back(text, 0);
    while (i < length) {
        while (i < length && isSeparator(bytes[i])) ++i;
        const std::size_t start = i;
        while (i < length && !isSeparator(bytes[i])) ++i;
        if (i > start) tokens.emplace_back(text + start, i - start);
    }
    return tokens;
}

bool splitConfigTokens(const std::uint8_t* bytes, std::size_t length, std::array<std::string, 6>& tokens) {
    tokens = {};
    if (length == 0) return false;
    const std::vector<std::string_view> all = splitMapTokens(bytes, length, true);
    static constexpr std::size_t kSource[6] = {0, 1, 2, 3, 4, 6};
    for (std::size_t i = 0; i < 6; ++i)
        if (kSource[i] < all.size()) tokens[i] = std::string(all[kSource[i]]);
    return true;
}

int parseMapInt(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    std::int64_t value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = value * 10 + (token[i] - '0');
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1) value = std::int64_t{std::numeric_limits<int>::max()} + 1;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace engine
