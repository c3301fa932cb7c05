// The IM link's framing on outside bytes: the first byte switches the cipher on (with a fixed
// key), the second cuts the stream into polls; every frame's fields are unpacked.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "network/ImNet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    const size_t chunk = input.byte() + 1u;
    engine::net::CNet link(nullptr, false);
    if (flags & 1) link.SetCryptKey("0123456789ABCDEF");
    while (input.size() > 0) {
        const std::string_view piece = input.text(chunk);
        uint8_t* room = link.client().socket()->recvRing().Reserve(piece.size());
        if (!room) break;
        std::memcpy(room, piece.data(), piece.size());
        while (link.RecvFrame()) {
            for (unsigned n : {1u, 2u, 4u, 8u}) link.UnpackInt(n, n & 1);
            link.client().takeCurrent();
        }
        if (link.client().socket()->state() == engine::net::CSocket::kError) break;
    }
    return 0;
}
