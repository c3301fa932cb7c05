#pragma once
// CMotionStreak3D: the script type of the 3D motion streak; C_extend's initialiser places it in
// C_object.
namespace engine::bindings {

void defineMotionStreak3DType();

}  // namespace engine::bindings
