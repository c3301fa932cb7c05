/*
 * Bends a chain of bones towards a goal by moving joint positions back and forth, then turns the
 * bones to match. Building creates joints from the root down to the tip and measures their lengths
 * once; solving sets the goal, reloads the joints from the bones, iterates on positions alone and
 * writes the bones last. The pass towards the root climbs parent pointers, while the other walks
 * go down through children. The joints point at each other and into the task, so a built task has
 * to stay where it is.
 */
#include "sprite3d/FabrikInverseKinematic.h"

#include <cmath>

#include "engine/3d/Bone3D.h"
#include "engine/base/Log.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"

namespace engine::Godot {
namespace {

// The matrices are column-major, so elements 12 to 14 are the translation.
Vec3 translationOf(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }

Skeleton3D* skeletonOf(const FabrikInverseKinematic::Task& task) {
    Sprite3D* sprite = task.sprite();
    return sprite ? sprite->getSkeleton() : nullptr;
}

// initialTransform keeps the pose from before solving; the solver moves currentPosition and uses
// the root's initialTransform as its anchor.
void takeBonePose(IKJoint& joint, Bone3D& bone) {
    joint.initialTransform = bone.updateWorldMat();
    joint.currentPosition = translationOf(joint.initialTransform);
}

// The bone names from the tip up to (not including) the root; empty with the build failed.
bool namesUpToRoot(const Bone3D* root, Bone3D* tip, std::vector<std::string>& names) {
    for (Bone3D* bone = tip; bone != root; bone = bone->getParentBone()) {
        names.push_back(bone->getName());
        // Tested before the loop steps upwards, so a tip that does not lie below the root ends in
        // false and not in a null bone. A tip equal to the root gives an empty list and true.
        if (!bone->getParentBone()) {
            logError("FabrikInverseKinematic::build_chain error with empty parent bone!:%s", bone->getName().c_str());
            return false;
        }
    }
    return true;
}

IKJoint* childNamed(IKJoint& joint, const std::string& name) {
    for (auto it = joint.jointChildren.rbegin(); it != joint.jointChildren.rend(); ++it)
        if ((*it)->jointBoneName == name) return it->get();
    return nullptr;
}

// A missing bone ends the descent, and that joint and those below it keep their old values.
void refreshJoint(IKJoint& joint, const Skeleton3D& skeleton) {
    Bone3D* bone = skeleton.getBoneByName(joint.jointBoneName);
    if (!bone) return;
    takeBonePose(joint, *bone);
    for (auto it = joint.jointChildren.rbegin(); it != joint.jointChildren.rend(); ++it) refreshJoint(**it, skeleton);
}

// In a chain A, B, C this turns A towards B and B towards C. C has no child to look at and just
// follows B.
void writeBack(const FabrikInverseKinematic::Task& task, const Skeleton3D& skeleton) {
    for (const IKJoint* joint = &task.chainRoot; IKJoint* child = joint->firstChild(); joint = child) {
        Bone3D* bone = skeleton.getBoneByName(joint->jointBoneName);
        if (!bone) continue;
        bone->setWorldMat(
            FabrikInverseKinematic::bone_look_at(joint->currentPosition, child->currentPosition, task.taskWorldUp));
        // The children take the new matrix before the next joint is written; the next round then
        // replaces the chain child's own matrix.
        const Mat4& world = bone->updateWorldMat();
        for (int i = 0; i < bone->getChildBoneCount(); ++i) bone->getChildBoneByIndex(i)->updateWorldMatTree(world);
    }
}

}  // namespace

Sprite3D* FabrikInverseKinematic::Task::sprite() const {
    return taskSpriteRef ? static_cast<Sprite3D*>(taskSpriteRef->getTarget()) : nullptr;
}

std::unique_ptr<FabrikInverseKinematic::Task> FabrikInverseKinematic::make_task(WeakRef* spriteRef,
                                                                                const std::string& rootBoneName,
                                                                                const std::string& tipBoneName,
                                                                                const Mat4& goal) {
    auto task = std::make_unique<Task>();
    task->taskSpriteRef = spriteRef;
    task->taskRootBoneName = rootBoneName;
    // The goal is an identity matrix until goal_from_target fills it in.
    task->effectors.push_back({tipBoneName, Mat4{}});
    task->goalTransform = goal;
    if (!build_chain(*task, true)) return nullptr;
    return task;
}

bool FabrikInverseKinematic::build_chain(Task& task, bool firstEffectorOnly) {
    Skeleton3D* skeleton = skeletonOf(task);
    Bone3D* root = skeleton ? skeleton->getBoneByName(task.taskRootBoneName) : nullptr;
    if (!root) return false;
    task.tips.assign(task.effectors.size(), IKTip{});
    task.chainRoot.jointBoneName = task.taskRootBoneName;
    takeBonePose(task.chainRoot, *root);
    // Testing before decrementing lets the unsigned index reach 0 without wrapping round.
    for (std::size_t e = task.effectors.size(); e-- > 0;) {
        IKEffector& effector = task.effectors[e];
        Bone3D* tip = skeleton->getBoneByName(effector.effectorBoneName);
        std::vector<std::string> names;
        if (!tip || !namesUpToRoot(root, tip, names)) return false;
        task.chainLength = 0;
        IKJoint* joint = &task.chainRoot;
        // The names were collected from the tip upwards, so they are read in reverse to walk down
        // from the root.
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            // A joint that already exists is reused, so effectors with a common path share its
            // joints.
            IKJoint* child = childNamed(*joint, *name);
            if (!child) {
                Bone3D* bone = skeleton->getBoneByName(*name);
                if (!bone) {
                    logError("FabrikInverseKinematic::build_chain error with empty child bone!:%s", name->c_str());
                    return false;
                }
                child = joint->jointChildren.emplace_back(std::make_unique<IKJoint>()).get();
                child->jointBoneName = *name;
                child->parentJoint = joint;
                takeBonePose(*child, *bone);
                child->jointLength = (child->currentPosition - joint->currentPosition).length();
                task.chainLength += child->jointLength;
            }
            joint = child;
        }
        // These are plain pointers: growing task.effectors can invalidate the effector, and moving
        // the task breaks the first joints' link to chainRoot.
        task.tips[e] = {joint, &effector};
        // A little slack, so that a goal at full stretch counts as within reach: lengths 2 and 3
        // give 5.01, and a goal at distance 5 is still iterated.
        task.chainLength += 0.01f;
        if (firstEffectorOnly) break;
    }
    return true;
}

