/*
 * Holds references to a skin's bones and combines each bone's current world matrix with its
 * inverse bind pose into a palette, three rows per bone in bone order.
 */
#include "engine/3d/MeshSkin.h"

#include <algorithm>

namespace engine {

MeshSkin* MeshSkin::create(const std::vector<Bone3D*>& bones, const std::vector<Mat4>& invBindPose) {
    auto* skin = new MeshSkin();
    for (Bone3D* bone : bones) {
        if (!bone) continue;
        bone->retain();
        skin->bones_.push_back(bone);
    }
    skin->invBindPose_ = invBindPose;
    // Gives both arrays one length, since the palette loop indexes poses by bone without a check.
    skin->invBindPose_.resize(skin->bones_.size());
    skin->autorelease();
    return skin;
}

MeshSkin::~MeshSkin() {
    for (Bone3D* bone : bones_) bone->release();
}

int MeshSkin::getBoneIndex(const Bone3D* bone) const {
    const auto found = std::find(bones_.begin(), bones_.end(), bone);
    return found == bones_.end() ? -1 : static_cast<int>(found - bones_.begin());
}

Mat4 MeshSkin::getInvBindPose(const Bone3D* bone) const {
    const int index = getBoneIndex(bone);
    return index < 0 ? Mat4() : invBindPose_[static_cast<std::size_t>(index)];
}

const Vec4* MeshSkin::getMatrixPalette() {
    palette_.resize(std::size_t(getMatrixPaletteSize()));
    for (std::size_t b = 0; b < bones_.size(); ++b) {
        // The inverse bind pose applies first, then the bone's world matrix. Bone 2 fills rows 6
        // to 8.
        const Mat4 m = bones_[b]->getWorldMat() * invBindPose_[b];
        // Column-major m; row r of the transposed matrix is (m[r], m[4 + r], m[8 + r], m[12 + r]).
        for (int r = 0; r < 3; ++r) palette_[3 * b + std::size_t(r)] = {m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]};
    }
    // Points into palette_, so the next call overwrites the values.
    return palette_.data();
}

}  // namespace engine
