/*
 * Turns shared skeleton data into an instance that can be posed, and computes the world transforms
 * of its bones. Creation builds bones, slots and constraints in data order, applies the setup
 * pose, then has CacheBuilder flatten the bone tree and the constraints into updateCache. Updating
 * world transforms replays that list from front to back, so callers set local values first and
 * read world values afterwards. A bone carries its local pose, the applied pose its matrix was
 * computed from, and the world matrix itself. The data is held by raw pointer and must outlive the
 * instance.
 */
#include "spine/Skeleton.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "spine/MathUtil.h"

namespace spine {
namespace {

// Linear scan in list order, so the first of several equal names wins. A null name or no match
// gives null, and the skeleton keeps ownership of what is returned.
template <class T>
T* findByDataName(const std::vector<std::unique_ptr<T>>& list, const char* name) {
    if (!name) return nullptr;
    for (auto& item : list)
        if (item->data->name == name) return item.get();
    return nullptr;
}

// Orders the cache: each bone after its parent, each constraint after the bones it reads.
struct CacheBuilder {
    spSkeleton* skeleton;

    // The sorted flag means the bone's world transform is up to date at this point of the cache.
    // Parents are pushed first by recursion: for root, arm, hand, sorting hand pushes root, arm,
    // hand. Once sortReset has cleared the flag, the same bone can be pushed again.
    void sortBone(spBone* bone) {
        if (bone->sorted) return;
        if (bone->parent) sortBone(bone->parent);
        bone->sorted = true;
        skeleton->updateCache.push_back({SP_UPDATE_BONE, bone});
    }
    // Marks the descendants of a moved bone as stale, so that a later sortBone adds them again
    // after the constraint. The walk does not go below a bone that is already unsorted.
    void sortReset(const std::vector<spBone*>& bones) {
        for (spBone* bone : bones) {
            if (bone->sorted) sortReset(bone->children);
            bone->sorted = false;
        }
    }
    // Looks at the list itself, because sorted can be cleared on a bone that has an entry and set
    // on a bone that has none.
    bool inCache(const spBone* bone) const {
        for (const spUpdate& u : skeleton->updateCache)
            if (u.type == SP_UPDATE_BONE && u.object == bone) return true;
        return false;
    }
    // For bones upper and lower with a hand below, the cache gets the target's chain, upper's
    // chain, then the constraint. A later sortBone of the hand pushes it after the constraint
    // without pushing lower again.
    void sortIk(spIkConstraint* c) {
        sortBone(c->target);
        if (c->bones.empty()) {  // moves nothing; kept in order for its owner
            skeleton->updateCache.push_back({SP_UPDATE_IK_CONSTRAINT, c});
            return;
        }
        spBone* parent = c->bones.front();
        sortBone(parent);
        skeleton->updateCache.push_back({SP_UPDATE_IK_CONSTRAINT, c});
        // What hangs below the first bone was computed before the constraint moved it, so it has
        // to be computed again.
        sortReset(parent->children);
        // This must follow the reset, which clears the last bone's flag when it lies below the
        // first. Its world transform then counts as left ready by the constraint.
        c->bones.back()->sorted = true;
    }
    void sortPathAttachment(const spAttachment* attachment, spBone* slotBone) {
        if (!attachment || attachment->type != SP_ATTACHMENT_PATH) return;
        auto* path = static_cast<const spPathAttachment*>(attachment);
        // Without a bone list the path's vertices follow the slot's bone alone.
        if (path->bones.empty()) {
            sortBone(slotBone);
            return;
        }
        const auto& bones = skeleton->bones;
        // The list is a series of runs, a count followed by that many bone indices. {2, 4, 7, 1,
        // 4} describes one vertex on bones 4 and 7 and one on bone 4. The inner bound stops a run
        // that claims more entries than are left.
        for (size_t i = 0; i < path->bones.size();) {
            int n = path->bones[i++];
            // The cast turns a negative index into a huge one, so this single comparison skips
            // indices off either end.
            for (int k = 0; k < n && i < path->bones.size(); ++k, ++i)
                if ((size_t)path->bones[i] < bones.size()) sortBone(bones[path->bones[i]].get());
        }
    }
    void sortPathSkin(const spSkin* skin, int slotIndex, spBone* slotBone) {
        if (!skin) return;
        for (const spSkinEntry& entry : skin->entries)
            if (entry.slotIndex == slotIndex) sortPathAttachment(entry.attachment.get(), slotBone);
    }
    // A path can depend on many bones, so those behind each path attachment the slot may show are
    // sorted before the constraint, followed by the bones it moves.
    void sortPath(spPathConstraint* c) {
        spSlot* slot = c->target;
        int slotIndex = slot->data->index;
        spBone* slotBone = slot->bone;
        const spSkeletonData* data = skeleton->data;
        sortPathSkin(skeleton->skin, slotIndex, slotBone);
        if (data->defaultSkin && data->defaultSkin != skeleton->skin) sortPathSkin(data->defaultSkin, slotIndex, slotBone);
        // Going through every skin in the data, not just the current one, means the order still
        // holds after a switch to another of them. spSkeleton_setSkin relies on this, as it does
        // not rebuild the cache.
        for (auto& skin : data->skins) sortPathSkin(skin.get(), slotIndex, slotBone);
        // The slot may be showing an attachment that was set directly and is in none of the skins
        // above.
        sortPathAttachment(slot->attachment, slotBone);
        for (spBone* bone : c->bones) sortBone(bone);
        skeleton->updateCache.push_back({SP_UPDATE_PATH_CONSTRAINT, c});
        for (spBone* bone : c->bones) sortReset(bone->children);
        // Marking waits until all the resets are done. If the list held a child before its parent,
        // resetting the parent's children would clear the mark the child had just been given.
        for (spBone* bone : c->bones) bone->sorted = true;
    }
    // A local constraint works on applied values, so it needs the parents ready but not the
    // constrained bones themselves. Otherwise the bones' world transforms must be computed first.
    void sortTransform(spTransformConstraint* c) {
        sortBone(c->target);
        if (c->data->local) {
            for (spBone* bone : c->bones) {
                if (bone->parent) sortBone(bone->parent);
                // A bone with no cache entry so far would reach the constraint with stale applied
                // values, so it is listed for spSkeleton_updateWorldTransform to refresh up front.
                // Several constraints can list the same bone, and the size test keeps the list
                // within the number of bones.
                if (!inCache(bone) && skeleton->updateCacheReset.size() < skeleton->bones.size())
                    skeleton->updateCacheReset.push_back(bone);
            }
        } else {
            for (spBone* bone : c->bones) sortBone(bone);
        }
        skeleton->updateCache.push_back({SP_UPDATE_TRANSFORM_CONSTRAINT, c});
        for (spBone* bone : c->bones) sortReset(bone->children);
        for (spBone* bone : c->bones) bone->sorted = true;
    }
};

float determinant(float a, float b, float c, float d) { return a * d - b * c; }

// Inline into the skeleton's update loop, which runs it for every bone; fx, fy are the skeleton's
// flips as -1 or 1, had once per skeleton there.
[[gnu::always_inline]] inline void updateWorld(spBone* self, float fx, float fy, float x, float y, float rotation, float scaleX,
                                               float scaleY, float shearX, float shearY) {
    // Keeps the values the matrix is built from apart from x, y, rotation and the rest, so
    // constraints can alter the result without touching the pose that was set.
    self->ax = x, self->ay = y, self->arotation = rotation, self->ascaleX = scaleX, self->ascaleY = scaleY;
    self->ashearX = shearX, self->ashearY = shearY;
    self->appliedValid = true;
    float la, lb, lc, ld;
    float cosX = cosDeg(rotation + shearX), sinX = sinDeg(rotation + shearX);
    // Since cos(t + 90) = -sin(t) and sin(t + 90) = cos(t), the two values already computed serve
    // both axes. Unsheared bones take this branch and are spared two trigonometric calls.
    if (shearX == shearY) {  // the y axis is the x axis turned by 90 degrees
        la = cosX * scaleX, lc = sinX * scaleX, lb = -sinX * scaleY, ld = cosX * scaleY;
    } else {
        la = cosX * scaleX, lc = sinX * scaleX;
        lb = cosDeg(rotation + 90 + shearY) * scaleY, ld = sinDeg(rotation + 90 + shearY) * scaleY;
    }
    const spBone* parent = self->parent;
    // A root has only the flips to apply: fx negates the row that yields world x, fy the row that
    // yields world y.
    if (!parent) {
        self->a = la * fx, self->b = lb * fx, self->c = lc * fy, self->d = ld * fy;
        self->worldX = x * fx, self->worldY = y * fy;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The origin uses the parent's full matrix whatever the transform mode; the mode affects only
    // the linear part below. With pa = 2, pb = 0 and the parent at worldX 10, a local x of 3 lands
    // at 16.
    self->worldX = pa * x + pb * y + parent->worldX;
    self->worldY = pc * x + pd * y + parent->worldY;
    float ma, mb, mc, md;  // the parent-derived matrix the local one is multiplied by
    switch (self->data->transformMode) {
        case SP_TRANSFORMMODE_NORMAL: ma = pa, mb = pb, mc = pc, md = pd; break;
        case SP_TRANSFORMMODE_ONLYTRANSLATION: ma = fx, mb = 0, mc = 0, md = fy; break;
        case SP_TRANSFORMMODE_NOROTATIONORREFLECTION: {
            float sx = std::sqrt(pa * pa + pc * pc);
            // The determinant is the area spanned by the parent's axes, so dividing it by the x
            // length gives the y extent at right angles to x. For axes (3, 4) and (-8, 6), sx is 5
            // and sy is 50 / 5 = 10. If the x axis has collapsed, the plain y length is used
            // rather than dividing by almost zero.
            float sy = sx > 1e-6f ? std::fabs(determinant(pa, pb, pc, pd)) / sx : std::sqrt(pb * pb + pd * pd);
            ma = fx * sx, mb = 0, mc = 0, md = fy * sy;
            break;
        }
        default: {
            float len = std::sqrt(pa * pa + pc * pc);
            // Scaling the parent's x axis to length 1 leaves its direction as a cosine and sine. A
            // collapsed axis counts as unrotated, (1, 0).
            float ca = len > 1e-6f ? pa / len : 1.f, sa = len > 1e-6f ? pc / len : 0.f;
            // A negative determinant means the parent is mirrored. Only noScale passes that on, by
            // turning the y axis to the other side.
            float side = self->data->transformMode == SP_TRANSFORMMODE_NOSCALE && determinant(pa, pb, pc, pd) < 0 ? -1.f : 1.f;
            ma = ca, mb = -sa * side, mc = sa, md = ca * side;
            break;
        }
    }
    self->a = ma * la + mb * lc, self->b = ma * lb + mb * ld;
    self->c = mc * la + md * lc, self->d = mc * lb + md * ld;
}

}  // namespace

// The caller owns the result and frees it with spSkeleton_dispose. Cross references in the data
// are turned into pointers through their indices, so a bone's parent must come before it in
// data->bones, and slots must exist before path constraints, which target them.
spSkeleton* spSkeleton_create(const spSkeletonData* data) {
    auto* self = new spSkeleton();
    self->data = data;
    for (auto& boneData : data->bones) {
        auto bone = std::make_unique<spBone>();
        bone->data = boneData.get();
        bone->skeleton = self;
        bone->parent = boneData->parent ? self->bones[boneData->parent->index].get() : nullptr;
        if (bone->parent) bone->parent->children.push_back(bone.get());
        self->bones.push_back(std::move(bone));
    }
    for (auto& slotData : data->slots) {
        auto slot = std::make_unique<spSlot>();
        slot->data = slotData.get();
        slot->bone = self->bones[slotData->boneData->index].get();
        // The slot gets its own copy, so changing its dark colour leaves the shared data alone.
        if (slotData->darkColor) slot->darkColor = std::make_unique<spColor>(*slotData->darkColor);
        self->drawOrder.push_back(slot.get());
        self->slots.push_back(std::move(slot));
    }
    for (auto& d : data->ikConstraints) {
        auto c = std::make_unique<spIkConstraint>();
        c->data = d.get();
        for (spBoneData* b : d->bones) c->bones.push_back(self->bones[b->index].get());
        c->target = self->bones[d->target->index].get();
        c->bendDirection = d->bendDirection;
        c->mix = d->mix;
        self->ikConstraints.push_back(std::move(c));
    }
    for (auto& d : data->transformConstraints) {
        auto c = std::make_unique<spTransformConstraint>();
        c->data = d.get();
        for (spBoneData* b : d->bones) c->bones.push_back(self->bones[b->index].get());
        c->target = self->bones[d->target->index].get();
        c->rotateMix = d->rotateMix, c->translateMix = d->translateMix, c->scaleMix = d->scaleMix, c->shearMix = d->shearMix;
        self->transformConstraints.push_back(std::move(c));
    }
    for (auto& d : data->pathConstraints) {
        auto c = std::make_unique<spPathConstraint>();
        c->data = d.get();
        for (spBoneData* b : d->bones) c->bones.push_back(self->bones[b->index].get());
        c->target = self->slots[d->target->index].get();
        c->position = d->position, c->spacing = d->spacing, c->rotateMix = d->rotateMix, c->translateMix = d->translateMix;
        self->pathConstraints.push_back(std::move(c));
    }
    // The pose comes before the cache because sorting a path constraint looks at the attachment
    // its slot is showing.
    spSkeleton_setToSetupPose(self);
    spSkeleton_updateCache(self);
    return self;
}

// Bones, slots and constraints go with the skeleton through their unique pointers; the data and
// the skin are only referred to and stay.
void spSkeleton_dispose(spSkeleton* self) { delete self; }

// Rebuilds the whole update order from nothing. It is needed again whenever a constraint's bones,
// target or order change, since the cache holds plain pointers in a fixed sequence.
void spSkeleton_updateCache(spSkeleton* self) {
    self->updateCache.clear();
    // This is a starting capacity and not a limit, as bones below a constraint can be entered more
    // than once.
    self->updateCache.reserve(self->bones.size() + self->ikConstraints.size() + self->transformConstraints.size() +
                              self->pathConstraints.size());
    self->updateCacheReset.clear();
    for (auto& bone : self->bones) bone->sorted = false;
    CacheBuilder builder{self};
    // The set yields the distinct order values ascending, so gaps and repeats do no harm: 0, 0, 3
    // makes two passes. Within one value, IK constraints go first, then transform, then path, each
    // in list order.
    std::set<int> orders;
    for (auto& c : self->ikConstraints) orders.insert(c->data->order);
    for (auto& c : self->transformConstraints) orders.insert(c->data->order);
    for (auto& c : self->pathConstraints) orders.insert(c->data->order);
    for (int order : orders) {
        for (auto& c : self->ikConstraints)
            if (c->data->order == order) builder.sortIk(c.get());
        for (auto& c : self->transformConstraints)
            if (c->data->order == order) builder.sortTransform(c.get());
        for (auto& c : self->pathConstraints)
            if (c->data->order == order) builder.sortPath(c.get());
    }
    // Adds the bones no constraint asked for, and those left stale by a constraint that moved
    // something above them.
    for (auto& bone : self->bones) builder.sortBone(bone.get());
}

void spSkeleton_updateWorldTransform(spSkeleton* self) {
    // These bones are read by a local transform constraint before their own cache entry, if they
    // have one, so their applied values are refreshed before the replay starts.
    for (spBone* bone : self->updateCacheReset) {
        bone->ax = bone->x, bone->ay = bone->y, bone->arotation = bone->rotation;
        bone->ascaleX = bone->scaleX, bone->ascaleY = bone->scaleY, bone->ashearX = bone->shearX, bone->ashearY = bone->shearY;
        bone->appliedValid = true;
    }
    const float fx = self->flipX ? -1.f : 1.f, fy = self->flipY ? -1.f : 1.f;
    // The type tag is what makes the cast from void* valid, so the two must be pushed as a
    // matching pair.
    for (const spUpdate& u : self->updateCache) {
        switch (u.type) {
            case SP_UPDATE_BONE: {
                spBone* bone = static_cast<spBone*>(u.object);
                updateWorld(bone, fx, fy, bone->x, bone->y, bone->rotation, bone->scaleX, bone->scaleY, bone->shearX, bone->shearY);
                break;
            }
            case SP_UPDATE_IK_CONSTRAINT: spIkConstraint_apply(static_cast<spIkConstraint*>(u.object)); break;
            case SP_UPDATE_PATH_CONSTRAINT: spPathConstraint_apply(static_cast<spPathConstraint*>(u.object)); break;
            case SP_UPDATE_TRANSFORM_CONSTRAINT: spTransformConstraint_apply(static_cast<spTransformConstraint*>(u.object)); break;
        }
    }
}

void spSkeleton_setToSetupPose(spSkeleton* self) {
    spSkeleton_setBonesToSetupPose(self);
    spSkeleton_setSlotsToSetupPose(self);
}

// Constraint mixes and positions are reset along with the bones, because they too can be changed
// on the instance. World transforms keep their old values until the next update.
void spSkeleton_setBonesToSetupPose(spSkeleton* self) {
    for (auto& bone : self->bones) spBone_setToSetupPose(bone.get());
    for (auto& c : self->ikConstraints) c->bendDirection = c->data->bendDirection, c->mix = c->data->mix;
    for (auto& c : self->transformConstraints) {
        const spTransformConstraintData* d = c->data;
        c->rotateMix = d->rotateMix, c->translateMix = d->translateMix, c->scaleMix = d->scaleMix, c->shearMix = d->shearMix;
    }
    for (auto& c : self->pathConstraints) {
        const spPathConstraintData* d = c->data;
        c->position = d->position, c->spacing = d->spacing, c->rotateMix = d->rotateMix, c->translateMix = d->translateMix;
    }
}

// Also puts the draw order back to slot order, which relies on drawOrder having as many entries as
// slots.
void spSkeleton_setSlotsToSetupPose(spSkeleton* self) {
    for (size_t i = 0; i < self->slots.size(); ++i) {
        self->drawOrder[i] = self->slots[i].get();
        spSlot_setToSetupPose(self->slots[i].get());
    }
}

// Moves nothing by itself; the clock is what spSlot_setAttachment stamps on a slot when its
// attachment changes.
void spSkeleton_update(spSkeleton* self, float deltaTime) { self->time += deltaTime; }

// A null skin leaves the slots showing what they already show. The attachments are swapped before
// self->skin is replaced, because the old skin is needed to tell which of them were its own.
void spSkeleton_setSkin(spSkeleton* self, const spSkin* skin) {
    if (skin) {
        if (self->skin) {
            // Attach the new skin's attachments where the old skin's were shown.
            for (const spSkinEntry& entry : self->skin->entries) {
                if (entry.slotIndex < 0 || (size_t)entry.slotIndex >= self->slots.size()) continue;
                spSlot* slot = self->slots[entry.slotIndex].get();
                // Compares pointers and not names, so a slot that has since been given something
                // else is left alone.
                if (slot->attachment && slot->attachment == entry.attachment.get()) {
                    spAttachment* replacement = spSkin_getAttachment(skin, entry.slotIndex, entry.name.c_str());
                    // When the new skin has nothing under that name, the slot keeps the old skin's
                    // attachment.
                    if (replacement) spSlot_setAttachment(slot, replacement);
                }
            }
        } else {
            for (auto& slot : self->slots) {
                if (!slot->data->hasAttachmentName) continue;
                spAttachment* a = spSkin_getAttachment(skin, slot->data->index, slot->data->attachmentName.c_str());
                if (a) spSlot_setAttachment(slot.get(), a);
            }
        }
    }
    self->skin = skin;
}

// A null name removes the skin and counts as success, while an unknown name returns false and
// changes nothing.
bool spSkeleton_setSkinByName(spSkeleton* self, const char* skinName) {
    if (!skinName) {
        spSkeleton_setSkin(self, nullptr);
        return true;
    }
    const spSkin* skin = spSkeletonData_findSkin(self->data, skinName);
    if (!skin) return false;
    spSkeleton_setSkin(self, skin);
    return true;
}

// The current skin takes precedence and the default skin fills its gaps, so a skin need hold only
// what differs.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex, const char* attachmentName) {
    if (slotIndex < 0 || !attachmentName) return nullptr;
    if (self->skin)
        if (spAttachment* a = spSkin_getAttachment(self->skin, slotIndex, attachmentName)) return a;
    return self->data->defaultSkin ? spSkin_getAttachment(self->data->defaultSkin, slotIndex, attachmentName) : nullptr;
}

spAttachment* spSkeleton_getAttachmentForSlotName(const spSkeleton* self, const char* slotName, const char* attachmentName) {
    return spSkeleton_getAttachmentForSlotIndex(self, spSkeletonData_findSlotIndex(self->data, slotName), attachmentName);
}

// A null attachment name empties the slot. If the slot or the attachment is not found, the result
// is false and the slot stays as it was.
bool spSkeleton_setAttachment(spSkeleton* self, const char* slotName, const char* attachmentName) {
    for (auto& slot : self->slots) {
        if (slot->data->name != slotName) continue;
        if (!attachmentName) {
            spSlot_setAttachment(slot.get(), nullptr);
            return true;
        }
        spAttachment* a = spSkeleton_getAttachmentForSlotIndex(self, slot->data->index, attachmentName);
        if (!a) return false;
        spSlot_setAttachment(slot.get(), a);
        return true;
    }
    return false;
}

spBone* spSkeleton_findBone(const spSkeleton* self, const char* name) { return findByDataName(self->bones, name); }
// The index comes from the data, yet it also fits self->bones, because creation adds the bones in
// data order.
int spSkeleton_findBoneIndex(const spSkeleton* self, const char* name) { return spSkeletonData_findBoneIndex(self->data, name); }
spSlot* spSkeleton_findSlot(const spSkeleton* self, const char* name) { return findByDataName(self->slots, name); }
int spSkeleton_findSlotIndex(const spSkeleton* self, const char* name) { return spSkeletonData_findSlotIndex(self->data, name); }
spIkConstraint* spSkeleton_findIkConstraint(const spSkeleton* self, const char* name) { return findByDataName(self->ikConstraints, name); }
spTransformConstraint* spSkeleton_findTransformConstraint(const spSkeleton* self, const char* name) {
    return findByDataName(self->transformConstraints, name);
}
spPathConstraint* spSkeleton_findPathConstraint(const spSkeleton* self, const char* name) {
    return findByDataName(self->pathConstraints, name);
}

void spBone_setToSetupPose(spBone* self) {
    const spBoneData* d = self->data;
    self->x = d->x, self->y = d->y, self->rotation = d->rotation, self->scaleX = d->scaleX, self->scaleY = d->scaleY;
    self->shearX = d->shearX, self->shearY = d->shearY;
}

// Recomputes this one bone against its parent's current world transform; its children keep their
// old matrices.
void spBone_updateWorldTransform(spBone* self) {
    spBone_updateWorldTransformWith(self, self->x, self->y, self->rotation, self->scaleX, self->scaleY, self->shearX, self->shearY);
}

// Stores the given values as the applied pose and leaves the bone's local pose untouched.
void spBone_updateWorldTransformWith(spBone* self, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                     float shearY) {
    const spSkeleton* skeleton = self->skeleton;
    updateWorld(self, skeleton->flipX ? -1.f : 1.f, skeleton->flipY ? -1.f : 1.f, x, y, rotation, scaleX, scaleY, shearX, shearY);
}

void spBone_updateAppliedTransform(spBone* self) {
    self->appliedValid = true;
    const spBone* parent = self->parent;
    float a = self->a, b = self->b, c = self->c, d = self->d, x = self->worldX, y = self->worldY;
    if (parent) {
        // Local matrix = inverse(parent) * world.
        float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
        float det = determinant(pa, pb, pc, pd);
        // A parent with no area cannot be inverted; the factor 0 then gives zeros in place of
        // infinities.
        float inv = det != 0 ? 1 / det : 0;
        float dx = x - parent->worldX, dy = y - parent->worldY;
        x = (dx * pd - dy * pb) * inv;
        y = (dy * pa - dx * pc) * inv;
        float ia = pd * inv, ib = -pb * inv, ic = -pc * inv, id = pa * inv;
        float ra = ia * a + ib * c, rb = ia * b + ib * d, rc = ic * a + id * c, rd = ic * b + id * d;
        a = ra, b = rb, c = rc, d = rd;
    }
    // A matrix has four numbers, but rotation, two scales and two shears make five, so x shear is
    // fixed at 0 and its effect ends up in the rotation.
    self->ax = x, self->ay = y, self->ashearX = 0;
    self->ascaleX = std::sqrt(a * a + c * c);
    if (self->ascaleX > 1e-4f) {
        // For a = 0, b = -3, c = 2, d = 0 the x scale is 2 and the determinant 6, which gives a y
        // scale of 3, no shear and a rotation of 90. A mirrored matrix has a negative determinant
        // and so a negative y scale.
        float det = determinant(a, b, c, d);
        self->ascaleY = det / self->ascaleX;
        self->ashearY = atan2Deg(a * b + c * d, det);
        self->arotation = atan2Deg(c, a);
    } else {
        // With the x axis collapsed, the division above would blow up, so the y scale is taken
        // from the length of the y axis.
        self->ascaleX = 0;
        self->ascaleY = std::sqrt(b * b + d * d);
        self->ashearY = 0;
        self->arotation = 90 - atan2Deg(d, b);
    }
}

// Undoes spBone_localToWorld by removing the origin, then applying the inverse matrix. With a = 2,
// d = 4, b = c = 0 and the origin at (10, 20), the point (14, 28) becomes (2, 2). A bone with no
// area gives (0, 0).
void spBone_worldToLocal(const spBone* self, float worldX, float worldY, float* localX, float* localY) {
    float det = determinant(self->a, self->b, self->c, self->d);
    float inv = det != 0 ? 1 / det : 0;
    float x = worldX - self->worldX, y = worldY - self->worldY;
    *localX = (x * self->d - y * self->b) * inv;
    *localY = (y * self->a - x * self->c) * inv;
}

void spBone_localToWorld(const spBone* self, float localX, float localY, float* worldX, float* worldY) {
    *worldX = localX * self->a + localY * self->b + self->worldX;
    *worldY = localX * self->c + localY * self->d + self->worldY;
}

// Sends the angle's unit vector through the inverse matrix and measures the result. The division
// by the determinant is left out, as a positive common factor does not change what atan2 returns.
float spBone_worldToLocalRotation(const spBone* self, float worldRotation) {
    float s = sinDeg(worldRotation), c = cosDeg(worldRotation);
    return atan2Deg(self->a * s - self->c * c, self->d * c - self->b * s);
}

// Only the direction is transformed, so the bone's position plays no part. A bone turned by 90
// degrees maps local 0 to 90.
float spBone_localToWorldRotation(const spBone* self, float localRotation) {
    float s = sinDeg(localRotation), c = cosDeg(localRotation);
    return atan2Deg(c * self->c + s * self->d, c * self->a + s * self->b);
}

float spBone_getWorldRotationX(const spBone* self) { return atan2Deg(self->c, self->a); }
float spBone_getWorldScaleX(const spBone* self) { return std::sqrt(self->a * self->a + self->c * self->c); }
// Like the x scale, this is an axis length, so it is not negative even for a mirrored bone.
float spBone_getWorldScaleY(const spBone* self) { return std::sqrt(self->b * self->b + self->d * self->d); }

void spSlot_setToSetupPose(spSlot* self) {
    self->color = self->data->color;
    // Copies the value into the slot's existing colour object, so pointers to it stay valid.
    if (self->darkColor && self->data->darkColor) *self->darkColor = *self->data->darkColor;
    const spSkeleton* skeleton = self->bone->skeleton;
    // The name is looked up through the current skin first, so the same setup name can show a
    // different attachment per skin.
    spSlot_setAttachment(self, self->data->hasAttachmentName ? spSkeleton_getAttachmentForSlotIndex(
                                                                   skeleton, self->data->index, self->data->attachmentName.c_str())
                                                             : nullptr);
}

// Setting the attachment already shown does nothing, which keeps its time and deform. A real
// change drops the deform, because those values were made for the old attachment's vertices.
void spSlot_setAttachment(spSlot* self, spAttachment* attachment) {
    if (self->attachment == attachment) return;
    self->attachment = attachment;
    self->attachmentTime = self->bone->skeleton->time;
    self->attachmentVertices.clear();
}

}  // namespace spine
