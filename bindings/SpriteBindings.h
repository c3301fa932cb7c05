#pragma once
// CSprite and the Sprite method set; CTexture2D as the sprites and the texture cache hand
// textures to scripts (its own method set belongs to the texture bindings: here the base set).
#include "bindings/BindingTypes.h"

namespace engine {
class Texture2D;
}

namespace engine::bindings {

extern PyTypeObject CSpriteType;
extern PyTypeObject CTexture2DType;

const PyMethodDef* spriteSet();

// A texture by the return rule: an existing wrapper, or a new entrusted CTexture2D that holds
// its reference through the texture's eviction list.
PyObject* wrapTexture(Texture2D* texture);

// "ERROR:<call>:<file> failed!, py stack:\n: <the script's stack>": a sprite (or sheet) the
// script asked to make from a file that gave none, named with the script line that asked.
void logFileCreationFailed(const char* call, const char* file);

// Runs the call with the default alpha pixel format replaced when pixelFormat is 0 or more,
// and puts the former default back afterwards.
template <class F>
auto withPixelFormat(int pixelFormat, F&& call);

void defineSpriteTypes();

}  // namespace engine::bindings

#include "engine/renderer/Texture2D.h"

template <class F>
auto engine::bindings::withPixelFormat(int pixelFormat, F&& call) {
    if (pixelFormat < 0) return call();
    const int previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(pixelFormat);
    auto result = call();
    Texture2D::setDefaultAlphaPixelFormat(previous);
    return result;
}