// The weight is a threshold, not a blend: the solved pose is written in full or not at all.
void FabrikInverseKinematic::solve_chain(Task& task, float weight, bool, Vec3) {
    // The magnet is never switched on, so no magnet pass is built.
    if (weight <= 0.01f) return;
    Skeleton3D* skeleton = skeletonOf(task);
    // iterate_chain uses the first tip unchecked and goal_from_target uses the sprite unchecked;
    // both rely on this line.
    if (!skeleton || task.tips.empty() || !task.tips.front().tipJoint) return;
    goal_from_target(task, weight);
    // Each solve starts from the bones' current pose, not from the positions the last solve left
    // in the joints.
    refresh_chain(task);
    iterate_chain(task);
    writeBack(task, *skeleton);
}

void FabrikInverseKinematic::goal_from_target(Task& task, float weight) {
    // Below this weight the effectors keep the goal they were last given.
    if (weight < 0.99f) return;
    const Mat4 toSprite = task.sprite()->getWorldToNodeTransform();
    for (IKTip& tip : task.tips)
        if (tip.tipEffector) tip.tipEffector->effectorGoal = toSprite * task.goalTransform;
}

void FabrikInverseKinematic::refresh_chain(Task& task) {
    if (Skeleton3D* skeleton = skeletonOf(task)) refreshJoint(task.chainRoot, *skeleton);
}

