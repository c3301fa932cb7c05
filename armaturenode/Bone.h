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
    // Handed out for writing: the fields the world info copies may change, so the next pass
    // that works the bone copies them again.
    FrameFields& getTweenData() {
        tweenDataWritten_ = true;
        return tweenData_;
    }
    const FrameFields& getTweenData() const { return tweenData_; }
    // The pass's position, skews and scales, with the other fields as the tween data had them
    // when the pass last worked the bone.
    NodeTransform getWorldInfo() const;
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
    friend class Tween;           // eases the pose in place and keeps its cold state here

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

    // What every frame reads and writes comes first, in the order of use: the flags, links,
    // world pose and matrix, the tween and the pose's fields its step reads fill the node's
    // last line and the two after it (nodes start on a line). What only a bone with displays,
    // a new track or a read of the world info needs follows.
    bool transformDirty_ = true;
    // Set while worldTransform_ lags poseMatrix_: the bone pass writes a bone without displays
    // (nothing holds a pointer to its matrix then) in poseMatrix_ alone.
    mutable bool worldTransformStale_ = false;
    // Set once the display manager held a display: until then the bone has nothing to show.
    bool hasDisplays_ = false;
    // Bits of one byte, so that the links start right after the flags. The data version is at
    // least 0.3: the setup pose adds to the tween's.
    bool addsSetup_ : 1 = false;
    // Set while the world info's copied fields may lag the tween data.
    bool tweenDataWritten_ : 1 = false;
    Bone* parentBone_ = nullptr;
    Bone* armatureParentBone_ = nullptr;
    DataPtr<BoneData> boneData_;
    // The world info the passes read; its position is the matrix's.
    struct WorldPose {
        float skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    };
    WorldPose worldPose_;
    PoseMatrix poseMatrix_;
    mutable Tween tween_{this};  // handed out as the bone's own, also from a const bone
    FrameFields tweenData_;
    // The tween data as the pass that last worked the bone copied it: the world info's other fields.
    NodeTransform worldCopy_;
    TweenColdState tweenCold_;
    float dataVersion_ = 0;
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
