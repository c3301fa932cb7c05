// The switch model materials set beside their textures.
#include "engine/3d/Mesh.h"

namespace engine {

void Mesh::setTransparentTexture(bool on) {
    if (on == transparentTexture_) return;
    transparentTexture_ = on;
    materialRefreshRequest_ = true;
    dropQuietDraw();
}

}  // namespace engine
