#pragma once
// The atlas of a skeleton and its page textures. The atlas text is read without textures;
// the page images are decoded apart (on the load worker for asynchronous loads) and become
// textures of the texture cache on the game thread, each page holding one reference.
#include <memory>
#include <string>
#include <vector>

#include "spine/Atlas.h"

namespace engine {
class Image;
}

namespace spine {

// The part of the path before its last '/', empty without one.
std::string atlasDirectory(const std::string& atlasPath);
// Any thread. None on failure, with error telling why.
spAtlas* readAtlas(const unsigned char* bytes, std::size_t length, const std::string& atlasPath, std::string* error);

struct DecodedPage {
    std::string path;
    engine::Image* image = nullptr;  // null when the image could not be decoded
};
class DecodedPages {
public:
    DecodedPages() = default;
    DecodedPages(const DecodedPages&) = delete;
    DecodedPages& operator=(const DecodedPages&) = delete;
    ~DecodedPages();
    std::vector<DecodedPage> pages;
};

// Any thread: decodes every page image of the atlas.
std::unique_ptr<DecodedPages> decodePageImages(const spAtlas& atlas);
// Game thread: the decoded pages become the pages' textures, in page order; stops at the first
// page that cannot have one (a failure is logged by the texture cache or here).
void attachPageTextures(spAtlas& atlas, const DecodedPages& decoded);

}  // namespace spine
