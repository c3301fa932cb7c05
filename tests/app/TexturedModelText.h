#pragma once
// The text of a small .c3t model for the program's 3D tests.
#include <string>

namespace apptest {

// One mesh whose vertices are position, normal and UV (eight numbers each), with the given
// members' JSON text: the vertex numbers, the parts, the materials and the nodes.
std::string texturedModelText(const std::string& vertices, const std::string& parts, const std::string& materials,
                              const std::string& nodes);

// A unit square at z 0.5 facing +z (normals +z), mesh "box" of node "crate", drawn with material
// "crate" whose repeating diffuse texture is skin.png; u grows to the right, v downwards.
std::string texturedSquareText();

}  // namespace apptest
