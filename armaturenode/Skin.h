#pragma once
// A bone's image: a shader sprite (so the armature's light, HSL and custom effects reach it)
// whose quad is computed in armature space: the bone's transform times the skin's own offset.
#include <string>

#include "armature/ArmatureData.h"
#include "spritex/ShaderSprite.h"

namespace armature {

class Armature;
class Bone;

class Skin : public engine::ShaderSprite {
public:
    static Skin* create();
    ~Skin() override;
    // Null when the sprite-frame cache has no frame of that name.
    static Skin* createWithSpriteFrameName(const std::string& name);
    bool initWithFile(const std::string& file);

    // The skin's offset from its bone; makes the skin transform.
    void setSkinData(const NodeTransform& data);
    const NodeTransform& getSkinData() const { return skinData_; }
    // Also takes the bone's armature when it has one.
    void setBone(Bone* bone);
    // Null once the bone or the armature is gone.
    Bone* getBone() const;
    Armature* getArmature() const;
    const std::string& getDisplayName() const { return displayName_; }
    void setDisplayName(const std::string& name) { displayName_ = name; }

    // Node transform := the bone's transform in armature space x the skin transform.
    void updateArmatureTransform();
    // The quad in armature space (all zero while hidden).
    void updateTransform() override;
    const engine::Mat4& getNodeTransform() const { return nodeTransform_; }
    engine::Mat4 getSkinNodeToWorldTransform() const;
    // In armature space.
    engine::Rect getBoundingBox() const override;

private:
    NodeTransform skinData_;
    // Held weakly: the bone holds the skin, and another bone's display may still hold a skin
    // after its own bone has gone.
    engine::WeakRef* bone_ = nullptr;
    engine::WeakRef* armature_ = nullptr;
    engine::Mat4 skinTransform_;
    engine::Mat4 nodeTransform_;
    std::string displayName_;
};

}  // namespace armature
