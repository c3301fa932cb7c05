// Text bitmap-font descriptions: info, common, page, char and kerning lines.
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "text/FontFNT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto config = engine::parseFntConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    if (config)
        for (const engine::FntCharacter& c : config->characters) (void)(c.width + c.height + c.page);
    return 0;
}
