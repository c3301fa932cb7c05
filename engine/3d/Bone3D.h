#pragma once
// One bone of a 3D sprite's skeleton: rest and bind poses, local and world matrices, and this
// frame's weighted animation contributions, blended into the local matrix once per frame.
// Game thread.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

// One animation source's contribution to one bone for the current frame.
struct BoneBlendState {
    Vec3 localTranslate{0, 0, 0};
    Quaternion localRot{0, 0, 0, 1};
    Vec3 localScale{1, 1, 1};
    float weight = 1;
    const void* tag = nullptr;  // identifies the source; only compared
    bool isOverride = false;    // laid over the weighted average with its own weight
};

// A flat, 16-byte aligned array of contributions reused frame after frame; it grows like the
// engine's Vector.
class BlendStateArray {
public:
    explicit BlendStateArray(int step) : step_(step) {}
    BlendStateArray(const BlendStateArray&) = delete;
    BlendStateArray& operator=(const BlendStateArray&) = delete;
    ~BlendStateArray();

    // n <= 0 frees the storage; a smaller capacity cuts the count. False when allocation failed.
    bool reserve(int n);
    // The next slot (filled with defaults), growing when full; null when the storage cannot grow.
    BoneBlendState* append();
    void clear() { count_ = 0; }

    int size() const { return count_; }
    int capacity() const { return capacity_; }
    BoneBlendState& operator[](int i) { return items_[i]; }
    const BoneBlendState& operator[](int i) const { return items_[i]; }

private:
    int count_ = 0;
    int capacity_ = 0;
    int step_;
    BoneBlendState* items_ = nullptr;
};

class BoneMap;

class Bone3D : public Ref {
public:
    static Bone3D* create(const std::string& name);
    ~Bone3D() override;

    const std::string& getName() const { return name_; }

    // Records a contribution; a null channel is not given. A record with the same tag this
    // frame is updated in place instead.
    void setAnimationValue(const float* translate, const float* rotation, const float* scale, const void* tag,
                           float weight, bool clearFirst = false, bool isOverride = false);
    // Blends this frame's contributions into the local matrix (none: it stays) and empties them.
    void updateLocalMat();
    // Brings dirty ancestors and this bone up to date; then answers the stored world matrix.
    const Mat4& updateWorldMat();
    void updateWorldMatWithParent(const Mat4& parentWorld);
    void updateWorldMatTree(const Mat4& parentWorld);
    void setWorldMat(const Mat4& world) { world_ = world, worldDirty_ = false; }
    const Mat4& getWorldMat() const { return world_; }
    void resetPose();

    Bone3D* getParentBone() const { return parent_; }
    void setParentBone(Bone3D* parent) { parent_ = parent; }  // not retained
    int getChildBoneCount() const { return static_cast<int>(children_.size()); }
    Bone3D* getChildBoneByIndex(int index) const { return children_[static_cast<std::size_t>(index)]; }
    bool hasChild(const Bone3D* bone) const;
    // Retains the child; does not set its parent.
    void addChildBone(Bone3D* child);
    // Releases the child and clears its parent; false when it is not a child.
    bool removeChildBone(Bone3D* child);

    const Mat4& getLocalMat() const { return local_; }
    void setLocalMat(const Mat4& local) { local_ = local; }
    const Mat4& getRestPose() const { return restPose_; }
    void setRestPose(const Mat4& pose) { restPose_ = pose; }
    const Mat4& getInverseBindPose() const { return inverseBindPose_; }
    void setInverseBindPose(const Mat4& pose) { inverseBindPose_ = pose; }
    bool isWorldDirty() const { return worldDirty_; }
    bool getIgnoreParentScale() const { return ignoreParentScale_; }
    void setIgnoreParentScale(bool ignore) { ignoreParentScale_ = ignore; }
    std::uint8_t getSkinTag() const { return skinTag_; }
    void setSkinTag(std::uint8_t tag) { skinTag_ = tag; }
    const BlendStateArray& getBlendStates() const { return blendStates_; }

    // A deep copy of the subtree without the contributions, every copy entered into map.
    Bone3D* cloneTree(BoneMap& map) const;
    // Takes over poses, matrices, the scale flag and the skin tag (not the contributions).
    void copyPoseFrom(const Bone3D& other);

private:
    Bone3D();
    Mat4 composeWithParent(const Mat4& parentWorld) const;

    std::string name_;
    Mat4 inverseBindPose_;
    Mat4 restPose_;
    Bone3D* parent_ = nullptr;
    std::vector<Bone3D*> children_;  // retained
    bool worldDirty_ = true;
    bool ignoreParentScale_ = false;
    Mat4 world_;
    Mat4 local_;
    std::uint8_t skinTag_ = 0;
    BlendStateArray blendStates_{1};
};

// Name to bone, each entry retaining its bone; a later bone of a name replaces the earlier one.
class BoneMap {
public:
    BoneMap() = default;
    BoneMap(const BoneMap&) = delete;
    BoneMap& operator=(const BoneMap&) = delete;
    ~BoneMap() { clear(); }

    void set(Bone3D* bone);
    Bone3D* find(const std::string& name) const;
    // False when the bone is not the entry of its name.
    bool erase(Bone3D* bone);
    void clear();
    int size() const { return static_cast<int>(order_.size()); }
    // In insertion order.
    const std::vector<Bone3D*>& bones() const { return order_; }

private:
    std::vector<Bone3D*> order_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace engine
