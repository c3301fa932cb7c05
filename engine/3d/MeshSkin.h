#pragma once
// The least of a skeleton that meshes draw with until 3D sprites own theirs: bones with a parent
// and a world matrix, and a skin (bones with their inverse bind poses) that answers the matrix
// palette, three transposed rows of (world x inverse bind pose) per bone. Game thread.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class Bone3D : public Ref {
public:
    static Bone3D* create(const std::string& name);
    const std::string& getName() const { return name_; }
    Bone3D* getParentBone() const { return parent_; }
    void setParentBone(Bone3D* parent) { parent_ = parent; }  // not retained
    const Mat4& getWorldMat() const { return world_; }
    void setWorldMat(const Mat4& world) { world_ = world; }

private:
    std::string name_;
    Bone3D* parent_ = nullptr;
    Mat4 world_;
};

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
