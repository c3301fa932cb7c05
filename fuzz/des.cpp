// DES and triple DES decryption of outside cipher text: the one-shot forms and the cipher
// layer's update/final steps in ECB and CBC, with and without padding, in pieces the input picks.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "utils/DesCipher.h"
#include "utils/DesText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    const std::string_view key = in.text(flags & 0x10 ? 24 : 8);
    std::string iv(in.text(8));
    iv.resize(8, '\0');  // the cipher layer reads a whole block of initialisation vector
    const size_t split = in.byte();
    const std::string_view cipherText = in.rest();
    const auto* bytes = reinterpret_cast<const uint8_t*>(cipherText.data());

    std::string plain;
    engine::DesDecryptBytes(bytes, cipherText.size(), plain, key, iv);

    const int cipher = flags & 0x10 ? engine::kCipherTripleDes : engine::kCipherDes;
    engine::CipherContext* context = nullptr;
    if (engine::CipherContextCreate(cipher, &context) != engine::kCipherOk) return 0;
    std::vector<uint8_t> out(cipherText.size() + 16);
    size_t written = 0, tail = 0;
    if (engine::CipherInit(context, engine::kCipherDecrypt, reinterpret_cast<const uint8_t*>(key.data()), key.size(),
                           reinterpret_cast<const uint8_t*>(iv.data()), flags & 3) == engine::kCipherOk) {
        const size_t first = split < cipherText.size() ? split : cipherText.size();
        size_t n = 0;
        if (engine::CipherUpdate(context, bytes, first, out.data(), out.size(), &n) == engine::kCipherOk) {
            written = n;
            if (engine::CipherUpdate(context, bytes + first, cipherText.size() - first, out.data() + written,
                                     out.size() - written, &n) == engine::kCipherOk) {
                written += n;
                engine::CipherFinal(context, out.data() + written, out.size() - written, &tail);
            }
        }
    }
    engine::CipherContextFree(context);
    return 0;
}
