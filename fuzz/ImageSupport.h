#pragma once
// The image harnesses decode as on a device whose largest texture is 4096 pixels wide:
// larger pictures are refused before decoding there, instead of taking seconds each.
#include "engine/image/ImageDevice.h"

namespace fuzz {

inline void useSmallTextureDevice() {
    static const bool probed = [] {
        engine::imageDeviceCaps().maxTextureSize = 4096;
        return true;
    }();
    (void)probed;
}

}  // namespace fuzz
