/*
 * Converts between whole texts and single-DES cipher bytes by sizing a buffer and handing it to
 * the one-shot cipher call, which reports how many bytes it wrote. The key must be exactly 8
 * bytes, or an error code comes back.
 */
#include "utils/DesText.h"

#include <vector>

#include "utils/DesCipher.h"
#include "utils/HexText.h"

namespace engine {
namespace {

const uint8_t* asBytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

const uint8_t* ivBytes(std::string_view iv) { return iv.size() >= 8 ? asBytes(iv) : nullptr; }

}  // namespace

int DesEncryptToHex(std::string_view text, std::string& outHex, std::string_view key, std::string_view iv) {
    // The buffer is sized as the stored texts always were: the empty text gets none and fails.
    const size_t length = text.size();
    // For other lengths this covers the padded size: 5 bytes give 32 where 8 are needed, 16 give
    // 32 where 24 are needed.
    const size_t capacity = length % 16 != 0 ? (length / 16 + 1) * 32 : length * 2;
    std::vector<uint8_t> cipherText(capacity);
    size_t written = 0;
    const int code = CipherCrypt(kCipherEncrypt, asBytes(key), key.size(), ivBytes(iv), asBytes(text), length,
                                 cipherText.data(), capacity, &written);
    if (code == kCipherOk) outHex = BytesToHexUpper(cipherText.data(), written);
    return code;
}

int DesDecryptBytes(const uint8_t* bytes, size_t count, std::string& out, std::string_view key,
                    std::string_view iv) {
    // Plain text is shorter than its padded cipher text, so count bytes suffice. A count of 12 is
    // refused, as the cipher layer asks for 16.
    std::vector<uint8_t> plain(count);
    size_t written = 0;
    const int code = CipherCrypt(kCipherDecrypt, asBytes(key), key.size(), ivBytes(iv), bytes, count,
                                 plain.data(), count, &written);
    if (code == kCipherOk) out.assign(reinterpret_cast<const char*>(plain.data()), written);
    return code;
}

}  // namespace engine
