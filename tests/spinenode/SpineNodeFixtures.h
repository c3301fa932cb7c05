#pragma once
// The node tests' Spine files: the page whose region "red" is red on its left half and blue on
// its right half (green elsewhere, so a wrong region shows), with the texts of
// SpineFileTexts.h.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/spinenode/SpineFileTexts.h"

namespace engine::testing {

using spinetest::SkeletonShape;
using spinetest::spineAtlasText;
using spinetest::spineJson;
using spinetest::spineSkel;
using spinetest::writeText;

inline void writeSpinePage(const std::string& path) {
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Pixel p = x < 32 && y < 32 ? (x < 16 ? kRed : kBlue) : kGreen;
            std::uint8_t* out = &pixels[(std::size_t(y) * 64 + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    savePng(path, pixels, 64, 64);
}

inline void addFrame(Texture2D* texture, const std::string& name, Rect rect) {
    SpriteFrame* frame = SpriteFrame::create(texture, rect, false, {0, 0}, rect.size);
    SpriteFrameCache::getInstance()->addSpriteFrameWithName(frame, name);
}

// The page as a sprite sheet: "red.png" is the region's image; more frames through addFrame.
inline Texture2D* addFrameSheet(const std::string& folder) {
    writeSpinePage(folder + "/frames.png");
    Texture2D* texture = TextureCache::getInstance()->addImage(folder + "/frames.png");
    EXPECT_NE(texture, nullptr);
    if (!texture) return nullptr;
    texture->setAliasTexParameters();
    addFrame(texture, "red.png", {0, 0, 32, 32});
    return texture;
}

// A game folder with the page, the atlas and both skeleton forms.
struct SpineFiles {
    explicit SpineFiles(const std::string& folder, const SkeletonShape& shape = {}) : dir(folder) {
        writeSpinePage(dir + "/page.png");
        spinetest::writeSpineTexts(dir, shape);
    }
    std::string atlas() const { return dir + "/red.atlas"; }
    std::string json() const { return dir + "/red.json"; }
    std::string skel() const { return dir + "/red.skel"; }
    std::string dir;
};

}  // namespace engine::testing
