// Record files of both schemes on outside bytes: the scheme-0 parser and the scheme-1 reader
// with its LZO blocks, read to the end.
#include <deque>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "network/RecordFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::deque<std::unique_ptr<engine::net::CServerCommand>> commands;
    engine::net::ParseScheme0(bytes, commands);
    engine::net::CReplayFile replay;
    if (replay.OpenData(bytes)) {
        while (replay.ReadNext()->cmd != 0) {
        }
    }
    return 0;
}
