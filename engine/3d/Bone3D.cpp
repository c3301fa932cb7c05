/*
 * Collects weighted animation contributions for a bone, blends them into its local matrix and
 * carries that through the skeleton into world matrices. setAnimationValue fills blendStates_ and
 * updateLocalMat consumes and empties it, so contributions have to be in before the world update
 * that should show them. World updates run either upwards through parent_ on demand or downwards
 * through children_ from a given matrix. Children are retained while parents are plain pointers,
 * which avoids reference cycles; BoneMap holds further references by name.
 */
#include "engine/3d/Bone3D.h"

#include <algorithm>
#include <cstring>

#include "engine/base/AlignedAlloc.h"
#include "engine/base/Vector.h"

namespace engine {

BlendStateArray::~BlendStateArray() { alignedFree(items_); }

bool BlendStateArray::reserve(int n) {
    if (n <= 0) {
        alignedFree(items_);
        items_ = nullptr, count_ = 0, capacity_ = 0;
        return true;
    }
    if (n == capacity_) return true;
    auto* slots = static_cast<BoneBlendState*>(alignedMalloc(std::size_t(n) * sizeof(BoneBlendState)));
    // On failure the old storage, count and capacity are left as they were.
    if (!slots) return false;
    // The count is cut before the copy so that shrinking never writes past the new block.
    count_ = std::min(count_, n);
    if (items_) std::memcpy(static_cast<void*>(slots), items_, std::size_t(count_) * sizeof(BoneBlendState));
    alignedFree(items_);
    items_ = slots, capacity_ = n;
    return true;
}

// Growing moves the records to a new block, so a pointer from an earlier append must not be used
// after a later one.
BoneBlendState* BlendStateArray::append() {
    if (step_ == 0) step_ = Vector::kDefaultStep;
    if (count_ == capacity_ && !reserve(Vector::grownCapacity(step_, capacity_))) return nullptr;
    BoneBlendState* slot = items_ + count_++;
    *slot = BoneBlendState{};
    return slot;
}

Bone3D::Bone3D() { blendStates_.reserve(2); }

Bone3D::~Bone3D() {
    for (Bone3D* child : children_) child->release();
}

Bone3D* Bone3D::create(const std::string& name) {
    auto* bone = new Bone3D();
    bone->name_ = name;
    bone->autorelease();
    return bone;
}

// Finds the record by tag or appends one. A null channel leaves a new record at its identity
// default and an existing record at its previous value. isOverride is stored just when the record
// is created; weight is replaced on each successful call. If no slot can be had, the contribution
// is dropped.
void Bone3D::setAnimationValue(const float* translate, const float* rotation, const float* scale, const void* tag,
                               float weight, bool clearFirst, bool isOverride) {
    if (clearFirst) blendStates_.clear();
    BoneBlendState* state = nullptr;
    for (int i = 0; i < blendStates_.size() && !state; ++i)
        if (blendStates_[i].tag == tag) state = &blendStates_[i];
    if (!state) {
        state = blendStates_.append();
        if (!state) return;
        state->tag = tag;
        state->isOverride = isOverride;
    }
    if (translate) state->localTranslate = {translate[0], translate[1], translate[2]};
    if (rotation) state->localRot = {rotation[0], rotation[1], rotation[2], rotation[3]};
    if (scale) state->localScale = {scale[0], scale[1], scale[2]};
    state->weight = weight;
}

namespace {

Quaternion addScaled(const Quaternion& q, const Quaternion& r, float u) {
    return {q.x + r.x * u, q.y + r.y * u, q.z + r.z * u, q.w + r.w * u};
}

// Unchanged when already of unit length or too short to point anywhere.
Quaternion normalizedSum(const Quaternion& q) {
    const float squared = q.dot(q);
    if (squared == 1) return q;
    const float length = std::sqrt(squared);
    if (length < 0.000001f) return q;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

void Bone3D::updateLocalMat() {
    const int count = blendStates_.size();
    if (count == 0) return;
    float total = 0;
    // A single contribution is used in full: its weight merely decides whether it counts at all,
    // so 0.3 gives the same pose as 1.
    if (count == 1) {
        total = blendStates_[0].weight;
    } else {
        // Overrides stay out of the divisor. Several records that are all overrides therefore
        // total 0 and leave the pose unchanged.
        for (int i = 0; i < count; ++i)
            if (!blendStates_[i].isOverride) total += blendStates_[i].weight;
    }
    // Nothing with weight: a zero-scale matrix would hide the mesh, so the bone keeps its pose.
    if (total == 0) {
        blendStates_.clear();
        return;
    }
    Vec3 t, s;
    // The rotation starts at zero, not identity, because it is a running sum; identity would add a
    // rotation nobody contributed.
    Quaternion q{0, 0, 0, 0};
    if (count == 1) {
        t = blendStates_[0].localTranslate, q = blendStates_[0].localRot, s = blendStates_[0].localScale;
    } else {
        const BoneBlendState* over = nullptr;
        for (int i = 0; i < count; ++i) {
            const BoneBlendState& state = blendStates_[i];
            if (state.isOverride) {
                // With several overrides the last one in the array wins.
                over = &state;
                continue;
            }
            // Weights 1 and 3 become 0.25 and 0.75, so the shares add up to 1 whatever the sources
            // pass in.
            const float w = state.weight / total;
            t = t + state.localTranslate * w;
            s = s + state.localScale * w;
            // The first rotation has nothing to be compared with. Later ones are negated when they
            // point away from the sum, since q and -q are the same rotation but would cancel out
            // when added.
            const bool started = q.x != 0 || q.y != 0 || q.z != 0 || q.w != 0;
            // Keep every rotation in the running sum's hemisphere.
            q = addScaled(q, state.localRot, started && state.localRot.dot(q) < 0 ? -w : w);
        }
        q = normalizedSum(q);
        if (over) {
            // e is the share left to the average. With an override weight of 0.25, an average of 4
            // and an override value of 8, the result is 8 + (4 - 8) * 0.75 = 5.
            const float e = 1 - over->weight;
            t = over->localTranslate + (t - over->localTranslate) * e;
            s = over->localScale + (s - over->localScale) * e;
            q = slerp(over->localRot, q, e);
        }
    }
    // Scale applies first, then rotation, then translation, so the offset is neither scaled nor
    // turned by this bone.
    local_ = Mat4::translation(t.x, t.y, t.z) * Mat4::rotation(q) * Mat4::scale(s.x, s.y, s.z);
    blendStates_.clear();
}

// With ignoreParentScale_ set, the parent matrix is rebuilt from its rotation and translation
// alone. If it cannot be decomposed, the full parent matrix is used instead.
Mat4 Bone3D::composeWithParent(const Mat4& parentWorld) const {
    if (ignoreParentScale_) {
        Quaternion rotation;
        Vec3 translation;
        if (parentWorld.decompose(nullptr, &rotation, &translation)) {
            Mat4 unscaled = Mat4::rotation(rotation);
            unscaled.m[12] = translation.x, unscaled.m[13] = translation.y, unscaled.m[14] = translation.z;
            return unscaled * local_;
        }
    }
    return parentWorld * local_;
}

const Mat4& Bone3D::updateWorldMat() {
    if (worldDirty_) {
        updateLocalMat();
        // The recursion finishes the parent before its matrix is used here.
        world_ = parent_ ? composeWithParent(parent_->updateWorldMat()) : local_;
        worldDirty_ = false;
    }
    return world_;
}

// Leaves the dirty flag alone, so a bone that is dirty will be composed again by a later
// updateWorldMat.
void Bone3D::updateWorldMatWithParent(const Mat4& parentWorld) {
    updateLocalMat();
    world_ = composeWithParent(parentWorld);
}

void Bone3D::updateWorldMatTree(const Mat4& parentWorld) {
    updateWorldMatWithParent(parentWorld);
    // Children are given world_, which the call above has just refreshed; visiting them earlier
    // would pass on the old matrix.
    for (Bone3D* child : children_) child->updateWorldMatTree(world_);
    worldDirty_ = false;
}

// Touches local matrices only; world matrices keep their values until an update runs.
void Bone3D::resetPose() {
    local_ = restPose_;
    for (Bone3D* child : children_) child->resetPose();
}

bool Bone3D::hasChild(const Bone3D* bone) const {
    return std::find(children_.begin(), children_.end(), bone) != children_.end();
}

void Bone3D::addChildBone(Bone3D* child) {
    child->retain();
    children_.push_back(child);
}

bool Bone3D::removeChildBone(Bone3D* child) {
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return false;
    children_.erase(found);
    // Cleared before the release, which may destroy the child.
    child->parent_ = nullptr;
    child->release();
    return true;
}

void Bone3D::copyPoseFrom(const Bone3D& other) {
    inverseBindPose_ = other.inverseBindPose_;
    restPose_ = other.restPose_;
    ignoreParentScale_ = other.ignoreParentScale_;
    world_ = other.world_;
    local_ = other.local_;
    skinTag_ = other.skinTag_;
}

// The copy is autoreleased; its parent copy and the map hold the lasting references. Children are
// entered before their parent, so the map lists the subtree's root last.
Bone3D* Bone3D::cloneTree(BoneMap& map) const {
    Bone3D* copy = create(name_);
    copy->copyPoseFrom(*this);
    for (const Bone3D* child : children_) {
        Bone3D* childCopy = child->cloneTree(map);
        copy->addChildBone(childCopy);
        childCopy->parent_ = copy;
    }
    map.set(copy);
    return copy;
}

void BoneMap::set(Bone3D* bone) {
    // Retaining first keeps the bone alive when it replaces itself and the old entry is released
    // below.
    bone->retain();
    const auto [slot, added] = index_.try_emplace(bone->getName(), order_.size());
    if (added) {
        order_.push_back(bone);
        return;
    }
    // The replacement takes over the old position, so the order of the other bones does not
    // change.
    order_[slot->second]->release();
    order_[slot->second] = bone;
}

Bone3D* BoneMap::find(const std::string& name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : order_[found->second];
}

bool BoneMap::erase(Bone3D* bone) {
    const auto found = index_.find(bone->getName());
    if (found == index_.end() || order_[found->second] != bone) return false;
    const std::size_t position = found->second;
    index_.erase(found);
    order_.erase(order_.begin() + std::ptrdiff_t(position));
    // Removing position 1 of 4 moves positions 2 and 3 down to 1 and 2, and the name index has to
    // follow.
    for (auto& entry : index_)
        if (entry.second > position) --entry.second;
    bone->release();
    return true;
}

void BoneMap::clear() {
    for (Bone3D* bone : order_) bone->release();
    order_.clear();
    index_.clear();
}

}  // namespace engine
