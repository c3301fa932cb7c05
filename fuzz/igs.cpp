// IGS palette images from outside bytes: the tagged body with every frame decoded in both
// forms, or the redirect record's text (its target is not opened).
#include "engine/image/Image.h"
#include "palimage/ImagesRes.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (engine::CImagesRes::IsRedirect(data, size)) {
        engine::CImagesRes::ReadRedirect(data, size);
        return 0;
    }
    auto* res = new engine::CImagesRes("fuzz.igs");
    if (res->ReadTagged(data, size)) {
        for (const engine::CImageFrame& frame : res->frames()) {
            if (uint64_t(frame.width) * uint64_t(frame.height) > (1u << 20)) continue;
            engine::Image image;
            frame.ConvertToImage(image, res->GetPalette(), res->isTrueColour());
            engine::Image direct;
            frame.ConvertToImage(direct, nullptr, res->isTrueColour());
        }
    }
    res->release();
    return 0;
}
