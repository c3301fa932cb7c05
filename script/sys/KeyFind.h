#pragma once
// The scripts' fuzzy keyword search: finds the keys in the text in their order, allowing at
// most `distance` different characters between consecutive keys (a negative distance allows
// any gap). Answers the character position of the last key found, or -1.
#include <string>
#include <vector>

namespace engine::Python::sys {

int keyFind(const std::string& text, const std::vector<std::string>& keys, int distance);

}  // namespace engine::Python::sys
