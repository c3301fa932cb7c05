#pragma once
// What the GPU can sample and the image settings, as the configuration fills
// them at start-up. Decoders read them from any thread; they are written only
// before loading starts (and by tests, to exercise the software fallbacks).
#include <string>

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
};

struct ImageSettings {
    // "etc1_premult_alpha": the premultiplied flag of ETC1 pictures without an override.
    bool etc1PremultAlpha = false;
    // "engine.texture.pvrv2_has_alpha_premultiplied": the PVR loaders' default.
    bool pvrHasAlphaPremultiplied = true;
    // Keeps the path of the image being decoded for crash reports ("LastImgInit");
    // the director installs it.
    void (*recordLastImage)(const std::string& path) = nullptr;
};

ImageDeviceCaps& imageDeviceCaps();
ImageSettings& imageSettings();

}  // namespace engine
