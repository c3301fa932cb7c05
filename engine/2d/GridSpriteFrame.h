#pragma once
// A texture-grid cell shown as a sprite frame: the frame keeps the cell's grid frame (so the
// cell stays taken while the frame lives) and takes the cell's rectangle on the grid's texture,
// also when an asynchronous load places the picture later. One frame per cell while it lives.
#include "engine/2d/SpriteFrame.h"

namespace engine {

class TextureGridFrame;

class GridSpriteFrame : public SpriteFrame {
public:
    // The cell's living frame, or null.
    static GridSpriteFrame* find(TextureGridFrame* cell);
    // A new frame for the cell; the caller owns its one reference.
    static GridSpriteFrame* create(TextureGridFrame* cell);
    // The cell is let go as soon as the last reference goes, so the grid cache can give the
    // cell back at once.
    void onRelease() override;
    ~GridSpriteFrame() override { onRelease(); }
    TextureGridFrame* getCell() const { return cell_; }

private:
    explicit GridSpriteFrame(TextureGridFrame* cell);
    void place();

    TextureGridFrame* cell_;
};

}  // namespace engine
