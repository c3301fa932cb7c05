#pragma once
// Forward-and-backward reaching IK over one bone chain of a 3D sprite's skeleton: a task holds
// the chain's joints from the root bone down to the tip bone, is refreshed from the bones'
// world matrices, solved towards a goal and written back as look-at bases. Game thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {
class Sprite3D;
class WeakRef;
}  // namespace engine

namespace engine::Godot {

struct IKJoint {
    std::vector<std::unique_ptr<IKJoint>> jointChildren;  // owned, so joint addresses stay put
    IKJoint* parentJoint = nullptr;
    std::string jointBoneName;
    float jointLength = 0;  // to the parent joint at build time
    Mat4 initialTransform;
    Vec3 currentPosition;
    Vec3 currentDirection;

    IKJoint* firstChild() const { return jointChildren.empty() ? nullptr : jointChildren.front().get(); }
};

struct IKEffector {
    std::string effectorBoneName;
    Mat4 effectorGoal;  // in the sprite's model space
};

struct IKTip {
    IKJoint* tipJoint = nullptr;
    IKEffector* tipEffector = nullptr;
};

class FabrikInverseKinematic {
public:
    struct Task {
        WeakRef* taskSpriteRef = nullptr;  // not held; null marks the task invalid
        IKJoint chainRoot;
        std::vector<IKTip> tips;
        float chainLength = 0;
        float taskMinDistance = 0.01f;
        int taskMaxIterations = 10;
        std::string taskRootBoneName;
        std::vector<IKEffector> effectors;
        Mat4 goalTransform;
        Vec3 taskWorldUp{0, 1, 0};

        Sprite3D* sprite() const;
    };

    // Null when the chain cannot be built.
    static std::unique_ptr<Task> make_task(WeakRef* spriteRef, const std::string& rootBoneName,
                                           const std::string& tipBoneName, const Mat4& goal);
    static bool build_chain(Task& task, bool firstEffectorOnly);
    static void solve_chain(Task& task, float weight, bool useMagnet, Vec3 magnet);

    static void goal_from_target(Task& task, float weight);
    static void refresh_chain(Task& task);
    static void iterate_chain(Task& task);
    static void pass_to_root(IKJoint& tip, Vec3 goal);
    static void pass_from_root(IKJoint& root);
    // A basis whose x runs from `from` to `to`; an up vector along that line is replaced by
    // another axis, so the basis never collapses.
    static Mat4 bone_look_at(Vec3 from, Vec3 to, Vec3 up);
};

}  // namespace engine::Godot
