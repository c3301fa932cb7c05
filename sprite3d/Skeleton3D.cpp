/*
 * Builds a bone tree from node records and lets further skins add their bones to it or take them
 * out again. Root bones are held in a retained list, and created bones are also entered in
 * boneMap_, which serves lookup by name and pose copying. addBones and removeSelected raise
 * generation_ after changing the tree, so a holder of bone pointers can tell that its view is out
 * of date. updateBoneMatrix walks down from the roots, so a bone must hang below a root to be
 * reached.
 */
#include "sprite3d/Skeleton3D.h"

#include <algorithm>

#include "engine/3d/Bundle3DData.h"

namespace engine {

Skeleton3D::~Skeleton3D() {
    boneMap_.clear();
    for (Bone3D* root : rootBones_) root->release();
}

Skeleton3D* Skeleton3D::create(const std::vector<std::unique_ptr<NodeData>>& nodeRecords) {
    auto* skeleton = new Skeleton3D();
    for (const auto& record : nodeRecords) {
        Bone3D* bone = skeleton->createBone3D(*record, 0);
        bone->resetPose();
        skeleton->addRoot(bone);
    }
    skeleton->autorelease();
    return skeleton;
}

// Roots enter the list only through here, so each has one retain, matched by a release in
// removeSelected or the destructor.
void Skeleton3D::addRoot(Bone3D* bone) {
    bone->retain();
    rootBones_.push_back(bone);
}

// Recurses before entering the bone itself, so children reach the map ahead of their parent: A
// with children B and C is set as B, C, A.
Bone3D* Skeleton3D::createBone3D(const NodeData& record, std::uint8_t skinTag) {
    Bone3D* bone = Bone3D::create(record.id);
    for (const auto& childRecord : record.children) {
        Bone3D* child = createBone3D(*childRecord, skinTag);
        if (!bone->hasChild(child)) bone->addChildBone(child);
        child->setParentBone(bone);
    }
    boneMap_.set(bone);
    bone->setRestPose(record.transform);
    bone->setSkinTag(skinTag);
    return bone;
}

void Skeleton3D::addBones(const std::vector<std::unique_ptr<NodeData>>& nodeRecords, std::uint8_t skinTag) {
    for (const auto& record : nodeRecords) {
        const auto root = std::find_if(rootBones_.begin(), rootBones_.end(),
                                       [&](const Bone3D* bone) { return bone->getName() == record->id; });
        // A root of the same name is shared between skins: its tree is kept, and only the missing
        // bones are added.
        if (root != rootBones_.end()) {
            mergeBone(*root, *record, skinTag);
            (*root)->resetPose();
            continue;
        }
        Bone3D* bone = createBone3D(*record, skinTag);
        bone->resetPose();
        addRoot(bone);
    }
    ++generation_;
}

// Bones already present keep their rest pose and skin tag; only newly created ones take the
// record's.
void Skeleton3D::mergeBone(Bone3D* bone, const NodeData& record, std::uint8_t skinTag) {
    std::vector<Bone3D*> unmatched;
    for (int i = 0; i < bone->getChildBoneCount(); ++i) unmatched.push_back(bone->getChildBoneByIndex(i));
    for (const auto& childRecord : record.children) {
        const auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                        [&](const Bone3D* child) { return child->getName() == childRecord->id; });
        if (match != unmatched.end()) {
            Bone3D* child = *match;
            // Each existing child is matched at most once. With one child "arm" and two records
            // "arm", the first merges into it and the second creates a new bone.
            unmatched.erase(match);
            mergeBone(child, *childRecord, skinTag);
            continue;
        }
        Bone3D* added = createBone3D(*childRecord, skinTag);
        if (!bone->hasChild(added)) bone->addChildBone(added);
        added->setParentBone(bone);
    }
}

void Skeleton3D::removeSelected(std::uint8_t skinTag, const std::vector<Bone3D*>& selected) {
    // The map and the parents keep every bone alive until the end of the frame.
    std::vector<Bone3D*> removedRoots;
    // Collected first, because erasing from rootBones_ inside this loop would invalidate its
    // iterators.
    for (Bone3D* root : rootBones_)
        if (isSelected(*root, skinTag)) removedRoots.push_back(root);
    for (Bone3D* root : removedRoots) {
        rootBones_.erase(std::find(rootBones_.begin(), rootBones_.end(), root));
        root->release();
    }
    // Roots were picked by isSelected, but unlinking follows this list, so both must describe the
    // same bones.
    for (Bone3D* bone : selected) {
        if (Bone3D* parent = bone->getParentBone()) parent->removeChildBone(bone);
        // A bone of another skin below a removed one must not keep a link to it.
        while (bone->getChildBoneCount() > 0) {
            Bone3D* child = bone->getChildBoneByIndex(bone->getChildBoneCount() - 1);
            // Becomes a root before it is unlinked, so the list's retain already holds it when the
            // parent lets go.
            if (!isSelected(*child, skinTag)) addRoot(child);
            bone->removeChildBone(child);
        }
        boneMap_.erase(bone);
    }
    ++generation_;
}

Skeleton3D* Skeleton3D::clone() const {
    auto* copy = new Skeleton3D();
    // Each cloned tree is given the copy's own map, and the roots keep their order.
    for (const Bone3D* root : rootBones_) copy->addRoot(root->cloneTree(copy->boneMap_));
    copy->autorelease();
    return copy;
}

// By name, a bone without a counterpart keeps its pose. Otherwise bones are paired by position in
// the two maps, which suits only skeletons filled in the same order; with 5 bones against 3, the
// last two stay as they are.
void Skeleton3D::copyBonePoses(const Skeleton3D& other, bool byName) {
    const auto& mine = boneMap_.bones();
    if (byName) {
        for (Bone3D* bone : mine)
            if (const Bone3D* source = other.getBoneByName(bone->getName())) bone->copyPoseFrom(*source);
        return;
    }
    const auto& theirs = other.boneMap_.bones();
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) mine[i]->copyPoseFrom(*theirs[i]);
}

void Skeleton3D::updateBoneMatrix() {
    // Roots have no parent bone, so their world matrices start from the identity.
    const Mat4 identity;
    for (Bone3D* root : rootBones_) root->updateWorldMatTree(identity);
}

}  // namespace engine
