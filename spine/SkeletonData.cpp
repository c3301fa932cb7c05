/*
 * Creates, frees and fills the setup data and answers lookups by name. The lookups run through
 * linear searches that give a pointer or an index; the first match wins, and a null or unknown
 * name gives null or -1 rather than an error. A skin keeps one flat list of entries, searched by
 * slot index and name together. Pointers returned by the lookups stay owned by the skeleton data
 * or the skin.
 */
#include "spine/SkeletonData.h"

#include <cstring>

namespace spine {
namespace {

// Takes lists with the default deleter. Names compare exactly, case included, and a repeated name
// hides the later item.
template <class T>
T* findByName(const std::vector<std::unique_ptr<T>>& list, const char* name) {
    if (!name) return nullptr;
    for (auto& item : list)
        if (item->name == name) return item.get();
    return nullptr;
}

template <class T>
int indexByName(const std::vector<std::unique_ptr<T>>& list, const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->name == name) return (int)i;
    return -1;
}

}  // namespace

spSkin* spSkin_create(const char* name) { return new spSkin(name ? name : ""); }
void spSkin_dispose(spSkin* self) { delete self; }

void spSkin_addAttachment(spSkin* self, int slotIndex, const char* name, spAttachment* attachment) {
    for (auto& entry : self->entries)
        if (entry.slotIndex == slotIndex && entry.name == name) {
            // reset destroys the attachment held before, while the entry keeps its place in the
            // list.
            entry.attachment.reset(attachment);
            return;
        }
    self->entries.push_back({slotIndex, name, std::unique_ptr<spAttachment>(attachment)});
}

spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const char* name) {
    // A null skin counts as one without attachments, so a caller may pass an optional skin
    // unchecked.
    if (!self || !name) return nullptr;
    for (auto& entry : self->entries)
        if (entry.slotIndex == slotIndex && entry.name == name) return entry.attachment.get();
    return nullptr;
}

spSkeletonData* spSkeletonData_create() { return new spSkeletonData(); }
void spSkeletonData_dispose(spSkeletonData* self) { delete self; }

void spSkeletonData_addAnimation(spSkeletonData* self, spAnimation* animation) {
    // The list carries spAnimation_dispose as its deleter, so animations are not freed by a plain
    // delete.
    self->animations.emplace_back(animation, spAnimation_dispose);
}

spBoneData* spSkeletonData_findBone(const spSkeletonData* self, const char* name) { return findByName(self->bones, name); }
int spSkeletonData_findBoneIndex(const spSkeletonData* self, const char* name) { return indexByName(self->bones, name); }
spSlotData* spSkeletonData_findSlot(const spSkeletonData* self, const char* name) { return findByName(self->slots, name); }
int spSkeletonData_findSlotIndex(const spSkeletonData* self, const char* name) { return indexByName(self->slots, name); }
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const char* name) { return findByName(self->skins, name); }
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const char* name) { return findByName(self->events, name); }
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* self, const char* name) {
    return findByName(self->ikConstraints, name);
}
spTransformConstraintData* spSkeletonData_findTransformConstraint(const spSkeletonData* self, const char* name) {
    return findByName(self->transformConstraints, name);
}
spPathConstraintData* spSkeletonData_findPathConstraint(const spSkeletonData* self, const char* name) {
    return findByName(self->pathConstraints, name);
}

// The animations' pointers carry a custom deleter and so are a different type from the one
// findByName accepts; the search is spelled out here.
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const char* name) {
    if (!name) return nullptr;
    for (auto& animation : self->animations)
        if (animation->name == name) return animation.get();
    return nullptr;
}

}  // namespace spine
