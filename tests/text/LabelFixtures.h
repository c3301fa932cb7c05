#pragma once
// Label tests on the real render thread: a fixed-advance bitmap font written in a temporary
// folder (every printable ASCII glyph a 6 x 8 white box at offset (1, 2), advance 8, line
// height 10, size 10; '^' sits 4 pixels higher), a character map of 8 x 8 cells, and DejaVu.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/2d/RenderGroupPixelSupport.h"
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
    void TearDown() override {
        scene_->removeAllChildren();
        drawFrames(1);
        FontAtlasCache::purgeCachedData();
        RenderGroupPixels::TearDown();
    }
    std::string writeFixedFont() {
        const std::string page = folder_.path() + "/fixed.png";
        std::vector<std::uint8_t> rgba(128 * 64 * 4, 0);
        std::string fnt = "info face=\"fixed\" size=10\ncommon lineHeight=10 base=8 scaleW=128 scaleH=64 pages=1\n"
                          "page id=0 file=\"fixed.png\"\nchars count=95\n";
        for (int code = 32; code < 127; ++code) {
            const int i = code - 32, x = (i % 16) * 8, y = (i / 16) * 10;
            const int w = code == ' ' ? 0 : 6, h = code == ' ' ? 0 : 8;
            for (int row = y; row < y + h; ++row)
                for (int col = x; col < x + w; ++col)
                    for (int k = 0; k < 4; ++k) rgba[(std::size_t(row) * 128 + col) * 4 + k] = 255;
            char line[160];
            std::snprintf(line, sizeof line,
                          "char id=%d x=%d y=%d width=%d height=%d xoffset=1 yoffset=%d xadvance=8 page=0 chnl=15\n",
                          code, x, y, w, h, code == '^' ? -4 : 2);
            fnt += line;
        }
        savePng(page, rgba, 128, 64);
        const std::string path = folder_.path() + "/fixed.fnt";
        std::ofstream(path) << fnt;
        return path;
    }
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
