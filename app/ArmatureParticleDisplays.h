#pragma once
// The armatures' particle displays as quad particle systems (installed at start-up).

namespace engine {

void installArmatureParticleDisplays();

}  // namespace engine
