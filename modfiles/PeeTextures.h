#pragma once
// Texture loads of effect materials: material textures are straight alpha, animated ones repeat,
// and a diffuse texture wraps as its material says.
#include <string>

namespace engine {

class Texture2D;

// The premultiplied-alpha setting is off while the file loads and restored after it.
Texture2D* loadStraightAlphaTexture(const std::string& path);
// Wrap mode 0 repeats and fixes the texture's wraps; any other clamps unless a material fixed them.
void applyMaterialWrap(Texture2D& texture, int wrapMode);
// Reports a texture whose pixel sizes are not powers of two (it is still used).
void reportNonPowerOfTwo(const Texture2D& texture, const char* function);
// Linear filtering and repeating wraps, as UV animation needs.
void setRepeatingLinear(Texture2D& texture);
bool isPowerOfTwoSize(const Texture2D& texture);

}  // namespace engine
