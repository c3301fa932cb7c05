// A "PACK" pack and its index: every entry read whole and in parts, under the pack decode mode
// picked by the first byte.
#include "files/pack/PackReader.h"

#include <cstdlib>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath("pack");
    fuzz::Input in(data, size);
    engine::CCf_SetPakDecompressMode(in.byte() % 5);
    if (!fuzz::writeFile(path, in.data(), in.size())) return 0;
    engine::CXPackReader reader;
    if (!reader.Open(path, 0)) return 0;
    const uint32_t count = reader.count() < 64 ? reader.count() : 64;
    for (uint32_t i = 0; i < count; ++i) {
        engine::PackEntryInfo info;
        if (!reader.FindEntry(reader.entryAt(i).id, info)) continue;
        std::free(reader.ReadEntry(info, true));
        uint8_t part[16];
        info.readPosition = info.originalSize / 2;
        reader.ReadPart(info, part, sizeof part);
    }
    return 0;
}
