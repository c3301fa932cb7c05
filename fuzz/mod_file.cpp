// Mod text from outside bytes: every layout version, the section keys, embedded pee blocks and
// the paths the file names.
#include "modfiles/ModReader.h"
#include "utils/TextTokenReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CTextTokenReader reader;
    if (!reader.SetData(reinterpret_cast<const char*>(data), int32_t(size), false)) return 0;
    auto* mod = new engine::CModReader();
    mod->read(reader);
    mod->release();
    return 0;
}
