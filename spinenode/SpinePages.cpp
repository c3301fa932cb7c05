/*
 * Parses atlas text without textures, decodes its page images, and later turns those into cached
 * textures set on the pages. Decoded entries match atlas pages by index, so the atlas must keep
 * its page order between the two steps.
 */
#include "spinenode/SpinePages.h"

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace spine {

// "ui/hero/hero.atlas" gives "ui/hero", and "hero.atlas" gives an empty string.
std::string atlasDirectory(const std::string& atlasPath) {
    const std::size_t slash = atlasPath.rfind('/');
    return slash == std::string::npos ? std::string() : atlasPath.substr(0, slash);
}

spAtlas* readAtlas(const unsigned char* bytes, std::size_t length, const std::string& atlasPath, std::string* error) {
    return spAtlas_create(reinterpret_cast<const char*>(bytes), length, atlasDirectory(atlasPath).c_str(), nullptr, false,
                          error);
}

DecodedPages::~DecodedPages() {
    for (DecodedPage& page : pages)
        if (page.image) page.image->release();
}

std::unique_ptr<DecodedPages> decodePageImages(const spAtlas& atlas) {
    auto decoded = std::make_unique<DecodedPages>();
    for (const auto& page : atlas.pages) {
        DecodedPage out;
        out.path = engine::FileUtils::getInstance()->fullPathForFilename(page->path);
        auto* image = new engine::Image();
        if (!out.path.empty() && image->initWithImageFileThreadSafe(out.path, false, true, 0)) {
            out.image = image;
        } else {
            image->release();
        }
        // Added even when decoding failed, to keep the indexes in step. DecodedPage has no
        // destructor, so moving it does not release the image; DecodedPages does that once.
        decoded->pages.push_back(std::move(out));
    }
    return decoded;
}

void attachPageTextures(spAtlas& atlas, const DecodedPages& decoded) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    for (std::size_t i = 0; i < atlas.pages.size() && i < decoded.pages.size(); ++i) {
        const DecodedPage& page = decoded.pages[i];
        // A texture already cached under this path is shared, and the decoded image is used only
        // when there is none.
        engine::Texture2D* texture = cache->getTextureForKey(page.path);
        if (!texture && page.image) texture = cache->addImageFromImage(page.image, page.path);
        if (!texture) {
            engine::logError("Spine: atlas page image not loaded: %s", page.path.c_str());
            return;
        }
        // One reference per page, even when several pages share a texture.
        texture->lruRetain();
        atlas.pages[i]->rendererObject = texture;
    }
}

}  // namespace spine
