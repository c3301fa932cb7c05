#pragma once
// The configuration's driver queries answered by GL on the calling thread (the context must
// be current there).
#include "engine/base/ConfigurationProbe.h"

namespace engine {

class GLConfigurationProbe : public ConfigurationProbe {
public:
    int takeError() override;
    std::string vendor() override;
    std::string renderer() override;
    std::string version() override;
    std::string extensions() override;
    int maxTextureSize() override;
    int maxCombinedTextureUnits() override;
    int maxTextureImageUnits() override;
    int compressedFormatCount() override;
    std::vector<int> compressedFormats(int count) override;
    bool hasInstancing() override;
    int desktopColorDepth() override;
    int maxVaryingComponents() override;
};

}  // namespace engine
