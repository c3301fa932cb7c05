#pragma once
// Puts an effect material (pee) on the meshes of its name: material set-up, depth test, outline
// switch, UV animation, shadows, diffuse texture and render style. Two roads share the steps and
// differ in the material lent to meshes without one, in the shadows and in the style.
#include <string>

namespace engine {

class CPeeReader;
class Sprite3D;

// Both take the meshes of the pee's name in the sprite and its owned child sprites; false, with a
// line naming the resource, when there is none. Reverse runs the UV animation backwards.

// The sprite's road, taken by mods and model emitters: meshes without a material share the first
// configured one, the pee's shadow switch makes its meshes receive the first live shadow map, and
// a style asking for alpha test switches it on for every mesh of the sprite tree.
bool applyPeeInternal(Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName, bool reverse);
// The pee reader's own road: meshes without a material share the last one met, and the shadow
// switch makes its meshes cast into the shadow maps, the sprite registering as a caster.
bool applyPeeCastingShadows(Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName, bool reverse);

}  // namespace engine
