#pragma once
// Animation-set gfx effects (type 12): the node made from a block's arguments and the settings
// its arguments and "AnimEff3DInit" lines give it.
#include <string>
#include <vector>

namespace Eff3D {
class Effect3D;
}

namespace engine::extension {

// Effect3D::create, then the file with the pixel format (second argument, when not negative),
// the reversed (third, default 1) and disable-independent (fourth, default 0) flags; forced 2D
// and paused; the fifth argument on take the settings. Null when the file does not load.
Eff3D::Effect3D* createAnimEffect(const std::vector<std::string>& arguments);

// In order, "-" skipping one: auto-removal, translation only, draw layer, bloom, own clock,
// the direction-camera and ribbon UV schemes (low 8 bits).
void applyAnimEffectSettings(Eff3D::Effect3D& effect, const std::vector<std::string>& values, std::size_t first);

}  // namespace engine::extension
