#pragma once
// The texts of small models (.c3t and .obj) for the program's 3D tests.
#include <string>

namespace apptest {

// One mesh whose vertices are position, normal and UV (eight numbers each), with the given
// members' JSON text: the vertex numbers, the parts, the materials and the nodes.
std::string texturedModelText(const std::string& vertices, const std::string& parts, const std::string& materials,
                              const std::string& nodes);

// A unit square at z 0.5 facing +z (normals +z), mesh "box" of node "crate", drawn with material
// "crate" whose repeating diffuse texture is skin.png; u grows to the right, v downwards.
std::string texturedSquareText();

// A cube one unit wide centred on its origin, as .obj text. With a material name it uses that
// material of cube.mtl and every corner takes the middle of the texture.
std::string cubeObjText(const std::string& material = "");

}  // namespace apptest
