#pragma once
// Makes and moves the display nodes of bones, by display type.
#include <functional>
#include <string>

#include "armature/ArmatureData.h"

namespace engine {
class Node;
}

namespace armature {

class Bone;
class Skin;
struct DecorativeDisplay;

// The particle layer installs these; without them a particle display has no node.
struct ParticleDisplayHooks {
    std::function<engine::Node*(const std::string& plistPath)> create;  // autoreleased, or null
    std::function<bool(engine::Node*)> isParticleSystem;
    std::function<void(engine::Node*)> reset;
};
void setParticleDisplayHooks(ParticleDisplayHooks hooks);
const ParticleDisplayHooks& particleDisplayHooks();

namespace DisplayFactory {

void createSpriteDisplay(Bone* bone, DecorativeDisplay* display);
void initSpriteDisplay(Bone* bone, DecorativeDisplay* display, const std::string& name, Skin* skin);
void createParticleDisplay(Bone* bone, DecorativeDisplay* display);
void updateDisplay(Bone* bone, bool dirty, float dt);
void updateParticleDisplay(Bone* bone, engine::Node* node, float dt);

}  // namespace DisplayFactory
}  // namespace armature
