#pragma once
// One bone of an armature: a node whose pose follows its track (through its tween) and whose
// display manager says what is drawn for it. Every bone is a child node of its armature;
// the bone tree is kept apart, in each bone's child-bone list.
#include <memory>
#include <string>
#include <vector>

#include "armature/ArmatureData.h"
#include "armaturenode/Tween.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"

namespace armature {

class Armature;
class ColliderDetector;
class DisplayManager;

class Bone final : public engine::Node {
public:
    static Bone* create(const std::string& name = "");
    Bone();
    ~Bone() override;
    bool init() override { return init(""); }
    bool init(const std::string& name);

    // Retains the data; takes its name and Z order and rebuilds the display list from it.
    void setBoneData(BoneData* data);
    BoneData* getBoneData() const { return boneData_.get(); }
    void setArmature(Armature* armature);
    Armature* getArmature() const { return armature_; }
    void setChildArmature(Armature* armature);
    Armature* getChildArmature() const { return childArmature_; }
    Bone* getArmatureParentBone() const { return armatureParentBone_; }
    float getDataVersion() const { return dataVersion_; }

    void addChildBone(Bone* child);
    void removeChildBone(Bone* child, bool recursive);
    Bone* getParentBone() const { return parentBone_; }
    const std::vector<Bone*>& getChildBones() const { return childBones_; }

    DisplayManager* getDisplayManager() const { return displayManager_.get(); }
    Tween* getTween() const { return &tween_; }
    FrameFields& getTweenData() { return tweenData_; }
    const NodeTransform& getWorldInfo() const { return worldInfo_; }
    ColliderDetector* getColliderDetector() const;

    void addDisplay(engine::Node* node, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    // The display node (none, or the current one).
    engine::Node* getDisplayRenderNode() const;

    void setIgnoreMovementBoneData(bool ignore) { ignoreMovementBoneData_ = ignore; }
    bool isIgnoreMovementBoneData() const { return ignoreMovementBoneData_; }
    void setBlendFunc(const engine::SpriteBlendFunc& blend);
    const engine::SpriteBlendFunc& getBlendFunc() const { return blendFunc_; }
    void setBlendDirty(bool dirty) { blendDirty_ = dirty; }
    bool isBlendDirty() const { return blendDirty_; }
    void setTransformDirty(bool dirty) { transformDirty_ = dirty; }
    bool isTransformDirty() const { return transformDirty_; }
    // The bone's transform in armature space.
    const engine::Mat4& getNodeToArmatureTransform() const {
        if (worldTransformStale_) refreshWorldTransform();
        return worldTransform_;
    }
    engine::Mat4 getBoneNodeToWorldTransform() const;

    void setVisibleRecursively(bool visible);
    bool isPointInBoneRecursively(float x, float y) const;

    void update(float dt) override;
    // A bone in update order (each bone before its subtree): its parent's slot and how many
    // subtrees end with it (its own, its parent's, and so on up).
    struct OrderSlot {
        Bone* bone;
        int parent;
        int closes;
    };
    // The armature's bone pass: update without its recursion, over bones in update order.
    static void updateInOrder(const std::vector<OrderSlot>& order, float dt);
    // The display node's colour and opacity: the bone's displayed ones times the tween's.
    // The node's cascades call it once per change.
    void updateColor() override;
    // Refreshes the display with the transform marked dirty, as a display change needs.
    void refreshDisplayNow();

private:
    friend class DisplayManager;  // notes that the bone holds a display (hasDisplays_)

    // The entries of the armature-space matrix a pose sets; the others keep the identity's.
    struct PoseMatrix {
        float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
    };
    // Tells every armature up the tree that its bone order changed.
    void boneTreeChanged();
    void refreshWorldTransform() const;
    // The bone's own part of update, without its child bones. Inline into the passes (Bone.cpp
    // alone calls it).
    inline void updateOwn(float dt);

    // What every frame reads and writes comes first, in the order of use: the flags, links and
    // world pose fill the node's last line and the next (nodes start on a line), the tween's
    // step the line after them, and the pose the line after the tween. What only a bone with
    // displays reads follows.
    bool transformDirty_ = true;
    // Set while worldTransform_ lags poseMatrix_: the bone pass writes a bone without displays
    // (nothing holds a pointer to its matrix then) in poseMatrix_ alone.
    mutable bool worldTransformStale_ = false;
    // Set once the display manager held a display: until then the bone has nothing to show.
    bool hasDisplays_ = false;
    Bone* parentBone_ = nullptr;
    Bone* armatureParentBone_ = nullptr;
    DataPtr<BoneData> boneData_;
    float dataVersion_ = 0;
    NodeTransform worldInfo_;
    PoseMatrix poseMatrix_;
    mutable Tween tween_{this};  // handed out as the bone's own, also from a const bone
    FrameFields tweenData_;
    Armature* armature_ = nullptr;
    std::unique_ptr<DisplayManager> displayManager_;
    Armature* childArmature_ = nullptr;  // retained
    bool ignoreMovementBoneData_ = false;
    engine::SpriteBlendFunc blendFunc_;
    bool blendDirty_ = false;
    std::vector<Bone*> childBones_;  // retained
    mutable engine::Mat4 worldTransform_;
};

}  // namespace armature
