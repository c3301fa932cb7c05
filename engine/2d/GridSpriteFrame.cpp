/*
 * Ties a sprite frame to a texture-grid cell and keeps a map from cell to frame, so that find can
 * return the living one. The constructor retains and registers the cell, and onRelease undoes
 * both.
 */
#include "engine/2d/GridSpriteFrame.h"

#include <unordered_map>

#include "engine/renderer/TextureGridCache.h"

namespace engine {

namespace {
// Game thread only, like the grid cache.
std::unordered_map<TextureGridFrame*, GridSpriteFrame*>& livingFrames() {
    static std::unordered_map<TextureGridFrame*, GridSpriteFrame*> frames;
    return frames;
}
}  // namespace

GridSpriteFrame* GridSpriteFrame::find(TextureGridFrame* cell) {
    const auto it = livingFrames().find(cell);
    return it == livingFrames().end() ? nullptr : it->second;
}

GridSpriteFrame* GridSpriteFrame::create(TextureGridFrame* cell) { return new GridSpriteFrame(cell); }

GridSpriteFrame::GridSpriteFrame(TextureGridFrame* cell) : cell_(cell) {
    cell_->retain();
    livingFrames()[cell_] = this;
    // A cell already loaded is placed now; the listener covers a placement that comes later.
    if (cell_->isLoaded()) place();
    cell_->setPlacementListener([this](const GridPlacement&) { place(); });
}

void GridSpriteFrame::onRelease() {
    // The destructor calls this again, and the null cell makes that second call do nothing.
    if (!cell_) return;
    // The listener captures this, so it must go before the frame does.
    cell_->setPlacementListener({});
    livingFrames().erase(cell_);
    cell_->release();
    cell_ = nullptr;
}

void GridSpriteFrame::place() {
    const GridRect& r = cell_->getPlacement().rect;
    const Rect pixels(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                      static_cast<float>(r.height));
    initWithTexture(cell_->getGrid(), pixels, false, Vec2(), pixels.size);
}

}  // namespace engine
