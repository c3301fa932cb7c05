/*
 * Holds the loaded description of a skeleton for lookup by name or by index. spSkeletonData owns
 * the objects through unique_ptr, and they refer to one another by raw pointers: bones to parents,
 * slots to bones, constraints to bones and a target. Because the vectors hold pointers, their
 * growth does not move the objects, so these references last until the owner is disposed.
 */
#pragma once
// Setup-pose data of a skeleton: bones, slots, skins, events, animations, constraints.
#include <memory>
#include <string>
#include <vector>

#include "spine/Animation.h"
#include "spine/Attachment.h"
#include "spine/Color.h"
#include "spine/Event.h"

namespace spine {

// The numeric values matter: the JSON reader casts a position in its list of mode names to this
// type.
enum spTransformMode {
    SP_TRANSFORMMODE_NORMAL = 0,
    SP_TRANSFORMMODE_ONLYTRANSLATION = 1,
    SP_TRANSFORMMODE_NOROTATIONORREFLECTION = 2,
    SP_TRANSFORMMODE_NOSCALE = 3,
    SP_TRANSFORMMODE_NOSCALEORREFLECTION = 4
};

enum spBlendMode { SP_BLEND_MODE_NORMAL, SP_BLEND_MODE_ADDITIVE, SP_BLEND_MODE_MULTIPLY, SP_BLEND_MODE_SCREEN };
// The JSON reader casts the position of a matching word to this and the next two types, so the
// order of the enumerators is part of the contract: "percent" is 1 as a position mode and 2 as a
// spacing mode.
enum spPositionMode { SP_POSITION_MODE_FIXED, SP_POSITION_MODE_PERCENT };
enum spSpacingMode { SP_SPACING_MODE_LENGTH, SP_SPACING_MODE_FIXED, SP_SPACING_MODE_PERCENT };
enum spRotateMode { SP_ROTATE_MODE_TANGENT, SP_ROTATE_MODE_CHAIN, SP_ROTATE_MODE_CHAIN_SCALE };

// The parent is not owned, and is null for a bone without one. The JSON reader sets index to the
// bone's position in the skeleton's list, where a parent has a lower index than its children.
struct spBoneData {
    int index;
    std::string name;
    spBoneData* parent;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    spTransformMode transformMode = SP_TRANSFORMMODE_NORMAL;
    spBoneData(int i, std::string n, spBoneData* p) : index(i), name(std::move(n)), parent(p) {}
};

struct spSlotData {
    int index;
    std::string name;
    spBoneData* boneData;
    spColor color;
    std::unique_ptr<spColor> darkColor;  // none unless the skeleton gives one
    std::string attachmentName;
    // Tells a slot with no setup attachment from one whose attachment name is empty.
    bool hasAttachmentName = false;
    spBlendMode blendMode = SP_BLEND_MODE_NORMAL;
    spSlotData(int i, std::string n, spBoneData* b) : index(i), name(std::move(n)), boneData(b) {}
};

struct spIkConstraintData {
    std::string name;
    int order = 0;
    std::vector<spBoneData*> bones;
    spBoneData* target = nullptr;
    // The JSON reader stores 1 or -1; 0 is the value before it is filled in.
    int bendDirection = 0;
    float mix = 0;
    explicit spIkConstraintData(std::string n) : name(std::move(n)) {}
};

struct spTransformConstraintData {
    std::string name;
    int order = 0;
    std::vector<spBoneData*> bones;
    spBoneData* target = nullptr;
    // The mixes start at 0 here, while the JSON reader uses 1 for a mix the document leaves out.
    float rotateMix = 0, translateMix = 0, scaleMix = 0, shearMix = 0;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool relative = false, local = false;
    explicit spTransformConstraintData(std::string n) : name(std::move(n)) {}
};

struct spPathConstraintData {
    std::string name;
    int order = 0;
    std::vector<spBoneData*> bones;
    // A slot, where the IK and transform constraints target a bone.
    spSlotData* target = nullptr;
    spPositionMode positionMode = SP_POSITION_MODE_FIXED;
    spSpacingMode spacingMode = SP_SPACING_MODE_LENGTH;
    spRotateMode rotateMode = SP_ROTATE_MODE_TANGENT;
    // On loading from JSON, position and spacing take the scale when their mode is a distance and
    // stay as given when it is a percentage.
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 0, translateMix = 0;
    explicit spPathConstraintData(std::string n) : name(std::move(n)) {}
};

// A skin holds its attachments per slot index (-1 for slot names the skeleton lacks), each slot's
// in insertion order; an entry may hold no attachment.
struct spSkinEntry {
    int slotIndex;
    std::string name;
    std::unique_ptr<spAttachment> attachment;
};

// The pair of slot index and name is unique as long as entries go in through spSkin_addAttachment.
struct spSkin {
    std::string name;
    std::vector<spSkinEntry> entries;  // grouped by nothing: insertion order across all slots
    explicit spSkin(std::string n) : name(std::move(n)) {}
};

spSkin* spSkin_create(const char* name);
void spSkin_dispose(spSkin* self);
// Stores (replacing) the attachment under (slot index, name); the skin owns it.
void spSkin_addAttachment(spSkin* self, int slotIndex, const char* name, spAttachment* attachment);
// Gives null when the skin or the name is null or nothing matches; the skin keeps ownership.
spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const char* name);

struct spSkeletonData {
    std::string version, hash;
    // These keep an absent version or hash apart from an empty one.
    bool hasVersion = false, hasHash = false;
    float width = 0, height = 0;
    std::vector<std::unique_ptr<spBoneData>> bones;
    std::vector<std::unique_ptr<spSlotData>> slots;
    std::vector<std::unique_ptr<spSkin>> skins;
    // Points into skins and is not owned; the JSON reader leaves it null when no skin is called
    // "default".
    spSkin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<spEventData>> events;
    std::vector<std::unique_ptr<spAnimation, void (*)(spAnimation*)>> animations;
    std::vector<std::unique_ptr<spIkConstraintData>> ikConstraints;
    std::vector<std::unique_ptr<spTransformConstraintData>> transformConstraints;
    std::vector<std::unique_ptr<spPathConstraintData>> pathConstraints;

    int bonesCount() const { return (int)bones.size(); }
    int slotsCount() const { return (int)slots.size(); }
};

spSkeletonData* spSkeletonData_create();
void spSkeletonData_dispose(spSkeletonData* self);
// Takes ownership of the animation.
void spSkeletonData_addAnimation(spSkeletonData* self, spAnimation* animation);

spBoneData* spSkeletonData_findBone(const spSkeletonData* self, const char* name);
int spSkeletonData_findBoneIndex(const spSkeletonData* self, const char* name);
spSlotData* spSkeletonData_findSlot(const spSkeletonData* self, const char* name);
int spSkeletonData_findSlotIndex(const spSkeletonData* self, const char* name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const char* name);
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const char* name);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const char* name);
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* self, const char* name);
spTransformConstraintData* spSkeletonData_findTransformConstraint(const spSkeletonData* self, const char* name);
spPathConstraintData* spSkeletonData_findPathConstraint(const spSkeletonData* self, const char* name);

}  // namespace spine
