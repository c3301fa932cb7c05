#pragma once
// A mesh's skin: bones with their inverse bind poses, answering the matrix palette, three
// transposed rows of (world x inverse bind pose) per bone. Game thread.
#include <string>
#include <vector>

#include "engine/3d/Bone3D.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class MeshSkin : public Ref {
public:
    // Retains the bones; a missing pose is the identity.
    static MeshSkin* create(const std::vector<Bone3D*>& bones, const std::vector<Mat4>& invBindPose);
    ~MeshSkin() override;

    int getBoneCount() const { return static_cast<int>(bones_.size()); }
    Bone3D* getBoneByIndex(int index) const { return bones_[static_cast<std::size_t>(index)]; }
    int getBoneIndex(const Bone3D* bone) const;
    // Identity for a bone that is not in the skin.
    Mat4 getInvBindPose(const Bone3D* bone) const;
    int getMatrixPaletteSize() const { return 3 * getBoneCount(); }
    // Recomputed from the bones' current world matrices.
    const Vec4* getMatrixPalette();

private:
    std::vector<Bone3D*> bones_;
    std::vector<Mat4> invBindPose_;
    std::vector<Vec4> palette_;
};

}  // namespace engine
