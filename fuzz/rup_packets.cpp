// RUP packets from a peer: the first eight bytes are the expected token and the key, the rest
// is a stream of packets written back to back, as over TCP. Each packet that parses goes
// through the receive window and the packet manager, which delivers what is in order; after
// a refusal the parser skips one byte, as a fuzzed stream has no other resynchronisation.
#include "fuzz/FuzzSupport.h"
#include "network/RUPMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint32_t token = input.u32();
    const uint32_t key = input.u32();
    ZNet::CRUPMgr mgr;
    mgr.Init(16);
    mgr.SetToken(token);
    mgr.SetKey(key);
    const uint8_t* at = input.data();
    size_t left = input.size();
    uint32_t now = 0;
    while (left > 0) {
        ZNet::RUPSlot* slot = nullptr;
        size_t packet = 0;
        const ZNet::RUPPlace place = mgr.RecvRing().Parse(at, left, token, key, slot, packet);
        if (place == ZNet::RUPPlace::Refused) {
            ++at;
            --left;
            continue;
        }
        if (place != ZNet::RUPPlace::Duplicate) mgr.RecvPacket(*slot, ++now);
        while (mgr.Delivered() != mgr.InOrder()) {
            mgr.SetDelivered(mgr.Delivered() + 1);
            mgr.RecvRing().Release(mgr.Delivered());
        }
        mgr.AddDataAckPacket(now);
        at += packet;
        left -= packet;
    }
    return 0;
}
