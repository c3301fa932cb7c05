// Texture loads with the default extension, and the effect system's form of them.
#include "effects/EmitterResKinds.h"

#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/TextureDefaultExt.h"
#include "files/FileUtils.h"
#include "files/TextureExtension.h"

namespace Eff3D {
namespace {

constexpr int kEffectTextureUsage = 11;

std::string withDefaultExt(std::string path) {
    engine::GlobalFunc::AddDefaultTxtExt(path);
    return path;
}

// Premultiplied alpha stays off for the effect textures' decodes.
template <class Load>
engine::Texture2D* withoutPremultiply(Load load) {
    engine::Configuration* config = engine::Configuration::getInstance();
    const bool premultiply = config->isImageNeedPremultipliedAlpha();
    config->setImageNeedPremultipliedAlpha(false);
    engine::Texture2D* texture = load();
    config->setImageNeedPremultipliedAlpha(premultiply);
    return texture;
}

}  // namespace

engine::Texture2D* LoadTextureWithDefaultExt(const std::string& path) { return engine::loadTextureWithDefaultExt(path); }

engine::Texture2D* LoadTextureWithDefaultExtAsync(const std::string& path) {
    const std::string name = withDefaultExt(path);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(name);
    if (full.empty() || !files->isFileExist(full)) return nullptr;
    return engine::TextureCache::getInstance()->addImageAsyncTextureSync(name, false, {});
}

engine::Texture2D* LoadEffectTexture(const std::string& path) {
    engine::Texture2D* texture = withoutPremultiply([&] { return LoadTextureWithDefaultExt(path); });
    if (!texture) return nullptr;
    texture->lruRetain();
    texture->setUsageType(kEffectTextureUsage, true);
    return texture;
}

engine::Texture2D* LoadEffectTextureAsync(const std::string& path) {
    engine::Texture2D* texture = withoutPremultiply([&] { return LoadTextureWithDefaultExtAsync(path); });
    if (texture) texture->lruRetain();
    return texture;
}

engine::Texture2D* LoadOverlayTextureAsync(const std::string& path) {
    engine::Texture2D* texture = withoutPremultiply([&] { return LoadTextureWithDefaultExtAsync(path); });
    if (texture) texture->setUsageType(kEffectTextureUsage, true);
    return texture;
}

}  // namespace Eff3D
