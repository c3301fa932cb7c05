#pragma once
// The driver queries Configuration::gatherGPUInfo makes. The renderer answers them with GL on
// the thread where the context is current; tests give their own answers so that fallback
// paths (no GL 3, no compressed formats ...) run on any driver.
#include <string>
#include <vector>

namespace engine {

class ConfigurationProbe {
public:
    virtual ~ConfigurationProbe() = default;
    // glGetError.
    virtual int takeError() = 0;
    // glGetString of GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS ("" when absent).
    virtual std::string vendor() = 0;
    virtual std::string renderer() = 0;
    virtual std::string version() = 0;
    virtual std::string extensions() = 0;
    virtual int maxTextureSize() = 0;
    virtual int maxCombinedTextureUnits() = 0;
    virtual int maxTextureImageUnits() = 0;
    // GL_COMPRESSED_TEXTURE_FORMATS; each query reports its own GL error through takeError.
    virtual int compressedFormatCount() = 0;
    virtual std::vector<int> compressedFormats(int count) = 0;
    // Both the instanced draw and the attribute divisor entry points exist.
    virtual bool hasInstancing() = 0;
    // Colour depth of the desktop in bits.
    virtual int desktopColorDepth() = 0;
    // GL_MAX_VARYING_COMPONENTS: the floats a vertex shader may hand the fragment shader.
    virtual int maxVaryingComponents() = 0;
};

}  // namespace engine
