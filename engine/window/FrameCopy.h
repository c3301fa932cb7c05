#pragma once
// A copy of the last presented frame, kept on the GPU: the window's back buffer is blitted into
// it just before each present, because what a present leaves in the back buffer is undefined
// and many drivers (Mesa under Xvfb among them) answer the front buffer as black. Render thread
// only; its GL objects go with the context.
#include <cstdint>

namespace engine {

class FrameCopy {
public:
    // Copies the back buffer's lower-left width x height pixels.
    void keep(int width, int height);
    bool hasFrame() const { return width_ > 0 && height_ > 0; }
    // The lower-left width x height pixels of the kept frame as RGBA, bottom row first; pixels
    // beyond the kept frame are left as they are in `out`.
    void read(int width, int height, std::uint8_t* out) const;

private:
    unsigned framebuffer_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
