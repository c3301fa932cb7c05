#pragma once
// CDrawNode3D: the script type of the 3D draw node; C_extend's initialiser places it in C_object.
namespace engine::bindings {

void defineDrawNode3DType();

}  // namespace engine::bindings
