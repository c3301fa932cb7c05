// The effect system's form of the texture loads with the default extension.
#include "effects/EmitterResKinds.h"

#include "engine/2d/DefaultExtTexture.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"

namespace Eff3D {
namespace {

constexpr int kEffectTextureUsage = 11;

// Premultiplied alpha stays off for the effect textures' decodes.
template <class Load>
engine::Texture2D* withoutPremultiply(Load load) {
    // The flag is shared by the whole configuration, so its old value is saved and put back after
    // the call; other image loads then keep their own setting.
    engine::Configuration* config = engine::Configuration::getInstance();
    const bool premultiply = config->isImageNeedPremultipliedAlpha();
    config->setImageNeedPremultipliedAlpha(false);
    engine::Texture2D* texture = load();
    config->setImageNeedPremultipliedAlpha(premultiply);
    return texture;
}

engine::Texture2D* loadAsync(const std::string& path) {
    return engine::GlobalFunc::LoadTextureWithDefaultExtAsync(path, engine::Texture2D::getDefaultAlphaPixelFormat());
}

}  // namespace

engine::Texture2D* LoadEffectTexture(const std::string& path) {
    engine::Texture2D* texture = withoutPremultiply([&] { return engine::GlobalFunc::LoadTextureWithDefaultExt(path); });
    if (!texture) return nullptr;
    // Comes after the null test because a failed load has nothing to hold or tag.
    texture->lruRetain();
    texture->setUsageType(kEffectTextureUsage, true);
    return texture;
}

engine::Texture2D* LoadEffectTextureAsync(const std::string& path) {
    engine::Texture2D* texture = withoutPremultiply([&] { return loadAsync(path); });
    // Only the LRU hold is taken here; the usage type is not set, unlike in the synchronous load.
    if (texture) texture->lruRetain();
    return texture;
}

engine::Texture2D* LoadOverlayTextureAsync(const std::string& path) {
    engine::Texture2D* texture = withoutPremultiply([&] { return loadAsync(path); });
    // The reverse of LoadEffectTextureAsync: tagged with the usage type, but no lruRetain is
    // taken, so the texture carries no extra hold from here.
    if (texture) texture->setUsageType(kEffectTextureUsage, true);
    return texture;
}

}  // namespace Eff3D
