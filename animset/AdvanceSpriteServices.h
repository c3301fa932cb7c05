#pragma once
// Gives C_sys's advance-sprite functions the configuration cache (start-up, once).
namespace engine {

void installAdvanceSpriteServices();

}  // namespace engine
