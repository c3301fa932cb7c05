/*
 * Creates the sprite and particle displays of a bone and keeps the shown one in line with the
 * bone's pose. Creation fills a decorative display with its node and, for a texture with contours,
 * a collider. updateDisplay() then runs from the bone's pass, after the pose has been worked out,
 * and treats the node according to its display type.
 */
#include "armaturenode/DisplayFactory.h"

#include "armature/ArmatureDataManager.h"
#include "armaturenode/Armature.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayManager.h"
#include "armaturenode/Skin.h"
#include "particles2d/ParticleSystemQuad.h"

namespace armature {
namespace {

std::string withoutExtension(const std::string& name) {
    // Cuts at the last dot: "arm.left.png" gives "arm.left", and a name without a dot stays whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

namespace DisplayFactory {

void createSpriteDisplay(Bone* bone, DecorativeDisplay* display) {
    const std::string& displayName = display->displayData->displayName;
    const std::string name = withoutExtension(displayName);
    Skin* skin = name.empty() ? Skin::create() : Skin::createWithSpriteFrameName(name + ".png");
    display->setDisplay(skin);
    if (!skin) return;
    skin->setBone(bone);
    initSpriteDisplay(bone, display, displayName, skin);
    if (Armature* armature = bone->getArmature()) {
        const ArmatureData* data = armature->getArmatureData();
        auto* spriteData = dynamic_cast<SpriteDisplayData*>(display->displayData.get());
        // From data version 0.3 on, Bone adds the setup pose to the tween's, and the skin takes
        // its own offset. For older data the bone leaves the setup pose out, so the skin carries
        // it instead. The limit must match the one in Bone::setArmature().
        if (data && data->dataVersion >= 0.3f && spriteData)
            skin->setSkinData(spriteData->skinData);
        else if (bone->getBoneData())
            skin->setSkinData(bone->getBoneData()->transform);
    }
}

void initSpriteDisplay(Bone*, DecorativeDisplay* display, const std::string& name, Skin* skin) {
    const TextureData* texture = ArmatureDataManager::getInstance()->getTextureData(withoutExtension(name));
    // A texture without data keeps the skin's anchor as it was and gets no collider.
    if (!texture) return;
    skin->setAnchorPoint({texture->pivotX, texture->pivotY});
    if (!texture->contourDataList.empty())
        display->colliderDetector = std::make_unique<ColliderDetector>(texture->contourDataList);
}

void createParticleDisplay(Bone* bone, DecorativeDisplay* display) {
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(display->displayData->displayName, false);
    if (!system) return;  // the file did not load: the slot stays empty
    system->removeFromParentAndCleanup(true);
    if (Armature* armature = bone->getArmature()) system->setParent(armature);
    display->setDisplay(system);
}

void updateParticleDisplay(Bone* bone, engine::Node* node, float dt) {
    // Position and scale come from the bone's armature-space pose; its skews are not passed on.
    const NodeTransform& world = bone->getWorldInfo();
    node->setPosition(world.x, world.y);
    node->setScaleX(world.scaleX);
    node->setScaleY(world.scaleY);
    node->update(dt);
}

void updateDisplay(Bone* bone, bool dirty, float dt) {
    DisplayManager* manager = bone->getDisplayManager();
    engine::Node* node = manager->getDisplayRenderNode();
    // Needed here as well as in the bone's pass, since Bone::refreshDisplayNow() calls without
    // checking for a node.
    if (!node) return;
    switch (manager->getDisplayRenderNodeType()) {
    case CS_DISPLAY_SPRITE:
        // A sprite has nothing to advance with time, so an unchanged transform costs no work.
        if (dirty) static_cast<Skin*>(node)->updateArmatureTransform();
        break;
    case CS_DISPLAY_ARMATURE:
        node->sortAllChildren();
        // Runs even when the bone has not moved, because the nested armature has its own animation
        // to advance; a refresh with dt 0 leaves its time alone.
        node->update(dt);
        break;
    case CS_DISPLAY_PARTICLE:
        updateParticleDisplay(bone, node, dt);
        break;
    case CS_DISPLAY_SPRITE_SLOT:
    case CS_DISPLAY_SHADER_SPRITE_SLOT:
        // The getter brings the bone's matrix up to date first if the pass left it stale.
        if (dirty) static_cast<engine::Sprite*>(node)->setBoneTransform(bone->getNodeToArmatureTransform());
        break;
    default:
        node->setAdditionalTransform(&bone->getNodeToArmatureTransform());
        break;
    }
    if (!dirty) return;
    DecorativeDisplay* current = manager->getCurrentDecorativeDisplay();
    if (current && current->colliderDetector) {
        auto* skin = dynamic_cast<Skin*>(node);
        // Follows the switch, so a skin has already taken the new pose when its transform is read.
        // Other nodes have no transform of that kind, and the collider uses the bone's.
        current->colliderDetector->updateTransform(skin ? skin->getNodeTransform() : bone->getNodeToArmatureTransform());
    }
}

}  // namespace DisplayFactory
}  // namespace armature
