#pragma once
// Bends a bone chain of a 3D sprite towards a target every frame. The sprite runs it right
// after recomputing its bones (which it does only with an attach node, so the component keeps
// one on the tip bone); the bones it writes stay until the next visit recomputes the pose.
#include <memory>
#include <string>

#include "engine/2d/Component.h"
#include "sprite3d/FabrikInverseKinematic.h"

namespace engine {
class Node;
class Sprite3D;
}  // namespace engine

namespace engine::Godot {

class SkeletonIKComponent : public Component {
public:
    static SkeletonIKComponent* create();
    ~SkeletonIKComponent() override;

    // These three make the next update build a new chain.
    void setRootBoneName(const std::string& name);
    void setTipBoneName(const std::string& name);
    void setWorldUpVector(Vec3 up);
    // These reach the solver with the next chain built.
    void setMinDistance(float distance) { ikMinDistance_ = distance; }
    void setMaxIterations(int iterations) { ikMaxIterations_ = iterations; }

    // Moves the component to the sprite (null: only leaves the old one).
    void setSprite3D(Sprite3D* sprite);
    // The node's world transform becomes the goal, followed while the node moves.
    void setTarget(Node* node);
    // Builds the chain from the current settings; nothing without a live sprite.
    void start();

    void setName(const std::string& name) override;
    void update(float delta) override;

    const std::string& getRootBoneName() const { return ikRootBoneName_; }
    const std::string& getTipBoneName() const { return ikTipBoneName_; }
    Sprite3D* getSprite() const;
    Node* getTargetNode() const { return ikTargetNode_; }
    const FabrikInverseKinematic::Task* getTask() const { return ikTask_.get(); }

private:
    SkeletonIKComponent() : Component(kInverseKinematics) {}
    Mat4 targetTransform() const;
    void invalidateTask();
    // Removes the sprite's childless attach node of the tip bone.
    void dropTipAttachNode(Sprite3D& sprite) const;

    std::string ikRootBoneName_;
    std::string ikTipBoneName_;
    float ikBlendWeight_ = 1.0f;
    Mat4 ikTargetTransform_;
    Node* ikTargetNode_ = nullptr;  // retained
    bool ikUseMagnet_ = false;
    Vec3 ikMagnetPosition_;
    Vec3 ikWorldUpVector_{0, 1, 0};
    float ikMinDistance_ = 0.01f;
    int ikMaxIterations_ = 10;
    WeakRef* ikSpriteRef_ = nullptr;  // retained
    std::unique_ptr<FabrikInverseKinematic::Task> ikTask_;
};

}  // namespace engine::Godot
