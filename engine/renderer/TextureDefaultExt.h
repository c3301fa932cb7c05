#pragma once
// Texture loads that take the configured default extension when the name has none, as effect
// and model files name their textures. Game thread.
#include <string>

namespace engine {

class Texture2D;

// Through the texture cache; a missing file is logged as a resource error and answers null.
Texture2D* loadTextureWithDefaultExt(const std::string& path);

}  // namespace engine
