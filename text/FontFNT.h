#pragma once
// Bitmap fonts in the text ".fnt" format: "info" (size), "common" (lineHeight, base), "page"
// (id, file), "char" (id, x, y, width, height, xoffset, yoffset, xadvance, page) and "kerning"
// (first, second, amount) lines of key=value pairs; other lines and keys are skipped. Pages
// are images beside the file; an image offset moves every glyph rectangle. Game thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/kit/Math.h"
#include "text/Font.h"

namespace engine {

class Texture2D;

struct FntCharacter {
    std::uint16_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

struct FntConfig {
    static constexpr int kMaxPages = 256;
    int fontSize = 0;
    int lineHeight = 0;
    int base = 0;
    std::map<int, std::string> pages;
    std::vector<FntCharacter> characters;
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> kernings;
    // The first value that is no number (it reads as the key's default): where, as "line N",
    // and what was found, as "'v' for 'key'"; empty when every number read.
    struct BadValue {
        std::string where, found;
    } badValue;
};

// Null for text that is no font description: no "common" line, no page 0, a page id out of
// 0..255, or a glyph of a negative size.
std::optional<FntConfig> parseFntConfig(std::string_view text);

class FontFNT : public Font {
public:
    // Null (reported) when the file or one of its pages does not load.
    static FontFNT* create(const std::string& file, Vec2 imageOffset);
    ~FontFNT() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerning(const std::u16string& text) const override;
    int getFontMaxHeight() const override { return config_.lineHeight; }
    // The size the file was made at ("info size").
    int getOriginalFontSize() const { return config_.fontSize; }
    const FntConfig& getConfig() const { return config_; }

private:
    FontFNT() = default;

    FntConfig config_;
    Vec2 imageOffset_;
    std::map<int, Texture2D*> pages_;
};

}  // namespace engine
