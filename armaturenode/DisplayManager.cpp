/*
 * Keeps a bone's list of display slots and shows at most one of them at a time. Every switch ends
 * in setCurrentDecorativeDisplay, which swaps the colliders, lets the old node go and dresses the
 * new one in the armature's draw settings. It does not touch displayIndex_, so the callers set
 * that themselves and must keep it in step. A shown node is retained twice, by its slot and as
 * renderNode_, while current_ is a bare pointer into displays_ and has to be dropped before its
 * slot is destroyed. Hit tests and boxes are worked out from the shown node on demand.
 */
#include "armaturenode/DisplayManager.h"

#include "armaturenode/Armature.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayFactory.h"
#include "armaturenode/Skin.h"
#include "armaturenode/Tween.h"
#include "engine/renderer/Texture2D.h"
#include "particles2d/ParticleSystemQuad.h"

namespace armature {
namespace {

// Types 0, 3 and 4, whose hit test and box come from the sprite's content size.
bool isImageType(int type) {
    return type == CS_DISPLAY_SPRITE || type == CS_DISPLAY_SPRITE_SLOT || type == CS_DISPLAY_SHADER_SPRITE_SLOT;
}

// The display data of the nearest slot before the last that has one.
DisplayData* earlierDisplayData(const std::vector<std::unique_ptr<DecorativeDisplay>>& displays) {
    // The size is cast before the subtraction, as an unsigned 1 - 2 would wrap. A list of one slot
    // starts at -1 and gives null.
    for (int i = static_cast<int>(displays.size()) - 2; i >= 0; --i)
        if (displays[static_cast<size_t>(i)]->displayData) return displays[static_cast<size_t>(i)]->displayData.get();
    return nullptr;
}

// The local transform of an image display's sprite space in armature space.
const engine::Mat4* imageTransform(engine::Node* node, const Bone* bone) {
    // A skin's node transform already has the bone's transform multiplied in; any other sprite is
    // placed by the bone's alone.
    if (auto* skin = dynamic_cast<Skin*>(node)) return &skin->getNodeTransform();
    return &bone->getNodeToArmatureTransform();
}

}  // namespace

// Starts from a fresh copy of contours_ each time, so repeated calls do not pile one transform on
// another.
void ColliderDetector::updateTransform(const engine::Mat4& transform) {
    placed_ = contours_;
    for (ContourData& contour : placed_)
        for (ContourVertex& v : contour.vertexList) {
            const engine::Vec3 p = transform.transformPoint({v.x, v.y, 0});
            v.x = p.x;
            v.y = p.y;
        }
}

DecorativeDisplay::~DecorativeDisplay() { setDisplay(nullptr); }

void DecorativeDisplay::setDisplay(engine::Node* node) {
    // Retained before the old one is released: setting the same node again must not destroy it
    // when the slot holds its last reference.
    if (node) node->retain();
    if (display) display->release();
    display = node;
}

// Gives back only the render node's own reference; the slots release theirs when displays_ is
// destroyed after this body.
DisplayManager::~DisplayManager() {
    if (renderNode_) renderNode_->release();
}

void DisplayManager::initDisplayList(BoneData* boneData) {
    // Must come before the clear, since current_ points into the list. Nothing is shown afterwards
    // until an index is chosen.
    setCurrentDecorativeDisplay(nullptr);
    displayIndex_ = -1;
    displays_.clear();
    if (!boneData) return;
    for (const DataPtr<DisplayData>& data : boneData->displayDataList) {
        auto display = std::make_unique<DecorativeDisplay>();
        display->displayData = data;
        // Stays valid after the move and after the vector grows: only the owning pointer moves,
        // not the slot it points to.
        DecorativeDisplay* slot = display.get();
        displays_.push_back(std::move(display));
        bone_->hasDisplays_ = true;
        switch (data->displayType) {
        case CS_DISPLAY_SPRITE:
            DisplayFactory::createSpriteDisplay(bone_, slot);
            break;
        case CS_DISPLAY_ARMATURE:
            slot->setDisplay(Armature::create(data->displayName, bone_));
            break;
        case CS_DISPLAY_PARTICLE:
            DisplayFactory::createParticleDisplay(bone_, slot);
            break;
        default:
            break;  // an empty slot, filled later by addDisplay
        }
    }
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(displays_.size())) return nullptr;
    return displays_[static_cast<size_t>(index)].get();
}

