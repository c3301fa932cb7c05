#pragma once
// Makes and moves the display nodes of bones, by display type.
#include <string>

#include "armature/ArmatureData.h"

namespace engine {
class Node;
}

namespace armature {

class Bone;
class Skin;
struct DecorativeDisplay;

namespace DisplayFactory {

void createSpriteDisplay(Bone* bone, DecorativeDisplay* display);
void initSpriteDisplay(Bone* bone, DecorativeDisplay* display, const std::string& name, Skin* skin);
void createParticleDisplay(Bone* bone, DecorativeDisplay* display);
void updateDisplay(Bone* bone, bool dirty, float dt);
void updateParticleDisplay(Bone* bone, engine::Node* node, float dt);

}  // namespace DisplayFactory
}  // namespace armature
