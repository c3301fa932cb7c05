#pragma once
// CAdvanceSprite: the frame-animation sprite for scripts (its own methods, then the shader-sprite,
// Sprite and Node sets).
namespace engine::bindings {

void defineAdvanceSpriteType();

}  // namespace engine::bindings
