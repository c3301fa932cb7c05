/*
 * Completes a texture name with the default extension, then loads it through the texture cache.
 */
#include "engine/renderer/TextureDefaultExt.h"

#include "engine/base/Log.h"
#include "engine/renderer/TextureCache.h"
#include "files/TextureExtension.h"

namespace engine {

Texture2D* loadTextureWithDefaultExt(const std::string& path) {
    std::string name = path;
    GlobalFunc::AddDefaultTxtExt(name);
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    // The log shows the path as the caller gave it, because the extension was added to a copy.
    if (!texture)
        logResError("engine\\platform\\GlobalFunc", "LoadTextureWithDefaultExt", "ERROR_RES", path.c_str(), kResLoading,
                    "LoadTextureWithDefaultExt: file not found!");
    return texture;
}

}  // namespace engine
