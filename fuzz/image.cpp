// Image decoding of one container (ZQ_FUZZ_FORMAT; UNKNOWN takes any input, as the format
// detection does). Inputs detected as another format are left to that format's harness. The
// decoded image is also converted to low resolution, as the low-resolution load does.
#include "engine/image/Image.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ImageSupport.h"

using engine::Image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSmallTextureDevice();
    fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    Image* image = new Image;
    const Image::Format wanted = Image::Format::ZQ_FUZZ_FORMAT;
    const Image::Format found = image->detectFormat(in.data(), in.size());
    // TGA has no magic: it is what detection leaves unknown.
    if (wanted == Image::Format::UNKNOWN || found == wanted ||
        (wanted == Image::Format::TGA && found == Image::Format::UNKNOWN)) {
        if (image->initWithImageData(in.data(), in.size(), flags & 1, flags & 2, flags >> 6) && (flags & 4))
            image->convertToLowResImage();
    }
    image->release();
    return 0;
}
