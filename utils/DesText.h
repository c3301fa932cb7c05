#pragma once
// One-shot DES of short texts: cipher text as upper-case hex, plain text as bytes.
// Both answer a code of the cipher layer (DesCipher.h); out is set only on success.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

int DesEncryptToHex(std::string_view text, std::string& outHex, std::string_view key, std::string_view iv);
int DesDecryptBytes(const uint8_t* bytes, size_t count, std::string& out, std::string_view key,
                    std::string_view iv);

}  // namespace engine
