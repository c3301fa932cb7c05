#pragma once
// What the GPU can sample, as the configuration answers it at the moment of asking: decoders
// read it at each load, so settings such as "gl.supports_S3TC" take effect on the next load.
// Read from any thread.
namespace engine {

struct ImageDeviceCaps {
    bool supportsETC = false;
    bool supportsETC2 = false;
    bool supportsS3TC = false;
    bool supportsPVRTC = false;
    bool supportsATITC = false;
    bool supportsASTC = false;
    bool supportsBGRA8888 = false;
    bool supportsNPOT = true;
    // The largest texture side; 0 until the GPU is probed (Image::kMaxSide holds then).
    int maxTextureSize = 0;
};

ImageDeviceCaps imageDeviceCaps();
// Fixed answers in place of the configuration's, until cleared with null (tests of the software
// fallbacks). The caller keeps the answers alive.
void overrideImageDeviceCaps(const ImageDeviceCaps* caps);

}  // namespace engine
