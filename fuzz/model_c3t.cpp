// ".c3t" model files: the file is loaded from a scratch path and every section is requested.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ModelFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchPath("model.c3t");
    if (!fuzz::writeFile(path, data, size)) return 0;
    engine::Bundle3D bundle;
    if (bundle.load(path)) fuzz::readEverySection(bundle);
    return 0;
}
