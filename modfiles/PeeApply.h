#pragma once
// Puts an effect material (pee) on the meshes of its name: material set-up, depth test, outline
// switch, UV animation, shadow casting, diffuse texture and render style.
#include <string>
#include <vector>

namespace engine {

class CPeeReader;
class Mesh;
class Sprite3D;

// The meshes of the pee's name in the sprite and its child sprites; false, with a line naming
// the resource, when there is none. Reverse runs the UV animation backwards.
bool applyPeeInternal(Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName, bool reverse);
// The same on a list of meshes already picked; true when a UV animation was set on them.
bool applyPeeToMeshes(const CPeeReader& pee, const std::vector<Mesh*>& meshes, bool reverse);

}  // namespace engine