void DisplayManager::addDisplay(engine::Node* node, int index) {
    DecorativeDisplay* slot = getDecorativeDisplayByIndex(index);
    if (!slot) {
        displays_.push_back(std::make_unique<DecorativeDisplay>());
        slot = displays_.back().get();
        bone_->hasDisplays_ = true;
    }
    Armature* armature = bone_->getArmature();
    DataPtr<DisplayData> data;
    // The casts run from the most derived class down: a Skin is also a ShaderSprite, and that is
    // also a Sprite, so another order would give a skin the wrong type.
    if (auto* skin = dynamic_cast<Skin*>(node)) {
        skin->setBone(bone_);
        auto spriteData = makeData<SpriteDisplayData>(CS_DISPLAY_SPRITE, skin->getDisplayName());
        // The new skin inherits an offset: from the data its slot already had, or else from the
        // nearest earlier slot with data. After an append that makes four slots, the search begins
        // at index 2.
        const DisplayData* source = slot->displayData ? slot->displayData.get() : earlierDisplayData(displays_);
        // The cast gives null for no source or for data of another kind, and the offset then keeps
        // its default.
        if (auto* earlier = dynamic_cast<const SpriteDisplayData*>(source)) spriteData->skinData = earlier->skinData;
        DisplayFactory::initSpriteDisplay(bone_, slot, skin->getDisplayName(), skin);
        skin->setSkinData(spriteData->skinData);
        data = std::move(spriteData);
    } else if (dynamic_cast<engine::ShaderSprite*>(node)) {
        data = makeData<SpriteDisplayData>(CS_DISPLAY_SHADER_SPRITE_SLOT, "");
    } else if (dynamic_cast<engine::Sprite*>(node)) {
        data = makeData<SpriteDisplayData>(CS_DISPLAY_SPRITE_SLOT, "");
    } else if (dynamic_cast<engine::ParticleSystemQuad*>(node)) {
        data = makeData<ParticleDisplayData>("");
        // This reference keeps the node alive while it leaves its parent. autorelease returns it
        // later, after the slot has taken its own.
        node->retain();
        node->removeFromParentAndCleanup(true);
        if (armature) node->setParent(armature);
        node->autorelease();
    } else if (auto* nested = dynamic_cast<Armature*>(node)) {
        data = makeData<ArmatureDisplayData>(nested->getName());
        nested->setParentBone(bone_);
    } else {
        data = makeData<DisplayData>(kDisplayNone, "");
    }
    slot->setDisplay(node);
    slot->displayData = std::move(data);
    // The index is looked up because an append ignores the one passed in: with two slots, index 9
    // fills slot 2.
    const int filled = static_cast<int>(std::find_if(displays_.begin(), displays_.end(),
                                                     [slot](const auto& d) { return d.get() == slot; }) -
                                        displays_.begin());
    if (filled == displayIndex_) {
        // Without this reset changeDisplayWithIndex would see the same index and return, leaving
        // the replaced node on show.
        displayIndex_ = -1;
        changeDisplayWithIndex(filled, false);
    }
}

