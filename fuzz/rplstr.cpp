// The rplstr parser: C_marshal's "<template,key:value,...>" forms with rplstr switched on, and
// the flattened text of what they build.
#include "fuzz/ScriptSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::startScripts(true);
    if (!ready) return 0;
    const std::string text = "<" + std::string(reinterpret_cast<const char*>(data), size);
    fuzz::loadAndReload(text);
    return 0;
}
