#pragma once
// CTexture2D's own method set (the type object belongs to the sprite bindings, which hand
// textures out): raw and image uploads, sampling parameters, sizes and pixel read-back.
namespace engine::bindings {

// Fills CTexture2D with its methods and its initialiser; runs after the sprite types.
void defineTexture2DType();

}  // namespace engine::bindings