void DisplayManager::removeDisplay(int index) {
    if (index < 0 || index >= static_cast<int>(displays_.size())) return;
    if (forced_ && index == forcedIndex_) {
        forced_ = false;
        forcedIndex_ = -1;
    }
    // The shown slot is let go before the erase below destroys it, or current_ would dangle.
    if (index == displayIndex_) {
        setCurrentDecorativeDisplay(nullptr);
        displayIndex_ = -1;
    } else if (index < displayIndex_) {
        --displayIndex_;  // the shown slot moves down with the others
    }
    displays_.erase(displays_.begin() + index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    // Stored before any early return, so a call with force false lifts an earlier force even when
    // the index stays the same.
    forced_ = force;
    // With three slots, 3 and 7 both become -1, which means show nothing.
    if (index >= static_cast<int>(displays_.size())) index = -1;
    if (index < -1) index = -1;  // any other negative index would be stored and read as a slot
    if (force) forcedIndex_ = index;
    if (index == displayIndex_) return;
    if (index >= 0) {
        Armature* armature = bone_->getArmature();
        const Tween* tween = bone_->getTween();
        // While the animation plays, a bone whose tween has no track keeps what it shows. Hiding
        // with -1 skips this test, and the force flag and forced index are already stored.
        if (armature && tween && !tween->hasTrack() && armature->getAnimation()->isPlaying()) return;
    }
    displayIndex_ = index;
    if (index >= 0)
        setCurrentDecorativeDisplay(displays_[static_cast<size_t>(index)].get());
    else
        hideCurrent();
}

// The first slot of that name wins. When none matches, nothing changes, not even the force flag.
void DisplayManager::changeDisplayWithName(const std::string& name, bool force) {
    for (size_t i = 0; i < displays_.size(); ++i)
        if (displays_[i]->displayData && displays_[i]->displayData->displayName == name) {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
}

void DisplayManager::hideForFrame() {
    // Set directly and not through changeDisplayWithIndex, which would clear the force. The index
    // now differs from the forced one, which is how Tween::arriveKeyFrame knows to bring the
    // forced display back.
    displayIndex_ = -1;
    hideCurrent();
}

void DisplayManager::hideCurrent() {
    if (renderNode_) renderNode_->removeFromParentAndCleanup(true);
    setCurrentDecorativeDisplay(nullptr);
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* display) {
    // Off first, then on, so passing the current slot again leaves its collider active.
    if (current_ && current_->colliderDetector) current_->colliderDetector->setActive(false);
    if (display && display->colliderDetector) display->colliderDetector->setActive(true);

    engine::Color3B color = bone_->getDisplayedColor();
    std::uint8_t opacity = bone_->getDisplayedOpacity();
    Armature* armature = bone_->getArmature();
    if (engine::Node* previous = renderNode_) {
        // The new node takes over the look of the one it replaces; the bone's own colour and
        // opacity serve only when nothing was shown.
        color = previous->getDisplayedColor();
        opacity = previous->getDisplayedOpacity();
        if (dynamic_cast<Armature*>(previous)) bone_->setChildArmature(nullptr);
        // Cleared before the node is detached and released, so the member never points at a
        // destroyed node.
        renderNode_ = nullptr;
        previous->removeFromParentAndCleanup(true);
        previous->release();
        if (armature) armature->setBoundingBoxDirty();
    }
    current_ = display;
    engine::Node* node = display ? display->display : nullptr;
    if (!node) {
        displayType_ = kDisplayNone;
        return;
    }
    renderNode_ = node;
    bone_->hasDisplays_ = true;
    // Keeps the shown node alive when addDisplay replaces it in its slot, until the switch above
    // releases it.
    node->retain();
    if (auto* nested = dynamic_cast<Armature*>(node)) {
        bone_->setChildArmature(nested);
        nested->setParentBone(bone_);
    } else if (auto* particles = dynamic_cast<engine::ParticleSystemQuad*>(node)) {
        particles->resetSystem();
    }
    node->setColor(color);
    node->setOpacity(opacity);
    // visible_ outlives a switch, so a display hidden by setVisible stays hidden when another
    // takes its place.
    node->setVisible(visible_);
    displayType_ = display->displayData ? display->displayData->displayType : kDisplayNone;
    if (armature) {
        node->setGlobalZOrder(armature->getGlobalZOrder());
        node->setPositionZ(armature->getPositionZ());
        node->setDrawOrderKey(armature->getDrawOrderKey(), true);
        node->setCameraMask(armature->getCameraMask(), true);
        // The type is tested as well as the class, so only slots of type 0 or 4 get the armature's
        // colour effect.
        if (displayType_ == CS_DISPLAY_SPRITE || displayType_ == CS_DISPLAY_SHADER_SPRITE_SLOT)
            if (auto* sprite = dynamic_cast<engine::ShaderSprite*>(node)) armature->applyColorEffect(sprite);
        armature->setBoundingBoxDirty();
    }
}

void DisplayManager::setVisible(bool visible) {
    if (!renderNode_) return;
    visible_ = visible;
    renderNode_->setVisible(visible);
}

bool DisplayManager::containPoint(float x, float y) const {
    if (!visible_ || !current_ || !isImageType(displayType_)) return false;
    auto* sprite = dynamic_cast<engine::Sprite*>(renderNode_);
    const Armature* armature = bone_->getArmature();
    if (!sprite || !armature) return false;
    engine::Texture2D* texture = sprite->getTexture();
    if (!texture || texture->getResState() != engine::Texture2D::kResLoaded) return false;
    const engine::Mat4 toWorld = armature->getNodeToWorldTransform() * *imageTransform(sprite, bone_);
    // The point is taken back into the sprite's own space and tested there, so rotation and skew
    // need no special case. For a 40 by 20 sprite, local (12, 5) is a hit and (41, 5) is not.
    const engine::Vec3 local = toWorld.inverse().transformPoint({x, y, 0});
    const engine::Size size = sprite->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint({local.x, local.y});
}

engine::Rect DisplayManager::getBoundingBox() const {
    if (!renderNode_) return {};
    // A nested armature's box goes through its own parent transform first and then the bone's.
    if (auto* nested = dynamic_cast<Armature*>(renderNode_))
        return engine::transformedRectBounds(bone_->getNodeToArmatureTransform() * nested->getNodeToParentTransform(),
                                             nested->getCachedBoundingBox());
    if (isImageType(displayType_) && dynamic_cast<engine::Sprite*>(renderNode_)) {
        const engine::Size size = renderNode_->getContentSize();
        return engine::transformedRectBounds(*imageTransform(renderNode_, bone_),
                                             engine::Rect(0, 0, size.width, size.height));
    }
    return renderNode_->getBoundingBox();
}

}  // namespace armature
