// The ZNet session codec on frame bodies from the server: the first byte picks the
// compression type (0 none, 1 the 12-bit LZW, 2 the variable-width one) and whether the
// bodies are ciphered; then each body is a length byte and its bytes, decoded into a small
// output so the capacity refusals run too.
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "network/ZNetCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    ZNet::CClientCodec codec;
    if (flags & 4) codec.InitCrypto(flags >> 4 & 3, 0x2468ACE1u);
    if (flags & 3) codec.InitCompress(flags & 3);
    std::vector<uint8_t> output(300 + (flags >> 6) * 1000);
    while (input.size() > 0) {
        const size_t length = input.byte() * 4u;
        const std::string_view piece = input.text(length);
        std::vector<uint8_t> body(piece.begin(), piece.end());
        codec.Decode(body.data(), body.size(), output.data(), output.size());
    }
    return 0;
}
