#pragma once
// The sound key: a 32-bit FNV-1 hash (initial value 0) of the path's bytes as given, each
// upper-cased, so two spellings that differ only in case share one key.
#include <cstdint>
#include <string>
#include <string_view>

namespace sound {

std::uint32_t computeSoundKey(std::string_view path);

// The lower-cased extension after the path's last dot (after its last slash), with the dot;
// empty when there is none. "a.b.wav" gives ".wav".
std::string lastExtension(std::string_view path);

}  // namespace sound
