#pragma once
// Texture atlas in the texture-packer text layout:
//
//   <page file name>
//   size: <width>,<height>
//   format: <pixel format word>
//   filter: <min>,<mag>
//   repeat: none | x | y | xy
//   <region name>
//     rotate: true | false
//     xy: <x>, <y>
//     size: <width>, <height>
//     orig: <original width>, <original height>
//     offset: <left>, <bottom>
//     index: <number>
//   ...
//
// A blank line ends a page; the next non-blank line names the next page. Every page and region
// field must appear once, in this order; anything else fails the read. "size" of a region is its
// unrotated size; a rotated region is stored turned 90 degrees clockwise in its page.
#include <memory>
#include <string>
#include <vector>

namespace spine {

struct spAtlasPage {
    std::string name;
    std::string format, minFilter, magFilter, repeat;
    int width = 0, height = 0;
    std::string path;                // the page image's file: the atlas's folder, then the name
    void* rendererObject = nullptr;  // the page texture, when loaded
};

struct spAtlasRegion {
    std::string name;
    spAtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    int offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    int index = -1;
    bool rotate = false;
};

// Creates a page texture (returned as the page's rendererObject) and releases it.
struct spAtlasTextureLoader {
    void* (*create)(void* context, const spAtlasPage* page, const std::string& path) = nullptr;
    void (*dispose)(void* context, void* texture) = nullptr;
    void* context = nullptr;
};

struct spAtlas {
    std::vector<std::unique_ptr<spAtlasPage>> pages;
    std::vector<std::unique_ptr<spAtlasRegion>> regions;
    spAtlasTextureLoader textures;  // empty when page textures are not loaded
    ~spAtlas();
};

// Reads the atlas text; page images are looked up in dir. With no texture loader (or
// loadTextures false) no page texture is made. None on failure, with error telling why.
spAtlas* spAtlas_create(const char* data, size_t length, const char* dir, const spAtlasTextureLoader* textures,
                        bool loadTextures, std::string* error);
void spAtlas_dispose(spAtlas* self);
spAtlasRegion* spAtlas_findRegion(const spAtlas* self, const char* name);

}  // namespace spine
