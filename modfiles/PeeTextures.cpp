/*
 * Loads material textures with straight alpha and sets how they filter and wrap. Textures can be
 * shared between materials, so the fixed-wrap flag on the texture itself carries one material's
 * choice over to the next. The power-of-two checks only report and leave the texture as it is.
 */
#include "modfiles/PeeTextures.h"

#include "engine/2d/DefaultExtTexture.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "modfiles/PeeLog.h"

namespace engine {
namespace {

// n & (n - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. The n > 0 test
// keeps zero from passing.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

Texture2D* loadStraightAlphaTexture(const std::string& path) {
    Configuration* configuration = Configuration::getInstance();
    // The setting belongs to the shared Configuration, so the old value is saved and put back
    // rather than assumed to be on.
    const bool premultiplied = configuration->isImageNeedPremultipliedAlpha();
    configuration->setImageNeedPremultipliedAlpha(false);
    Texture2D* texture = GlobalFunc::LoadTextureWithDefaultExt(path);
    configuration->setImageNeedPremultipliedAlpha(premultiplied);
    return texture;
}

void applyMaterialWrap(Texture2D& texture, int wrapMode) {
    TexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    if (wrapMode == 0) {
        texture.setWrapParamsFixed(true);
    } else if (texture.isWrapParamsFixed()) {
        // A repeating material wins in either order: if it came first, this return keeps its
        // wraps; if it comes later, mode 0 overrides the clamp.
        return;
    } else {
        params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
    }
    texture.setTexParameters(params);
}

bool isPowerOfTwoSize(const Texture2D& texture) {
    return isPowerOfTwo(texture.getPixelsWide()) && isPowerOfTwo(texture.getPixelsHigh());
}

void reportNonPowerOfTwo(const Texture2D& texture, const char* function) {
    if (!isPowerOfTwoSize(texture))
        MODFILE_RES_ERROR(source::kPeeReader, function, texture.getPath(), kResOther, "texture not have POT texture");
}

void setRepeatingLinear(Texture2D& texture) {
    texture.setTexParameters(TexParams{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
}

}  // namespace engine