void FabrikInverseKinematic::iterate_chain(Task& task) {
    const IKTip& tip = task.tips.front();
    const Vec3 goal = translationOf(tip.tipEffector->effectorGoal);
    IKJoint& root = task.chainRoot;
    const float distance = (goal - root.currentPosition).length();
    // A built chain is at least 0.01 long, so distance is not zero where it is divided by below.
    if (distance > task.chainLength) {
        // Out of reach: the chain lies straight from the root towards the goal.
        const Vec3 towards = (goal - root.currentPosition) * (1.0f / distance);
        // With lengths 2 and 3 and a goal far along x, the joints land at 0, 2 and 5 from the
        // root.
        Vec3 at = translationOf(root.initialTransform);
        for (IKJoint* joint = &root; joint; joint = joint->firstChild()) {
            joint->currentPosition = at;
            joint->currentDirection = towards;
            if (IKJoint* child = joint->firstChild()) at = joint->currentPosition + towards * child->jointLength;
        }
        return;
    }
    if (!(task.taskMinDistance < 10000)) return;
    // Start values far enough apart for the first round to run. Later rounds go on while the tip's
    // distance to the goal still changes by more than 0.01.
    float previous = 0, current = 10000;
    for (int left = task.taskMaxIterations; std::fabs(previous - current) > 0.01f && left > 0; --left) {
        pass_to_root(*tip.tipJoint, goal);
        pass_from_root(root);
        previous = current;
        // Measured after the pass from the root, because the pass to the root puts the tip exactly
        // on the goal.
        current = (tip.tipJoint->currentPosition - goal).length();
        if (current <= task.taskMinDistance) break;
    }
}

// Puts the tip on the goal and pulls each parent along the line between them to the joint's
// length: tip at 4, parent at 0 and length 3 move the parent to 1. The root is dragged along too,
// so pass_from_root has to follow.
void FabrikInverseKinematic::pass_to_root(IKJoint& tip, Vec3 goal) {
    Vec3 target = goal;
    for (IKJoint* joint = &tip; joint; joint = joint->parentJoint) {
        joint->currentPosition = target;
        if (IKJoint* parent = joint->parentJoint)
            target = joint->currentPosition +
                     (parent->currentPosition - joint->currentPosition).normalized() * joint->jointLength;
    }
}

// Puts the root back on its anchor and restores the lengths downwards: root at 0, child at 1 and
// length 2 move the child to 2.
void FabrikInverseKinematic::pass_from_root(IKJoint& root) {
    Vec3 origin = translationOf(root.initialTransform);
    for (IKJoint* joint = &root; joint; joint = joint->firstChild()) {
        joint->currentPosition = origin;
        IKJoint* child = joint->firstChild();
        if (!child) break;
        joint->currentDirection = (child->currentPosition - joint->currentPosition).normalized();
        origin = joint->currentPosition + joint->currentDirection * child->jointLength;
    }
}

// The x axis follows the bone, y is up cross x, and z completes the basis. For a bone along (1, 0,
// 0) with up (0, 1, 0), y is (0, 0, -1) and z is (0, 1, 0), so z is the axis that leans towards
// up.
Mat4 FabrikInverseKinematic::bone_look_at(Vec3 from, Vec3 to, Vec3 up) {
    const Vec3 x = (to - from).normalized();
    Vec3 side = up.normalized().cross(x);
    constexpr Vec3 kFallbacks[] = {{0, 0, 1}, {1, 0, 0}};
    // A bone along the up vector gives a zero cross product. For a bone and up both (0, 1, 0), the
    // first fallback gives (-1, 0, 0); the second is needed when the bone lies along z as well.
    for (Vec3 other : kFallbacks) {
        if (side.length() > 1e-6f) break;
        side = other.cross(x);
    }
    const Vec3 y = side.normalized();
    const Vec3 z = x.cross(y).normalized();
    Mat4 m;
    const Vec3 columns[] = {x, y, z, from};
    for (int c = 0; c < 4; ++c) {
        m.m[c * 4] = columns[c].x;
        m.m[c * 4 + 1] = columns[c].y;
        m.m[c * 4 + 2] = columns[c].z;
        m.m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return m;
}

}  // namespace engine::Godot
