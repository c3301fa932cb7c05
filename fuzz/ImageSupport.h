#pragma once
// The image harnesses decode as on a device whose largest texture is 4096 pixels wide:
// larger pictures are refused before decoding there, instead of taking seconds each.
#include "engine/image/ImageDevice.h"

namespace fuzz {

inline void useSmallTextureDevice() {
    static const engine::ImageDeviceCaps device = [] {
        engine::ImageDeviceCaps caps;
        caps.maxTextureSize = 4096;
        return caps;
    }();
    engine::overrideImageDeviceCaps(&device);
}

}  // namespace fuzz
