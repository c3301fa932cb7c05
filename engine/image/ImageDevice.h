#pragma once
// What the GPU can sample, as the configuration answers it at start-up.
// Decoders read it from any thread; it is written only before loading starts
// (and by tests, to exercise the software fallbacks).
namespace engine {

class Configuration;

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

ImageDeviceCaps& imageDeviceCaps();
// Copies the probed answers; called once the GPU has been probed.
void loadImageDeviceCaps(const Configuration& configuration);

}  // namespace engine
