#pragma once
// Texture loads that try the default texture extension first (files/TextureExtension.h) and
// fall back to the path as given or with ".png"; both share the texture cache, so one file
// gives one texture.
#include <string>

namespace engine {
class Texture2D;

namespace GlobalFunc {

// Null when no candidate exists. A file that does not decode gives a texture in state 3 that is
// not cached.
Texture2D* LoadTextureWithDefaultExt(const std::string& path);
// The texture is cached at once and completes later: decoded on the IO-texture worker, uploaded
// on the render thread, settled (state 2, or state 3 and out of the cache) on the game thread.
Texture2D* LoadTextureWithDefaultExtAsync(const std::string& path, int pixelFormat);

}  // namespace GlobalFunc
}  // namespace engine
