// C_marshal.loads of outside text, with rplstr support off (rplstr forms read back flat); what
// loads is written again and read back.
#include "fuzz/ScriptSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::startScripts(false);
    if (!ready) return 0;
    fuzz::loadAndReload(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
