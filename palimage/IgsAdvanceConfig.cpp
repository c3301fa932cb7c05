/*
 * Turns a sprite's text configuration and its loaded images into named animations, one per
 * direction. parseSprConfigData parses the text, loads the images into a container, has
 * generateSprAnimations fill the configuration, and then gives it the container. Frames are tied
 * to their images by name through the container's map.
 */
#include "palimage/IgsAdvanceConfig.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "palimage/ImagesRes.h"
#include "utils/TextTokenReader.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine\\palimage\\IgsAdvanceConfig";

// The path without its extension; one is removed only after the last folder separator.
std::string stemOf(const std::string& path) {
    // "ui/a.spr" gives "ui/a"; "ui.x/a" stays whole because its dot is before the slash, and so
    // does a path without any slash.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    return dot != std::string::npos && slash != std::string::npos && slash < dot ? path.substr(0, dot) : path;
}

}  // namespace

// One animation per direction of the images; each frame entry that the image has in that
// direction becomes a frame named after the stem, direction and frame number.
void generateSprAnimations(const CSpriteRes& sprite, const std::string& path, IgsImageContainer& container,
                           AdvanceSpriteConfigData& config) {
    const std::string stem = stemOf(path);
    const std::string name = stem.substr(stem.rfind('/') == std::string::npos ? 0 : stem.rfind('/') + 1);
    int directions = 0;
    // The largest count wins; images with fewer directions are skipped in the higher ones below.
    for (const CImagesRes* res : container.images.images) directions = std::max(directions, res->directions());
    for (int d = 0; d < directions; ++d) {
        const std::string suffix = "_dir" + igsNumberField(d);
        // Created before any frame is checked, so a direction in which no entry has an image still
        // gets an empty animation.
        AdvanceSpriteAnimConfig& animation = config.animations[name + suffix];
        animation.framesPerSecond = 30;
        for (const SpriteFrameEntry& entry : sprite.frames()) {
            if (entry.file >= container.images.images.size()) continue;
            const CImagesRes* res = container.images.images[entry.file];
            if (d >= res->directions() || entry.frame >= res->framesPerDirection()) continue;
            const CImageFrame* image = res->frameAt(d, entry.frame);
            if (!image) continue;
            AdvanceSpriteFrameConfig frame;
            // The frame name keeps the folders while the animation name drops them: for "ui/a",
            // direction 3 and frame 7 give "ui/a_dir0307" in animation "a_dir03".
            frame.spriteFrameName = stem + suffix + igsNumberField(entry.frame);
            // Offsets are taken from the image's centre, with the vertical sign reversed. Width 64
            // and x 20 give 12; height 50 and y 30 give 5.
            frame.offsetX = static_cast<float>(image->width / 2 - image->x);
            frame.offsetY = static_cast<float>(image->y - image->height / 2);
            frame.circleCount = entry.circles;
            // A plain pointer, so the images must live as long as the map. An entry listed twice
            // adds two animation frames but one map entry.
            container.frames[frame.spriteFrameName] = image;
            animation.frames.push_back(std::move(frame));
        }
    }
}

// 7 gives "07", 42 gives "42" and 128 gives "128".
std::string igsNumberField(int number) { return number < 10 ? "0" + std::to_string(number) : std::to_string(number); }

std::unique_ptr<AdvanceSpriteConfigData> parseSprConfigData(const std::string& path) {
    auto* sprite = new CSpriteRes(path);
    CTextTokenReader reader(FileUtils::getInstance()->getStringFromFile(path, true));
    auto container = std::make_unique<IgsImageContainer>();
    std::unique_ptr<AdvanceSpriteConfigData> config;
    // The order matters: images are loaded only after the text has parsed, and LoadAllImages
    // reports success as 0.
    if (sprite->ParseConfig(reader, path, "") && sprite->LoadAllImages(container->images) == 0) {
        config = std::make_unique<AdvanceSpriteConfigData>();
        config->plistPath = path;
        generateSprAnimations(*sprite, path, *container, *config);
        // Moved last, since generateSprAnimations still fills the container's map through a
        // reference.
        config->container = std::move(container);
    } else {
        logResError(kSource, __func__, "ERROR_RES", path.c_str(), kResParsing,
                    "AdvanceSpriteCache::parseSprConfigData is not a valid anim config!");
    }
    // Reached on success and failure alike, so the sprite's reference is given back either way.
    sprite->release();
    return config;
}

}  // namespace engine
