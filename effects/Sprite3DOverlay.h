#pragma once
// The overlay target an effect finds when its node hangs under a 3D sprite: the overlay goes on
// every mesh of the sprite's tree, the sprites on its attach nodes included; its parameters go
// to the tree's own meshes.
#include "effects/Effect.h"

namespace engine {
class Sprite3D;
}

namespace Eff3D {

class Sprite3DOverlay : public OverlaySprite {
public:
    explicit Sprite3DOverlay(engine::Sprite3D& sprite) : sprite_(sprite) {}
    void enableOverlayTechnique(COverlayEmitterRes* overlay) override;
    void setOverlayParams(engine::Vec4 colour, engine::Vec4 uvScaleOffset, float threshold) override;
    engine::Sprite3D& sprite() const { return sprite_; }

private:
    engine::Sprite3D& sprite_;
};

}  // namespace Eff3D
