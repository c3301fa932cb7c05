#pragma once
// The token form shared by the map's text files (descriptions, jump files, layer files):
// NUL, CR, LF and space separate tokens, runs of them count as one.
#include <cstddef>
#include <cstdint>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The tokens in order. With keepLeadingEmpty a separator at the very start gives an empty
// first token (the description file's rule); otherwise leading separators are skipped.
std::vector<std::string_view> splitMapTokens(const std::uint8_t* bytes, std::size_t length, bool keepLeadingEmpty);

// Leading sign and digits; anything after them is ignored, no digits read 0, values beyond
// 32 bits are clamped.
int parseMapInt(std::string_view token);

// A map description: tokens 1 to 5 and 7 (token 6 is passed over) into the six strings; missing
// tokens stay empty. False only for no bytes.
bool splitConfigTokens(const std::uint8_t* bytes, std::size_t length, std::array<std::string, 6>& tokens);

}  // namespace engine
