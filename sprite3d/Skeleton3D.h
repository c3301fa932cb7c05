#pragma once
// The bone tree of one 3D sprite, built from a model's skeleton node records, grown and shrunk
// by extra skins, cloned with its sprite. Bones are found by name; the name map iterates in
// insertion order so that two skeletons built alike pair their bones by position. Game thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Bone3D.h"
#include "engine/base/Ref.h"

namespace engine {

class NodeData;

class Skeleton3D : public Ref {
public:
    static Skeleton3D* create(const std::vector<std::unique_ptr<NodeData>>& nodeRecords);
    ~Skeleton3D() override;

    Bone3D* createBone3D(const NodeData& record, std::uint8_t skinTag);
    void addBones(const std::vector<std::unique_ptr<NodeData>>& nodeRecords, std::uint8_t skinTag);
    void mergeBone(Bone3D* bone, const NodeData& record, std::uint8_t skinTag);
    // Tag 0 removes every bone an extra skin added, another tag that skin's bones; surviving
    // bones below a removed one become roots. Each removed bone is passed to onRemoved.
    template <typename OnRemoved>
    void removeBonesByTag(std::uint8_t skinTag, OnRemoved&& onRemoved);
    void removeBonesByTag(std::uint8_t skinTag) {
        removeBonesByTag(skinTag, [](Bone3D*) {});
    }
    Skeleton3D* clone() const;
    // byName false pairs the n-th bones of the two name maps.
    void copyBonePoses(const Skeleton3D& other, bool byName);

    Bone3D* getBoneByName(const std::string& name) const { return boneMap_.find(name); }
    int getRootCount() const { return static_cast<int>(rootBones_.size()); }
    Bone3D* getRootBone(int index) const { return rootBones_[static_cast<std::size_t>(index)]; }
    const BoneMap& getBoneMap() const { return boneMap_; }
    void updateBoneMatrix();
    // Bumped by every change of the bone set, so holders of raw bone pointers know to rebind.
    std::uint32_t getGeneration() const { return generation_; }

private:
    Skeleton3D() = default;
    void addRoot(Bone3D* bone);
    static bool isSelected(const Bone3D& bone, std::uint8_t skinTag) {
        return skinTag == 0 ? bone.getSkinTag() != 0 : bone.getSkinTag() == skinTag;
    }
    void removeSelected(std::uint8_t skinTag, const std::vector<Bone3D*>& selected);

    BoneMap boneMap_;
    std::vector<Bone3D*> rootBones_;  // retained
    std::uint32_t generation_ = 0;
};

template <typename OnRemoved>
void Skeleton3D::removeBonesByTag(std::uint8_t skinTag, OnRemoved&& onRemoved) {
    if (rootBones_.empty()) return;
    std::vector<Bone3D*> selected;
    for (Bone3D* bone : boneMap_.bones())
        if (isSelected(*bone, skinTag)) selected.push_back(bone);
    for (Bone3D* bone : selected) onRemoved(bone);
    removeSelected(skinTag, selected);
}

}  // namespace engine
