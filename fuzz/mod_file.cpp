// Mod text from outside bytes: every layout version, the section keys, embedded pee blocks, the
// paths the file names, and the extension section after the sections.
#include "modfiles/ModEx.h"
#include "modfiles/ModReader.h"
#include "utils/TextTokenReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CTextTokenReader reader;
    if (!reader.SetData(reinterpret_cast<const char*>(data), int32_t(size), false)) return 0;
    auto* mod = new engine::CModReader();
    if (mod->read(reader) && mod->extData) {
        engine::ZQModEx extension;  // never scheduled: it lives on the stack
        extension.readSection(*mod->extData, mod->version);
    }
    mod->release();
    return 0;
}
