#pragma once
// CShaderSprite (the shader-sprite method set) and CShaderSpriteFrame.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CShaderSpriteType;
extern PyTypeObject CShaderSpriteFrameType;

// The 25 own methods of CShaderSprite (also used by the types built on shader sprites).
const PyMethodDef* shaderSpriteSet();

void defineShaderSpriteTypes();

}  // namespace engine::bindings
