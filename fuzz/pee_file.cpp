// Pee material text from outside bytes: every block version, the attribute keys and the
// texture paths they name.
#include "modfiles/PeeReader.h"
#include "utils/TextTokenReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CTextTokenReader reader;
    if (!reader.SetData(reinterpret_cast<const char*>(data), int32_t(size), false)) return 0;
    engine::CPeeReader pee;
    if (pee.parse(reader, -1)) {
        pee.hasUVAni();
        pee.hasMaskedUVAni();
    }
    return 0;
}
