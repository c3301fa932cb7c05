#pragma once
// Start-up of the script types of textures, images, texture grids, colour tables, XML, UTF-8
// strings and RSA: fills each type and gives it its place in C_object. Runs after the sprite
// types (CTexture2D gets its own method set here) and before C_object is created.
namespace engine::bindings {

void defineResourceBindingTypes();

}  // namespace engine::bindings
