#pragma once
// Advance-sprite configurations of palette images: the text form (".spr") read into animations
// per direction, and the sheet that packs every frame of such a configuration into one texture
// 1024 pixels wide (palette indices and alpha when the images carry a palette, else RGBA).
#include <map>
#include <memory>
#include <string>

#include "animset/AdvanceSpriteConfig.h"
#include "palimage/SpriteRes.h"

namespace engine {

class CImageFrame;
class SpriteFrameCache;

// The images of one configuration and the image frame behind each sprite-frame name.
class IgsImageContainer : public AdvanceSpriteImages {
public:
    IgsImageList images;
    std::map<std::string, const CImageFrame*> frames;
};

// The animation and frame-name field of a direction or frame number: two digits below 100,
// the whole number from 100 on (so that names never collide).
std::string igsNumberField(int number);

// The text form's animations per direction of the loaded images, entering each frame's image
// frame in the container's map.
void generateSprAnimations(const CSpriteRes& sprite, const std::string& path, IgsImageContainer& container,
                           AdvanceSpriteConfigData& config);

// Null (after its report) when the text cannot be parsed or an image fails to load.
std::unique_ptr<AdvanceSpriteConfigData> parseSprConfigData(const std::string& path);

// The sheet of the configuration's frames, named by its plist path in the cache's loaded
// files. Frames wider than the sheet are skipped; a sheet taller than the largest texture
// the GL allows (maxHeight) is refused.
void addSpriteFramesWithIgs(SpriteFrameCache& cache, AdvanceSpriteConfigData& config, int maxHeight);

// Installs both into the advance-sprite configuration cache.
void installPaletteImageFrames();

}  // namespace engine
