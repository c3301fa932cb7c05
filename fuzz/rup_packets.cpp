// RUP packets from a peer: the first eight bytes are the expected token and the key, the rest
// is a stream of packets written back to back, as over TCP; after a refusal the parser skips
// one byte, as a fuzzed stream has no other resynchronisation.
#include "fuzz/FuzzSupport.h"
#include "network/RUPPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint32_t token = input.u32();
    const uint32_t key = input.u32();
    const uint8_t* at = input.data();
    size_t left = input.size();
    while (left > 0) {
        ZNet::RUPHeader header;
        size_t packet = 0;
        const ZNet::RUPParse result = ZNet::ParseRUPPacket(at, left, token, key, header, packet);
        if (result == ZNet::RUPParse::Short) break;
        const size_t step = result == ZNet::RUPParse::Ok ? packet : 1;
        at += step;
        left -= step;
    }
    return 0;
}
