// CCZ and gzip wrappers of image files, and the image inside them.
#include <cstring>

#include "engine/image/Image.h"
#include "fuzz/ImageSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool ccz = size >= 4 && std::memcmp(data, "CCZ!", 4) == 0;
    const bool gzip = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    if (!ccz && !gzip) return 0;
    fuzz::useSmallTextureDevice();
    auto* image = new engine::Image;
    image->initWithImageData(data, size);
    image->release();
    return 0;
}
