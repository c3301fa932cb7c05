#pragma once
// A child of a 3D sprite that follows one bone: its transform in the sprite is the bone's world
// matrix, so whatever hangs under it moves with the bone. With ignoreParentScale its world
// transform drops the scale of the sprite's world transform. Game thread.
#include "engine/2d/Node.h"

namespace engine {

class Bone3D;

class AttachNode : public Node {
public:
    static AttachNode* create(Bone3D* bone);
    ~AttachNode() override;

    Bone3D* getBone() const { return bone_; }
    void setIgnoreParentScale(bool ignore) { ignoreParentScale_ = ignore; }
    bool getIgnoreParentScale() const { return ignoreParentScale_; }

    const Mat4& getNodeToParentTransform() const override;
    Mat4 getNodeToWorldTransform() const override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;

private:
    explicit AttachNode(Bone3D* bone);
    Mat4 parentWorld(const Mat4& parentTransform) const;

    Bone3D* bone_;  // retained
    bool ignoreParentScale_ = false;
};

}  // namespace engine
