// Spine atlas text, read without page textures.
#include "fuzz/FuzzSupport.h"
#include "spine/Atlas.h"

// The bytes go in with their size because libFuzzer puts no NUL behind them, and the region lookup
// needs an atlas.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    spine::spAtlas* atlas = spine::spAtlas_create(reinterpret_cast<const char*>(data), size, "dir", nullptr, false, &error);
    if (atlas) spine::spAtlas_findRegion(atlas, "a");
    spine::spAtlas_dispose(atlas);
    return 0;
}
