#pragma once
// All frames of an animated GIF side by side in one RGBA8888 texture, with one sprite frame
// per GIF frame in file order: a short-lived carrier that frame-animation sprites take their
// frames from. The frames' display times are not kept; the animation plays at its own rate.
#include <memory>
#include <string>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Where N frames of W x H pixels lie in the sheet: cols = the smallest whole number with
// cols x cols >= N, rows = N / cols rounded up; frame k at column k % cols, row k / cols,
// measured from the sheet's top-left corner.
struct GifSheetLayout {
    int columns = 0, rows = 0;
    int width = 0, height = 0;
    std::vector<Rect> frames;
};
GifSheetLayout layoutGifSheet(int frameCount, int frameWidth, int frameHeight);

class GifSprite {
public:
    // Null when the file cannot be read, is not a GIF, or a frame fails to decode.
    static std::unique_ptr<GifSprite> spriteWithGif(const std::string& path);
    ~GifSprite();

    // False also when the sheet is too large to allocate or its texture cannot be made.
    bool initWithGif(const std::string& path);
    Texture2D* getTexture() const { return texture_; }
    // Each held once here; on the sheet's texture, rectangles from its top-left corner.
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }

private:
    void clear();

    Texture2D* texture_ = nullptr;  // one reference, shared by every frame
    std::vector<SpriteFrame*> frames_;
};

}  // namespace engine
