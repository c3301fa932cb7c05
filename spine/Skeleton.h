#pragma once
// A posed instance of skeleton data.
//
// World transform of a bone: its local matrix L = rotate(rotation + shearX) * scaleX on the x
// axis and rotate(rotation + 90 + shearY) * scaleY on the y axis; the origin is the parent's
// world transform of (x, y) (the skeleton's x, y for the root). The linear part by transform mode:
//   normal: P * L, P the parent's world matrix;
//   onlyTranslation: F * L;
//   noRotationOrReflection: F * diag(|P col 0|, |det P| / |P col 0|) * L, the parent's scale without
//     its rotation or reflection;
//   noScale: R * L, R the parent's rotation (its x axis normalised, the y axis perpendicular, on
//     the side that keeps the parent's reflection);
//   noScaleOrReflection: the same with the y axis always 90 degrees counter-clockwise from x.
// F flips the axes for the skeleton's flipX, flipY; the root is F * L.
#include <memory>
#include <string>
#include <vector>

#include "spine/SkeletonData.h"

namespace spine {

struct spSkeleton;

struct spBone {
    const spBoneData* data;
    spSkeleton* skeleton;
    spBone* parent;
    std::vector<spBone*> children;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    bool appliedValid = false;
    float a = 1, b = 0, worldX = 0, c = 0, d = 1, worldY = 0;
    bool sorted = false;
};

struct spSlot {
    const spSlotData* data;
    spBone* bone;
    spColor color;
    std::unique_ptr<spColor> darkColor;
    spAttachment* attachment = nullptr;
    float attachmentTime = 0;
    std::vector<float> attachmentVertices;  // deform
};

struct spIkConstraint {
    const spIkConstraintData* data;
    std::vector<spBone*> bones;
    spBone* target;
    int bendDirection;
    float mix;
};

struct spTransformConstraint {
    const spTransformConstraintData* data;
    std::vector<spBone*> bones;
    spBone* target;
    float rotateMix, translateMix, scaleMix, shearMix;
};

struct spPathConstraint {
    const spPathConstraintData* data;
    std::vector<spBone*> bones;
    spSlot* target;
    float position, spacing, rotateMix, translateMix;
    std::vector<float> spaces, positions, world, curves, lengths, segments;  // scratch
};

enum spUpdateKind { SP_UPDATE_BONE, SP_UPDATE_IK_CONSTRAINT, SP_UPDATE_PATH_CONSTRAINT, SP_UPDATE_TRANSFORM_CONSTRAINT };

struct spUpdate {
    spUpdateKind type;
    void* object;
};

struct spSkeleton {
    const spSkeletonData* data;
    std::vector<std::unique_ptr<spBone>> bones;
    std::vector<std::unique_ptr<spSlot>> slots;
    std::vector<spSlot*> drawOrder;
    std::vector<std::unique_ptr<spIkConstraint>> ikConstraints;
    std::vector<std::unique_ptr<spTransformConstraint>> transformConstraints;
    std::vector<std::unique_ptr<spPathConstraint>> pathConstraints;
    std::vector<spUpdate> updateCache;
    std::vector<spBone*> updateCacheReset;
    const spSkin* skin = nullptr;
    spColor color;
    float time = 0;
    bool flipX = false, flipY = false;
    float x = 0, y = 0;

    spBone* root() const { return bones.empty() ? nullptr : bones[0].get(); }
};

spSkeleton* spSkeleton_create(const spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* self);
void spSkeleton_updateCache(spSkeleton* self);
void spSkeleton_updateWorldTransform(spSkeleton* self);
void spSkeleton_setToSetupPose(spSkeleton* self);
void spSkeleton_setBonesToSetupPose(spSkeleton* self);
void spSkeleton_setSlotsToSetupPose(spSkeleton* self);
void spSkeleton_update(spSkeleton* self, float deltaTime);
// Shows the new skin's attachments where the old skin showed its own (or, with no old skin, the
// slots' setup attachments). Returns false when the name names no skin.
void spSkeleton_setSkin(spSkeleton* self, const spSkin* skin);
bool spSkeleton_setSkinByName(spSkeleton* self, const char* skinName);
spAttachment* spSkeleton_getAttachmentForSlotName(const spSkeleton* self, const char* slotName, const char* attachmentName);
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex, const char* attachmentName);
bool spSkeleton_setAttachment(spSkeleton* self, const char* slotName, const char* attachmentName);
spBone* spSkeleton_findBone(const spSkeleton* self, const char* name);
int spSkeleton_findBoneIndex(const spSkeleton* self, const char* name);
spSlot* spSkeleton_findSlot(const spSkeleton* self, const char* name);
int spSkeleton_findSlotIndex(const spSkeleton* self, const char* name);
spIkConstraint* spSkeleton_findIkConstraint(const spSkeleton* self, const char* name);
spTransformConstraint* spSkeleton_findTransformConstraint(const spSkeleton* self, const char* name);
spPathConstraint* spSkeleton_findPathConstraint(const spSkeleton* self, const char* name);

void spBone_setToSetupPose(spBone* self);
void spBone_updateWorldTransform(spBone* self);
void spBone_updateWorldTransformWith(spBone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                     float shearX, float shearY);
// Recomputes the applied local values from the world transform (after constraints moved it).
void spBone_updateAppliedTransform(spBone* self);
void spBone_worldToLocal(const spBone* self, float worldX, float worldY, float* localX, float* localY);
void spBone_localToWorld(const spBone* self, float localX, float localY, float* worldX, float* worldY);
float spBone_worldToLocalRotation(const spBone* self, float worldRotation);
float spBone_localToWorldRotation(const spBone* self, float localRotation);
float spBone_getWorldRotationX(const spBone* self);
float spBone_getWorldScaleX(const spBone* self);
float spBone_getWorldScaleY(const spBone* self);

void spSlot_setToSetupPose(spSlot* self);
void spSlot_setAttachment(spSlot* self, spAttachment* attachment);

void spIkConstraint_apply(spIkConstraint* self);
void spTransformConstraint_apply(spTransformConstraint* self);
void spPathConstraint_apply(spPathConstraint* self);

}  // namespace spine
