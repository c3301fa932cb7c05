/*
 * Provides the fixture that label tests derive from. SetUp writes the bitmap font and character
 * map into a temporary folder once the base fixture is running; the helpers then create labels
 * already attached to the scene and count matching pixels after a frame is drawn.
 */
#pragma once
// Label tests on the real render thread: the fixed-advance bitmap font written in a temporary
// folder, a character map of 8 x 8 cells, and DejaVu.
#include <string>
#include <vector>

#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/text/FixedFont.h"
#include "tests/platform/TempFolder.h"
#include "text/FontAtlasCache.h"
#include "text/Label.h"
#include "text/TextServices.h"

namespace engine::testing {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelPixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        installTextServices();
        RenderGroupPixels::SetUp();
        fnt_ = writeFixedFont();
        charMap_ = writeCharMap();
    }
    // The order matters: the labels leave the scene and one more frame is drawn while the renderer
    // still runs, and only then are the cached font atlases purged and the base fixture taken
    // down.
    void TearDown() override {
        scene_->removeAllChildren();
        drawFrames(1);
        FontAtlasCache::purgeCachedData();
        RenderGroupPixels::TearDown();
    }
    std::string writeFixedFont() { return writeFixedFontFiles(folder_.path()); }
    // Cells from '0': a column of 16 white 8 x 8 cells, 128 x 16 pixels (two rows of 16).
    std::string writeCharMap() {
        const std::string path = folder_.path() + "/digits.png";
        std::vector<std::uint8_t> rgba(128 * 16 * 4, 255);
        savePng(path, rgba, 128, 16);
        return path;
    }
    Label* bitmapLabel(const std::string& text) {
        Label* label = Label::create();
        EXPECT_TRUE(label->setBMFontFilePath(fnt_));
        label->setString(text);
        scene_->addChild(label);
        return label;
    }
    Label* ttfLabel(const std::string& text, float size) {
        Label* label = Label::createWithTTF(text, kDejaVu, size);
        EXPECT_NE(label, nullptr);
        if (label) scene_->addChild(label);
        return label;
    }
    // The end coordinates are exclusive: (0, 0, 64, 48) covers 64 x 48 pixels, and x1 - x0 is the
    // width.
    int countPixels(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& match) {
        const std::vector<std::uint8_t> rgba = readPixels(x0, y0, x1 - x0, y1 - y0);
        int n = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) n += match({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
        return n;
    }

    platform::test::TempFolder folder_;
    std::string fnt_, charMap_;
};

}  // namespace engine::testing
