#pragma once
// Text rendered into a texture (the system-font label path). The bitmap comes from the text
// subsystem through TextBitmapRenderer; the game thread uses one renderer and worker 0 another,
// so the two never share a device context.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture2D;

struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    int horizontalAlignment = 1;  // 0 left, 1 centre, 2 right
    int verticalAlignment = 1;    // 0 top, 1 centre, 2 bottom
    float dimensionWidth = 0, dimensionHeight = 0;
    std::uint8_t fillColor[3] = {255, 255, 255};
    std::uint8_t fillAlpha = 255;
    bool shadowEnabled = false;
    float shadowOffsetX = 0, shadowOffsetY = 0;
    float shadowBlur = 0;
    float shadowOpacity = 0;
    std::uint8_t shadowColor[4] = {0, 0, 0, 255};
    bool strokeEnabled = false;
    std::uint8_t strokeColor[3] = {0, 0, 0};
    std::uint8_t strokeAlpha = 255;
    float strokeSize = 0;
    bool wrapEnabled = true;
    int overflow = 0;
    // Read by the text renderer only.
    bool textFlag1 = true;
    bool textFlag2 = false;
};

// A rendered text bitmap: RGBA8888 (width x height x 4 bytes) when the configuration
// supports 32 bits per pixel, else RGBA4444 (x 2).
struct TextBitmap {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t length = 0;
    int width = 0, height = 0;
    bool premultiplied = false;
};

class TextBitmapRenderer {
public:
    virtual ~TextBitmapRenderer() = default;
    // The font file for a font name.
    virtual std::string fontPath(const std::string& fontName) = 0;
    // False (no bitmap) when the text cannot be rendered.
    virtual bool render(const std::string& text, const FontDefinition& definition, int alignment, TextBitmap& out) = 0;
};

// Installed by the text subsystem: the game thread's renderer and worker 0's. Not owned.
void setTextBitmapRenderers(TextBitmapRenderer* gameThread, TextBitmapRenderer* worker);

// Replacement font names filled by the scripts.
std::map<std::string, std::string>& textureFontNameMap();
void setIsLabelCompressToRGBA4444(bool compress);
bool isLabelCompressToRGBA4444();

// 0x11 top-left ... 0x33 centre ... 0x22 bottom-right; -1 for a vertical alignment that is
// not 0, 1 or 2 (any horizontal value but 0 and 1 counts as right).
int textAlignmentCode(int horizontal, int vertical);

// Renders the text into the texture (usage type "CLabelTTF"). False for an empty text, an
// unknown vertical alignment, and, synchronously, when no bitmap came back, it is larger
// than the device allows or its upload failed (the texture is then in the failed state).
// Asynchronously the texture ends loaded or failed on the game thread.
bool initTextureWithString(Texture2D& texture, const std::string& text, const FontDefinition& definition,
                           bool async);

}  // namespace engine
