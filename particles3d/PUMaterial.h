#pragma once
// A material of a material script, as the renderers take it: the texture of its first texture
// unit, depth switches and the blend function. The blend stays GL_ONE, GL_ZERO until a pass
// sets one.
#include <cstdint>
#include <string>

namespace engine {

struct PUMaterial {
    std::string fileName;
    std::string name;
    std::string textureFile;
    int textureLine = 0;  // of its "texture" property in the file
    bool depthTest = true;
    bool depthWrite = true;
    std::uint32_t blendSrc = 1;  // GL_ONE
    std::uint32_t blendDst = 0;  // GL_ZERO

    bool isBlendSet() const { return !(blendSrc == 1 && blendDst == 0); }
};

}  // namespace engine
