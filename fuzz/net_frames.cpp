// The classic client's receive path on outside bytes: the first byte's bit 0 seeds the client
// (deciphering and LZW decoding), bit 1 selects 3-byte escaped lengths; the rest is the stream
// as it arrives from the server, cut into polls by the second byte. Every command is unpacked.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "network/NetClientBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    const size_t chunk = input.byte() + 1u;
    engine::net::CNetClientBase client;
    if (flags & 1) client.SetSeed(0x2468ACE1u);
    client.SetExtLenMode(flags & 2 ? 1 : 0);
    while (input.size() > 0) {
        const std::string_view piece = input.text(chunk);
        uint8_t* room = client.socket()->recvRing().Reserve(piece.size());
        if (!room) break;
        std::memcpy(room, piece.data(), piece.size());
        while (client.RecvCommand()) {
            engine::net::CServerCommand& command = *client.current();
            engine::net::UnpackBit(command, command.cmd & 7, (command.cmd >> 3 & 7) + 1);
            engine::net::UnpackInt(command, command.cmd % 5);
            engine::net::UnpackLong(command, command.cmd % 9);
            engine::net::UnpackText(command, command.cmd);
            engine::net::UnpackBinary(command, command.cmd);
        }
        if (client.socket()->state() == engine::net::CSocket::kError) break;
    }
    return 0;
}
