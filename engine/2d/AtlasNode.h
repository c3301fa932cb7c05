#pragma once
// Equally sized cells of one texture drawn from a buffer-less atlas: the twin hands its quad
// copy to the renderer's quad batching, so atlas nodes with the same texture, program and
// blend draw together. Subclasses fill the quads (LabelAtlas). Game thread.
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"

namespace engine {

class AtlasNodeProxy;
class Texture2D;
class TextureAtlas;

class AtlasNode : public Node {
public:
    AtlasNode() = default;
    ~AtlasNode() override;

    // False (nothing made) without texture or cell size.
    bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);
    void calculateMaxItems();
    void updateBlendFunc();
    virtual void updateAtlasValues() {}

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    // The colour as set while opacity modifies RGB, else the node's.
    Color3B getAtlasColor() const;
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void updateColor() override {}

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const;
    void setBlendFunc(const SpriteBlendFunc& blend) { blend_ = blend; }
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }
    void setIgnoreContentScaleFactor(bool ignore) { ignoreContentScaleFactor_ = ignore; }
    TextureAtlas* getTextureAtlas() const { return atlas_; }
    int getItemsPerRow() const { return itemsPerRow_; }
    int getItemsPerColumn() const { return itemsPerColumn_; }
    int getQuadsToDraw() const { return quadsToDraw_; }
    void setQuadsToDraw(int count) { quadsToDraw_ = count; }
    AtlasNodeProxy* getProxy() const { return proxy_; }

protected:
    AtlasNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    int itemsPerRow_ = 0;
    int itemsPerColumn_ = 0;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    Color3B colorUnmodified_{255, 255, 255};
    TextureAtlas* atlas_ = nullptr;
    bool opacityModifyRGB_ = true;
    SpriteBlendFunc blend_;
    int quadsToDraw_ = 0;
    bool ignoreContentScaleFactor_ = false;
};

}  // namespace engine
