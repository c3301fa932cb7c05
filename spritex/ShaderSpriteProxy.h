#pragma once
// The render-thread twin of a shader sprite: the sprite twin plus the first material holder,
// which heads the chain of passes. Render thread only.
#include "engine/2d/SpriteProxy.h"
#include "spritex/MaterialHolderRT2D.h"

namespace engine {

class ShaderSpriteProxy : public SpriteProxy {
public:
    ~ShaderSpriteProxy() override { holder_.reset(); }
    MaterialHolderRT2D& holder() { return holder_; }
    // Record 95: one draw per holder of the chain.
    void drawWithMaterials(const std::uint8_t* record);

private:
    MaterialHolderRT2D holder_;
};

}  // namespace engine
