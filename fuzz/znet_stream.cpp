// A ZNet server stream as the client session reads it: the seed block (plain or wrapped,
// under a fixed test key when the first byte asks for one), then frames through the codec
// the seed chose, fed in pieces whose sizes come from the input.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "network/RUPBuffer.h"
#include "network/ZNetKey.h"
#include "network/ZNetScheme.h"
#include "network/ZNetStream.h"

namespace {

// A small key (the modulus 3233 = 61 * 53, exponent 17) in its text form, so wrapped blocks
// of two bytes decode.
const char* kKeyText() {
    static std::string text;
    if (text.empty()) {
        uint8_t bytes[] = {2, 1, 0, 17, 2, 0, 0xA1, 0x0C};
        for (size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] ^= ZNet::Scheme::kKeyScramble[i % 7];
            text += char('A' + (bytes[i] & 15));
            text += char('A' + (bytes[i] >> 4));
        }
    }
    return text.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    if (input.byte() & 1)
        ZNet::SetClientKey(kKeyText());
    else
        ZNet::ClearClientKey();
    ZNet::CRUPBuffer in(64);
    ZNet::CStreamReader reader;
    ZNet::CClientCodec codec;
    bool seeded = false;
    while (input.size() > 0) {
        const std::string_view piece = input.text(1 + size_t(input.byte()));
        in.Write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
        if (!seeded) {
            const ZNet::StreamStep step = reader.ReadSeed(in);
            if (step == ZNet::StreamStep::Failed) return 0;
            if (step == ZNet::StreamStep::Wait) continue;
            seeded = true;
            if (codec.InitCrypto(reader.CipherType(), reader.Seed()) != 0) return 0;
            if (reader.CompressType()) codec.InitCompress(reader.CompressType());
        }
        for (;;) {
            uint8_t type = 0;
            const uint8_t* body = nullptr;
            int length = 0;
            const ZNet::StreamStep step = reader.ReadFrame(in, codec, type, body, length);
            if (step == ZNet::StreamStep::Failed) return 0;
            if (step == ZNet::StreamStep::Wait) break;
        }
    }
    return 0;
}
