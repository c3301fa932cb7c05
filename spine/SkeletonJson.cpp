/*
 * Turns a parsed JSON document into an spSkeletonData, for three format versions that share one
 * reader and differ by branches on its version. An entry point builds a JsonReader for one read,
 * which fills the data in dependency order, as later parts look up earlier ones by name. A problem
 * is thrown as reader::ReadError and caught in read, which records it on the spSkeletonJson and
 * returns null; the partial data is freed with the JsonReader. Distances are multiplied by the
 * reader's scale as they are read, while angles, scale factors and mixes are kept as given.
 */
#include "spine/SkeletonJson.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace spine {
namespace {

using reader::fail;
using reader::failExpecting;
using reader::failUnknown;

// Fixed by the entry point for the whole read; branches on it decide which keys and value shapes
// are accepted.
enum class Version { V3_2, V3_4, V3_6 };

// Reads the two hex digits of one channel and maps 0..255 to 0..1: in "ff8000" channel 1 is "80",
// 8 * 16 + 0 = 128, or about 0.502. A channel past the end or with a non-hex digit gives -1, which
// no real channel value can be.
float hexChannel(const char* value, int index) {
    size_t length = std::strlen(value);
    // Integer division counts whole pairs, so a trailing single digit is ignored and the reads
    // below stay inside the string. "ff8000" has 3 pairs, so index 3 stops here.
    if ((size_t)index >= length / 2) return -1;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int high = digit(value[index * 2]), low = digit(value[index * 2 + 1]);
    if (high < 0 || low < 0) return -1;
    return (high * 16 + low) / 255.f;
}

// With alpha false the fourth channel is not looked at and alpha becomes 1, which suits colours
// written with six digits.
void readColor(const char* text, spColor* color, bool alpha = true) {
    color->r = hexChannel(text, 0), color->g = hexChannel(text, 1), color->b = hexChannel(text, 2);
    color->a = alpha ? hexChannel(text, 3) : 1;
}

// One instance serves one read. Version and scale are copied at construction, and data_ owns the
// result until read hands it out.
class JsonReader {
public:
    JsonReader(spSkeletonJson* reader, Version version) : reader_(reader), v_(version), scale_(reader->scale) {}

    spSkeletonData* read(const Json* root) {
        reader_->clearFailure();
        // Entries left from an earlier read would point to meshes of other skeleton data.
        reader_->linkedMeshes.clear();
        places_.clear();
        try {
            // Inside the try, so that a parse failure is recorded the same way as a failure while
            // reading.
            if (!root) fail("Invalid skeleton JSON: ", Json_getError());
            data_.reset(spSkeletonData_create());
            readSkeleton(root);
            readBones(root);
            // In 3.2 the constraints can come before the slots because both kinds refer to bones
            // alone. In the other versions a path constraint targets a slot, so the slots have to
            // be there first.
            if (v_ == Version::V3_2) {
                readIk(root);
                readTransform(root);
                readSlots(root);
            } else {
                readSlots(root);
                readIk(root);
                readTransform(root);
                readPath(root);
            }
            // Skins need the slots, both for the slot index and for the end slot of a clipping
            // attachment.
            readSkins(root);
            // Waits until the skins are complete, since a linked mesh may name a parent that is
            // read after it. It comes before the animations, whose deform timelines measure the
            // attachments.
            reader::resolveLinkedMeshes(reader_, data_.get());
            // Events precede the animations, whose event timelines look them up by name.
            readEvents(root);
            if (const Json* animations = Json_getItem(root, "animations"))
                for (const Json& animation : animations->children) readAnimation(animation);
            // Ownership passes to the caller, and the destructor then has nothing to free.
            return data_.release();
        } catch (const reader::ReadError& e) {
            reader::setError(reader_, e);
            // places_ still holds the parts that were open at the throw, outermost first, so they
            // join to "animation 'attack', timeline 'rotate' of bone 'arm'". An error with an
            // empty found gets no places added.
            if (!e.found.empty())
                for (const std::string& place : places_) reader_->where += (reader_->where.empty() ? "" : ", ") + place;
            // The meshes these entries point to are freed by the unwinding or together with data_.
            reader_->linkedMeshes.clear();
            return nullptr;
        }
    }

private:
    // Sends the unique_ptr through the library's own dispose function.
    struct DataDeleter {
        void operator()(spSkeletonData* d) const { spSkeletonData_dispose(d); }
    };

    // The part of the document being read ("animation 'attack'"): a failure leaves the places
    // it was in for the reader to say where it stands.
    class Place {
    public:
        // Notes how many exceptions are in flight now, for the destructor to compare. The text is
        // pushed at once, so nested places form a path from outer to inner.
        Place(JsonReader& reader, std::string text) : places_(reader.places_), unwinding_(std::uncaught_exceptions()) {
            places_.push_back(std::move(text));
        }
        // An equal count means the scope ended normally, and its text is removed. During unwinding
        // the count is higher, so the text stays for read to collect. pop_back takes the newest
        // text, so places have to end in the reverse order of their creation, as locals do.
        ~Place() {
            if (std::uncaught_exceptions() == unwinding_) places_.pop_back();
        }
        // A copy would pop a second text when destroyed.
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        std::vector<std::string>& places_;
        int unwinding_;
    };
    static std::string quoted(const std::string& name) { return "'" + name + "'"; }
    // Works on the lists of pointers to named items and gives failUnknown the names that do exist.
    template <class List>
    static std::vector<std::string> namesOf(const List& list) {
        std::vector<std::string> names;
        names.reserve(list.size());
        for (const auto& each : list) names.push_back(each->name);
        return names;
    }

    // The reference points into the parsed document and lives no longer than it does. Callers need
    // no null check, as a missing member throws.
    static const Json& required(const Json* object, const char* key) {
        const Json* item = Json_getItem(object, key);
        if (!item) fail("Missing member: ", key);
        return *item;
    }
    // A member that is present but not a string is reported as missing too.
    static std::string requiredString(const Json* object, const char* key) {
        const Json& item = required(object, key);
        if (!item.isString()) fail("Missing member: ", key);
        return item.valueString;
    }
    // A member of another type counts as absent, so the caller skips the section. Objects pass as
    // well as arrays, since both keep their entries in children.
    static const Json* array(const Json* object, const char* key) {
        const Json* item = Json_getItem(object, key);
        return item && (item->type == Json_Array || item->type == Json_Object) ? item : nullptr;
    }
    static std::vector<float> floats(const Json& list) {
        std::vector<float> values;
        values.reserve(list.children.size());
        for (const Json& v : list.children) values.push_back(v.asFloat());
        return values;
    }
    // Goes through the integer getter, with the default turned into 1 or 0, so a non-zero result
    // counts as set.
    static bool flag(const Json* object, const char* key, bool defaultValue) { return Json_getInt(object, key, defaultValue) != 0; }

    // The section is optional: without it the size stays 0 and the hash and version stay unset.
    void readSkeleton(const Json* root) {
        const Json* skeleton = Json_getItem(root, "skeleton");
        if (!skeleton) return;
        if (const char* hash = Json_getString(skeleton, "hash", nullptr)) data_->hash = hash, data_->hasHash = true;
        if (const char* version = Json_getString(skeleton, "spine", nullptr)) data_->version = version, data_->hasVersion = true;
        data_->width = Json_getFloat(skeleton, "width", 0);
        data_->height = Json_getFloat(skeleton, "height", 0);
    }

    // Keeps the order and the repeats of the document. One unknown bone fails the whole read
    // instead of leaving a shorter list; message opens the error text.
    std::vector<spBoneData*> bonesByName(const Json* entry, const char* key, const char* message) {
        const Json& list = required(entry, key);
        std::vector<spBoneData*> bones;
        for (const Json& name : list.children) {
            spBoneData* bone = spSkeletonData_findBone(data_.get(), name.valueString.c_str());
            // isString is tested along with the lookup, so an entry of another type is refused
            // whatever text it carries.
            if (!bone || !name.isString()) failUnknown(message, name.valueString, "bone", namesOf(data_->bones));
            bones.push_back(bone);
        }
        return bones;
    }

    spBoneData* boneNamed(const Json* entry, const char* key, const char* message) {
        std::string name = requiredString(entry, key);
        spBoneData* bone = spSkeletonData_findBone(data_.get(), name.c_str());
        if (!bone) failUnknown(message, name, "bone", namesOf(data_->bones));
        return bone;
    }

    // Parents are looked up among the bones already read, so a parent has to stand before its
    // children in the document.
    void readBones(const Json* root) {
        const Json& bones = required(root, "bones");
        for (const Json& entry : bones.children) {
            Place place(*this, "bone " + quoted(Json_getString(&entry, "name", "")));
            spBoneData* parent = nullptr;
            // No parent member makes a root bone. A name that is unknown, or belongs to a bone
            // further down, fails.
            if (const Json* parentName = Json_getItem(&entry, "parent")) {
                parent = spSkeletonData_findBone(data_.get(), parentName->valueString.c_str());
                if (!parent)
                    failUnknown("Parent bone not found: ", parentName->valueString, "bone", namesOf(data_->bones));
            }
            // The count before the push is the position the bone is about to take, so index and
            // list position agree: the first bone gets 0.
            auto bone = std::make_unique<spBoneData>(data_->bonesCount(), requiredString(&entry, "name"), parent);
            // Length and offsets are distances and take the scale; rotation, scale and shear do
            // not.
            bone->length = Json_getFloat(&entry, "length", 0) * scale_;
            bone->x = Json_getFloat(&entry, "x", 0) * scale_;
            bone->y = Json_getFloat(&entry, "y", 0) * scale_;
            bone->rotation = Json_getFloat(&entry, "rotation", 0);
            bone->scaleX = Json_getFloat(&entry, "scaleX", 1);
            bone->scaleY = Json_getFloat(&entry, "scaleY", 1);
            bone->shearX = Json_getFloat(&entry, "shearX", 0);
            bone->shearY = Json_getFloat(&entry, "shearY", 0);
            if (v_ == Version::V3_6) {
                // In the order of spTransformMode, because the position is cast to it: "noScale"
                // stands at 3, which is SP_TRANSFORMMODE_NOSCALE. A word not in the list leaves
                // the default, normal.
                static const char* modes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"};
                const char* mode = Json_getString(&entry, "transform", "normal");
                for (int i = 0; i < 5; ++i)
                    if (std::strcmp(mode, modes[i]) == 0) bone->transformMode = (spTransformMode)i;
            } else {
                // Before 3.6 the mode is described by two flags, both on when left out.
                bone->transformMode =
                    reader::transformModeFromInherit(flag(&entry, "inheritRotation", true), flag(&entry, "inheritScale", true));
            }
            data_->bones.push_back(std::move(bone));
        }
    }

    // The order in the document becomes the slot index, which skins, timelines and the draw order
    // refer to.
    void readSlots(const Json* root) {
        const Json* slots = array(root, "slots");
        if (!slots) return;
        for (const Json& entry : slots->children) {
            Place place(*this, "slot " + quoted(Json_getString(&entry, "name", "")));
            std::string boneName = requiredString(&entry, "bone");
            spBoneData* bone = spSkeletonData_findBone(data_.get(), boneName.c_str());
            if (!bone) failUnknown("Slot bone not found: ", boneName, "bone", namesOf(data_->bones));
            auto slot = std::make_unique<spSlotData>(data_->slotsCount(), requiredString(&entry, "name"), bone);
            if (const char* color = Json_getString(&entry, "color", nullptr)) readColor(color, &slot->color);
            if (v_ == Version::V3_6)
                if (const char* dark = Json_getString(&entry, "dark", nullptr)) {
                    slot->darkColor = std::make_unique<spColor>();
                    // Read without alpha, so six digits are enough and alpha is 1. When the member
                    // is absent darkColor stays null.
                    readColor(dark, slot->darkColor.get(), false);
                }
            if (const char* attachment = Json_getString(&entry, "attachment", nullptr))
                slot->attachmentName = attachment, slot->hasAttachmentName = true;
            // A missing or unrecognised word matches none of the tests and leaves the normal mode.
            const char* blend = Json_getString(&entry, "blend", "");
            if (!std::strcmp(blend, "additive")) slot->blendMode = SP_BLEND_MODE_ADDITIVE;
            else if (!std::strcmp(blend, "multiply")) slot->blendMode = SP_BLEND_MODE_MULTIPLY;
            else if (!std::strcmp(blend, "screen")) slot->blendMode = SP_BLEND_MODE_SCREEN;
            data_->slots.push_back(std::move(slot));
        }
    }

    // Versions before 3.6 give 0 for each constraint, even if the document has the member.
    int order(const Json* entry) const { return v_ == Version::V3_6 ? Json_getInt(entry, "order", 0) : 0; }

    // Needs the bones. Animations later find the constraint by its name and store its position in
    // this list.
    void readIk(const Json* root) {
        const Json* list = array(root, "ik");
        if (!list) return;
        for (const Json& entry : list->children) {
            Place place(*this, "IK constraint " + quoted(Json_getString(&entry, "name", "")));
            auto c = std::make_unique<spIkConstraintData>(requiredString(&entry, "name"));
            c->order = order(&entry);
            c->bones = bonesByName(&entry, "bones", "IK bone not found: ");
            c->target = boneNamed(&entry, "target", "Target bone not found: ");
            // Kept as a sign: bendPositive false gives -1, true or absent gives 1.
            c->bendDirection = flag(&entry, "bendPositive", true) ? 1 : -1;
            c->mix = Json_getFloat(&entry, "mix", 1);
            data_->ikConstraints.push_back(std::move(c));
        }
    }

    void readTransform(const Json* root) {
        const Json* list = array(root, "transform");
        if (!list) return;
        for (const Json& entry : list->children) {
            Place place(*this, "transform constraint " + quoted(Json_getString(&entry, "name", "")));
            auto c = std::make_unique<spTransformConstraintData>(requiredString(&entry, "name"));
            c->order = order(&entry);
            // In 3.2 a constraint names a single bone under "bone". It becomes a list of one, so
            // code using the constraint need not know the version.
            if (v_ == Version::V3_2) c->bones.push_back(boneNamed(&entry, "bone", "Transform bone not found: "));
            else c->bones = bonesByName(&entry, "bones", "Transform bone not found: ");
            c->target = boneNamed(&entry, "target", "Target bone not found: ");
            if (v_ == Version::V3_6) c->local = flag(&entry, "local", false), c->relative = flag(&entry, "relative", false);
            // Offsets default to 0 and mixes to 1, so an entry that names just its bones and
            // target has full mix and no offset. Of the offsets, x and y are distances and take
            // the scale.
            c->offsetRotation = Json_getFloat(&entry, "rotation", 0);
            c->offsetX = Json_getFloat(&entry, "x", 0) * scale_;
            c->offsetY = Json_getFloat(&entry, "y", 0) * scale_;
            c->offsetScaleX = Json_getFloat(&entry, "scaleX", 0);
            c->offsetScaleY = Json_getFloat(&entry, "scaleY", 0);
            c->offsetShearY = Json_getFloat(&entry, "shearY", 0);
            c->rotateMix = Json_getFloat(&entry, "rotateMix", 1);
            c->translateMix = Json_getFloat(&entry, "translateMix", 1);
            c->scaleMix = Json_getFloat(&entry, "scaleMix", 1);
            c->shearMix = Json_getFloat(&entry, "shearMix", 1);
            data_->transformConstraints.push_back(std::move(c));
        }
    }

    // Returns the position of value in words, which the callers cast to an enum, so words must
    // follow the enum's order. With "tangent", "chain", "chainScale", the value "chain" gives 1; a
    // value not listed gives 0, the same as the first word.
    static int word(const char* value, std::initializer_list<const char*> words) {
        int i = 0;
        for (const char* w : words) {
            if (!std::strcmp(value, w)) return i;
            ++i;
        }
        return 0;
    }

    void readPath(const Json* root) {
        const Json* list = array(root, "path");
        if (!list) return;
        for (const Json& entry : list->children) {
            Place place(*this, "path constraint " + quoted(Json_getString(&entry, "name", "")));
            auto c = std::make_unique<spPathConstraintData>(requiredString(&entry, "name"));
            c->order = order(&entry);
            c->bones = bonesByName(&entry, "bones", "Path bone not found: ");
            std::string target = requiredString(&entry, "target");
            // The target is a slot, which is why readSlots has to run before this method.
            c->target = spSkeletonData_findSlot(data_.get(), target.c_str());
            if (!c->target) failUnknown("Target slot not found: ", target, "slot", namesOf(data_->slots));
            // The fallbacks differ: a missing positionMode means percent, while an unrecognised
            // word gives 0, which is fixed.
            c->positionMode = (spPositionMode)word(Json_getString(&entry, "positionMode", "percent"), {"fixed", "percent"});
            c->spacingMode = (spSpacingMode)word(Json_getString(&entry, "spacingMode", "length"), {"length", "fixed", "percent"});
            c->rotateMode = (spRotateMode)word(Json_getString(&entry, "rotateMode", "tangent"), {"tangent", "chain", "chainScale"});
            c->offsetRotation = Json_getFloat(&entry, "rotation", 0);
            c->position = Json_getFloat(&entry, "position", 0);
            // The mode decides the unit, so it is read before the value. With scale 0.5 a fixed
            // position of 100 becomes 50, while a percent position of 0.25 stays 0.25.
            if (c->positionMode == SP_POSITION_MODE_FIXED) c->position *= scale_;
            c->spacing = Json_getFloat(&entry, "spacing", 0);
            if (c->spacingMode == SP_SPACING_MODE_LENGTH || c->spacingMode == SP_SPACING_MODE_FIXED) c->spacing *= scale_;
            c->rotateMix = Json_getFloat(&entry, "rotateMix", 1);
            c->translateMix = Json_getFloat(&entry, "translateMix", 1);
            data_->pathConstraints.push_back(std::move(c));
        }
    }

    // length is the number of position floats the attachment should have. Callers pass twice the
    // vertex count, the number of uvs or, for a 3.2 bounding box, the size of the list itself. A
    // missing list is accepted when length is 0 and is an error otherwise.
    void readVertices(const Json* entry, spVertexAttachment* attachment, int length) {
        const Json* vertices = Json_getItem(entry, "vertices");
        if (!vertices) {
            if (length != 0) fail("Missing member: ", "vertices");
            attachment->worldVerticesLength = 0;
            return;
        }
        reader::setVerticesFromList(attachment, data_.get(), floats(*vertices), length, scale_);
    }

    // Creates one attachment and fills it by kind. The caller owns the result; null means that
    // createAttachment gave none, and the caller then stores nothing.
    spAttachment* readAttachment(const Json& entry, spSkin* skin, int slotIndex) {
        // Each default builds on the one before: the entry's key serves as the name, and the name
        // as the path. An entry "head" with the name "head-big" and no path uses "head-big" for
        // both.
        std::string name = Json_getString(&entry, "name", entry.name.c_str());
        std::string path = Json_getString(&entry, "path", name.c_str());
        std::string type = Json_getString(&entry, "type", "region");
        spAttachmentType kind;
        // Some words depend on the version: weightedmesh is read as a mesh in 3.2 and clipping is
        // known in 3.6. Elsewhere they end in the unknown-type error, whose list of expected words
        // also follows the version and has to be kept in step with these tests.
        if (type == "region") kind = SP_ATTACHMENT_REGION;
        else if (type == "mesh" || (v_ == Version::V3_2 && type == "weightedmesh")) kind = SP_ATTACHMENT_MESH;
        else if (type == "linkedmesh") kind = SP_ATTACHMENT_LINKED_MESH;
        else if (type == "boundingbox") kind = SP_ATTACHMENT_BOUNDING_BOX;
        else if (type == "path") kind = SP_ATTACHMENT_PATH;
        else if (v_ == Version::V3_6 && type == "clipping") kind = SP_ATTACHMENT_CLIPPING;
        else if (v_ == Version::V3_6 && type == "point") fail("Point attachments are not supported: ", name);
        else
            failExpecting("Unknown attachment type: ", type, "type " + quoted(type),
                          v_ == Version::V3_6 ? "region, mesh, linkedmesh, boundingbox, path or clipping"
                          : v_ == Version::V3_2 ? "region, mesh, weightedmesh, linkedmesh, boundingbox or path"
                                                : "region, mesh, linkedmesh, boundingbox or path");
        spAttachment* attachment = reader::createAttachment(reader_, skin, kind, name, path);
        if (!attachment) return nullptr;
        // Frees the attachment if a step below throws; the release at the end hands it over.
        std::unique_ptr<spAttachment> owned(attachment);
        switch (kind) {
            case SP_ATTACHMENT_REGION: {
                auto* region = static_cast<spRegionAttachment*>(attachment);
                region->path = path;
                region->x = Json_getFloat(&entry, "x", 0) * scale_;
                region->y = Json_getFloat(&entry, "y", 0) * scale_;
                region->scaleX = Json_getFloat(&entry, "scaleX", 1);
                region->scaleY = Json_getFloat(&entry, "scaleY", 1);
                region->rotation = Json_getFloat(&entry, "rotation", 0);
                region->width = Json_getFloat(&entry, "width", 32) * scale_;
                region->height = Json_getFloat(&entry, "height", 32) * scale_;
                if (const char* color = Json_getString(&entry, "color", nullptr)) readColor(color, &region->color);
                // Computes from the position, size, scale and rotation set above, so it has to
                // follow them. The loader is called last and gets a region that is filled in.
                spRegionAttachment_updateOffset(region);
                spAttachmentLoader_configureAttachment(reader_->attachmentLoader, region);
                break;
            }
            case SP_ATTACHMENT_BOUNDING_BOX: {
                auto* box = static_cast<spBoundingBoxAttachment*>(attachment);
                // A 3.2 box is read without a vertex count, taking the list's own size as the
                // length. In the other versions vertexCount leads: 4 vertices ask for 8 floats.
                if (v_ == Version::V3_2) {
                    const Json* vertices = Json_getItem(&entry, "vertices");
                    readVertices(&entry, box, vertices ? vertices->size() : 0);
                } else {
                    readVertices(&entry, box, vertexCount(&entry) * 2);
                }
                if (const char* color = Json_getString(&entry, "color", nullptr)) readColor(color, &box->color);
                spAttachmentLoader_configureAttachment(reader_->attachmentLoader, box);
                break;
            }
            case SP_ATTACHMENT_PATH: {
                // In 3.2 a path attachment keeps the state it was created with, and none of the
                // members below are read.
                if (v_ == Version::V3_2) break;
                auto* p = static_cast<spPathAttachment*>(attachment);
                p->closed = flag(&entry, "closed", false);
                p->constantSpeed = flag(&entry, "constantSpeed", true);
                int count = vertexCount(&entry);
                readVertices(&entry, p, count * 2);
                // There is one length for each three vertices, so 12 vertices need 4. The size
                // test keeps the indexing below inside the list; surplus lengths are ignored.
                const Json& lengths = required(&entry, "lengths");
                if (lengths.size() < count / 3) fail("Invalid index: ", name);
                for (int i = 0; i < count / 3; ++i) p->lengths.push_back(lengths.children[(size_t)i].asFloat() * scale_);
                break;
            }
            case SP_ATTACHMENT_CLIPPING: {
                auto* clip = static_cast<spClippingAttachment*>(attachment);
                // Without an end member endSlot is left as created. A name that matches no slot
                // fails the read instead of being dropped.
                if (const char* end = Json_getString(&entry, "end", nullptr)) {
                    clip->endSlot = spSkeletonData_findSlot(data_.get(), end);
                    if (!clip->endSlot) failUnknown("Slot not found: ", end, "slot", namesOf(data_->slots));
                }
                readVertices(&entry, clip, vertexCount(&entry) * 2);
                if (const char* color = Json_getString(&entry, "color", nullptr)) readColor(color, &clip->color);
                spAttachmentLoader_configureAttachment(reader_->attachmentLoader, clip);
                break;
            }
            // Meshes and linked meshes share one method, which tells them apart by the parent
            // member.
            default: readMesh(entry, static_cast<spMeshAttachment*>(attachment), skin, slotIndex, path); break;
        }
        return owned.release();
    }

    // A missing count is 0. The limit of 1 << 24, or 16777216, leaves ample room for the doubling
    // done by the callers to stay within int.
    static int vertexCount(const Json* entry) {
        int count = Json_getInt(entry, "vertexCount", 0);
        if (count < 0 || count > (1 << 24)) fail("Invalid index: ", "vertexCount");
        return count;
    }

    void readMesh(const Json& entry, spMeshAttachment* mesh, spSkin* skin, int slotIndex, const std::string& path) {
        mesh->path = path;
        if (const char* color = Json_getString(&entry, "color", nullptr)) readColor(color, &mesh->color);
        mesh->width = Json_getFloat(&entry, "width", 32) * scale_;
        mesh->height = Json_getFloat(&entry, "height", 32) * scale_;
        // A parent makes this a linked mesh, whatever the type word said. No geometry is read for
        // it, as the parent may not have been read yet; the request is queued for
        // resolveLinkedMeshes, with a flag that tells a missing skin name from an empty one.
        if (const char* parent = Json_getString(&entry, "parent", nullptr)) {
            mesh->type = SP_ATTACHMENT_LINKED_MESH;
            // One setting under two keys: "ffd" in 3.2 and "deform" in the others. It is on when
            // absent.
            mesh->inheritDeform = flag(&entry, v_ == Version::V3_2 ? "ffd" : "deform", true);
            const char* skinName = Json_getString(&entry, "skin", nullptr);
            reader_->linkedMeshes.push_back({parent, skinName ? skinName : "", skinName != nullptr, slotIndex, mesh});
            return;
        }
        mesh->type = SP_ATTACHMENT_MESH;
        const Json& triangles = required(&entry, "triangles");
        const Json& uvs = required(&entry, "uvs");
        mesh->regionUVs = floats(uvs);
        for (const Json& t : triangles.children) {
            int index = t.asInt();
            // Tested before the cast to unsigned short, where 65536 would wrap to 0 and silently
            // pick another vertex.
            if (index < 0 || index > 65535) fail("Invalid index: ", mesh->name);
            mesh->triangles.push_back((unsigned short)index);
        }
        // A vertex has two uvs and two coordinates, so the number of uvs is also the expected
        // number of position floats: 4 vertices have 8 of each.
        readVertices(&entry, mesh, uvs.size());
        // Works from regionUVs, which therefore has to be filled by now.
        spMeshAttachment_updateUVs(mesh);
        mesh->hullLength = Json_getInt(&entry, "hull", 0);
        if (const Json* edges = Json_getItem(&entry, "edges"))
            for (const Json& e : edges->children) mesh->edges.push_back((unsigned short)e.asInt());
        // Runs once triangles, uvs and vertices are in place and before the loader gets the mesh,
        // so a mesh that fails here is not configured.
        reader::checkTriangles(mesh);
        spAttachmentLoader_configureAttachment(reader_->attachmentLoader, mesh);
    }

    void readSkins(const Json* root) {
        const Json* skins = Json_getItem(root, "skins");
        if (!skins) return;
        for (const Json& skinEntry : skins->children) {
            spSkin* skin = spSkin_create(skinEntry.name.c_str());
            // Handed to data_ before it is filled, so a failure further on frees the skin and its
            // attachments with the rest.
            data_->skins.emplace_back(skin);
            if (skinEntry.name == "default") data_->defaultSkin = skin;
            for (const Json& slotEntry : skinEntry.children) {
                // A slot name the skeleton lacks is no error here: the index is -1 and the
                // attachments are stored under it.
                int slotIndex = spSkeletonData_findSlotIndex(data_.get(), slotEntry.name.c_str());
                for (const Json& attachmentEntry : slotEntry.children) {
                    Place place(*this, "skin " + quoted(skinEntry.name) + ", slot " + quoted(slotEntry.name) +
                                           ", attachment " + quoted(attachmentEntry.name));
                    spAttachment* attachment = readAttachment(attachmentEntry, skin, slotIndex);
                    // Stored under the key in the skin, which may differ from the attachment's own
                    // name; deform timelines look it up by this key too.
                    if (attachment) spSkin_addAttachment(skin, slotIndex, attachmentEntry.name.c_str(), attachment);
                }
            }
        }
    }

    // The values read here are the defaults that frames of an event timeline fall back on.
    void readEvents(const Json* root) {
        const Json* events = Json_getItem(root, "events");
        if (!events) return;
        for (const Json& entry : events->children) {
            auto event = std::make_unique<spEventData>(entry.name);
            event->intValue = Json_getInt(&entry, "int", 0);
            event->floatValue = Json_getFloat(&entry, "float", 0);
            if (const char* s = Json_getString(&entry, "string", nullptr)) event->stringValue = s, event->hasString = true;
            data_->events.push_back(std::move(event));
        }
    }

    // A curve is either the word "stepped" or an array of four numbers. Other forms are ignored,
    // and the frame then keeps the curve its timeline was created with.
    static void readCurve(const Json& frame, spTimeline* timeline, int index) {
        const Json* curve = Json_getItem(&frame, "curve");
        if (!curve) return;
        if (curve->isString() && curve->valueString == "stepped") {
            spCurveTimeline_setStepped(timeline, index);
        } else if (curve->type == Json_Array && curve->size() == 4) {
            const auto& c = curve->children;
            spCurveTimeline_setCurve(timeline, index, c[0].asFloat(), c[1].asFloat(), c[2].asFloat(), c[3].asFloat());
        }
    }

    // Gathers an animation's timelines and its duration.
    struct Builder {
        spAnimation* animation;
        float duration = 0;
        // The duration is the latest last time among the timelines: one ending at 0.8 and one at
        // 1.2 give 1.2. If the frames are set after this call, the caller has to take the last
        // time again.
        void add(spTimeline* timeline) {
            spAnimation_addTimeline(animation, timeline);
            if (!timeline->frames.empty()) duration = std::max(duration, timeline->lastTime());
        }
    };

    // Shared by the timelines whose frames may have a curve. values stores frame i from its JSON
    // and time, and the curve of the same frame follows. The timeline joins the animation before
    // the loop, so the animation already has it while the frames are read.
    template <class Values>
    void curvedFrames(const Json& frames, spTimeline* timeline, Builder& builder, Values values) {
        builder.add(timeline);
        int i = 0;
        for (const Json& frame : frames.children) {
            values(frame, i, Json_getFloat(&frame, "time", 0));
            readCurve(frame, timeline, i);
            ++i;
        }
        // The real last time is known once the loop has set the frames; add ran before that.
        if (!timeline->frames.empty()) builder.duration = std::max(builder.duration, timeline->lastTime());
    }

    // The slot is resolved once per entry, and its timelines share the index. An unknown timeline
    // name fails the read, as it does for bones.
    void readSlotTimelines(const Json* slots, Builder& b) {
        for (const Json& slotEntry : slots->children) {
            const int slotIndex = timelineTarget(slotEntry, "slot", "Slot not found: ",
                                                 spSkeletonData_findSlotIndex(data_.get(), slotEntry.name.c_str()),
                                                 data_->slots);
            for (const Json& t : slotEntry.children) {
                Place place(*this, timelineOf("slot", slotEntry, t));
                int n = t.size();
                if (t.name == "color") {
                    spTimeline* timeline = spColorTimeline_create(n);
                    timeline->index = slotIndex;
                    // The callback runs inside curvedFrames and is not kept, so capturing the
                    // locals by reference is sound. The same goes for the other callbacks below.
                    curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                        spColor c;
                        // A frame without a colour counts as opaque white: each "ff" gives 255 /
                        // 255 = 1.
                        readColor(Json_getString(&f, "color", "ffffffff"), &c);
                        spColorTimeline_setFrame(timeline, i, time, c.r, c.g, c.b, c.a);
                    });
                } else if (v_ == Version::V3_6 && t.name == "twoColor") {
                    spTimeline* timeline = spTwoColorTimeline_create(n);
                    timeline->index = slotIndex;
                    curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                        spColor light, dark;
                        readColor(Json_getString(&f, "light", "ffffffff"), &light);
                        // The dark colour has no alpha in the frame, so six digits suffice; left
                        // out, it is black.
                        readColor(Json_getString(&f, "dark", "000000"), &dark, false);
                        spTwoColorTimeline_setFrame(timeline, i, time, light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b);
                    });
                } else if (t.name == "attachment") {
                    spAttachmentTimeline* timeline = spAttachmentTimeline_create(n);
                    timeline->index = slotIndex;
                    int i = 0;
                    for (const Json& f : t.children) {
                        // A name that is missing or not a string is passed on as null, which stays
                        // distinct from an empty name.
                        const Json* name = Json_getItem(&f, "name");
                        spAttachmentTimeline_setFrame(timeline, i++, Json_getFloat(&f, "time", 0),
                                                      name && name->isString() ? name->valueString.c_str() : nullptr);
                    }
                    // Added after its frames are set, so the duration is right without a second
                    // look.
                    b.add(timeline);
                } else {
                    failExpecting("Invalid timeline type for a slot: ", t.name, "an unknown timeline type",
                                  v_ == Version::V3_6 ? "color, twoColor or attachment" : "color or attachment");
                }
            }
        }
    }

    void readBoneTimelines(const Json* bones, Builder& b) {
        for (const Json& boneEntry : bones->children) {
            const int boneIndex = timelineTarget(boneEntry, "bone", "Bone not found: ",
                                                 spSkeletonData_findBoneIndex(data_.get(), boneEntry.name.c_str()),
                                                 data_->bones);
            for (const Json& t : boneEntry.children) {
                Place place(*this, timelineOf("bone", boneEntry, t));
                int n = t.size();
                if (t.name == "rotate") {
                    spTimeline* timeline = spRotateTimeline_create(n);
                    timeline->index = boneIndex;
                    curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                        spRotateTimeline_setFrame(timeline, i, time, Json_getFloat(&f, "angle", 0));
                    });
                } else if (t.name == "translate" || t.name == "scale" || t.name == "shear") {
                    bool translate = t.name == "translate";
                    spTimeline* timeline = translate ? spTranslateTimeline_create(n)
                                           : t.name == "scale" ? spScaleTimeline_create(n)
                                                               : spShearTimeline_create(n);
                    timeline->index = boneIndex;
                    // Translations are distances and take the scale. With scale 0.5 an x of 10
                    // becomes 5 in a translate timeline and stays 10 in a scale or shear timeline.
                    float s = translate ? scale_ : 1;
                    curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                        // One setter serves the three kinds, each frame being a time and a pair of
                        // values.
                        spTranslateTimeline_setFrame(timeline, i, time, Json_getFloat(&f, "x", 0) * s, Json_getFloat(&f, "y", 0) * s);
                    });
                } else {
                    failExpecting("Invalid timeline type for a bone: ", t.name, "an unknown timeline type",
                                  "rotate, translate, scale or shear");
                }
            }
        }
    }

    // Gives the position in the list, which is what timelines store. Nothing is returned after the
    // search, so this relies on failUnknown throwing.
    template <class List>
    static int constraintIndex(const List& list, const std::string& name, const char* message, const char* kind) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->name == name) return (int)i;
        failUnknown(message, name, kind, namesOf(list));
    }

    // Each group is null when the animation lacks it. An IK or transform entry is itself one
    // timeline and its children are the frames, whereas a path entry holds several timelines by
    // name, so it has one more level of nesting.
    void readConstraintTimelines(const Json* ik, const Json* transform, const Json* paths, Builder& b) {
        if (ik)
            for (const Json& t : ik->children) {
                Place place(*this, "timeline of IK constraint " + quoted(t.name));
                int index = constraintIndex(data_->ikConstraints, t.name, "IK constraint not found: ", "IK constraint");
                spTimeline* timeline = spIkConstraintTimeline_create(t.size());
                timeline->index = index;
                curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                    spIkConstraintTimeline_setFrame(timeline, i, time, Json_getFloat(&f, "mix", 1), flag(&f, "bendPositive", true) ? 1 : -1);
                });
            }
        if (transform)
            for (const Json& t : transform->children) {
                Place place(*this, "timeline of transform constraint " + quoted(t.name));
                int index = constraintIndex(data_->transformConstraints, t.name, "Transform constraint not found: ",
                                            "transform constraint");
                spTimeline* timeline = spTransformConstraintTimeline_create(t.size());
                timeline->index = index;
                curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                    spTransformConstraintTimeline_setFrame(timeline, i, time, Json_getFloat(&f, "rotateMix", 1),
                                                           Json_getFloat(&f, "translateMix", 1), Json_getFloat(&f, "scaleMix", 1),
                                                           Json_getFloat(&f, "shearMix", 1));
                });
            }
        if (paths)
            for (const Json& entry : paths->children) {
                Place place(*this, timelinesOf("path constraint", entry));
                int index =
                    constraintIndex(data_->pathConstraints, entry.name, "Path constraint not found: ", "path constraint");
                const spPathConstraintData* c = data_->pathConstraints[(size_t)index].get();
                for (const Json& t : entry.children) {
                    if (t.name == "position" || t.name == "spacing") {
                        bool position = t.name == "position";
                        spTimeline* timeline = position ? spPathConstraintPositionTimeline_create(t.size())
                                                        : spPathConstraintSpacingTimeline_create(t.size());
                        timeline->index = index;
                        // The unit comes from the constraint's setup mode and has to follow the
                        // same rule as readPath, or keyed values and setup values would be in
                        // different units.
                        bool scaled = position ? c->positionMode == SP_POSITION_MODE_FIXED
                                               : c->spacingMode == SP_SPACING_MODE_LENGTH || c->spacingMode == SP_SPACING_MODE_FIXED;
                        float s = scaled ? scale_ : 1;
                        curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                            // The key inside a frame equals the timeline's name, "position" or
                            // "spacing", so one callback reads both kinds.
                            spPathConstraintPositionTimeline_setFrame(timeline, i, time, Json_getFloat(&f, t.name.c_str(), 0) * s);
                        });
                    } else if (t.name == "mix") {
                        spTimeline* timeline = spPathConstraintMixTimeline_create(t.size());
                        timeline->index = index;
                        curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                            spPathConstraintMixTimeline_setFrame(timeline, i, time, Json_getFloat(&f, "rotateMix", 1),
                                                                 Json_getFloat(&f, "translateMix", 1));
                        });
                    }
                }
            }
    }

    // Finds each attachment through skin, slot and key, so skins must be read and linked meshes
    // resolved by now. An unknown skin, slot or attachment is an error; the search stays in the
    // named skin and does not turn to the default one.
    void readDeformTimelines(const Json* deform, Builder& b) {
        for (const Json& skinEntry : deform->children) {
            Place place(*this, "deform timeline of skin " + quoted(skinEntry.name));
            const spSkin* skin = spSkeletonData_findSkin(data_.get(), skinEntry.name.c_str());
            if (!skin) failUnknown("Skin not found: ", skinEntry.name, "skin", namesOf(data_->skins));
            for (const Json& slotEntry : skinEntry.children) {
                Place slotPlace(*this, "slot " + quoted(slotEntry.name));
                int slotIndex = spSkeletonData_findSlotIndex(data_.get(), slotEntry.name.c_str());
                if (slotIndex < 0) failUnknown("Slot not found: ", slotEntry.name, "slot", namesOf(data_->slots));
                for (const Json& t : slotEntry.children) {
                    spAttachment* found = spSkin_getAttachment(skin, slotIndex, t.name.c_str());
                    // Regions and points are not vertex attachments and have to be turned away
                    // before the cast below.
                    if (!found || found->type == SP_ATTACHMENT_REGION || found->type == SP_ATTACHMENT_POINT)
                        fail("Attachment not found: ", t.name);
                    auto* attachment = static_cast<const spVertexAttachment*>(found);
                    int length = reader::deformLength(attachment);
                    spDeformTimeline* timeline = spDeformTimeline_create(t.size(), length);
                    timeline->index = slotIndex;
                    timeline->attachment = attachment;
                    // One buffer reused across the frames; composeDeform is handed it for each
                    // frame before it is passed to the timeline.
                    std::vector<float> frame;
                    curvedFrames(t, timeline, b, [&](const Json& f, int i, float time) {
                        const Json* vertices = Json_getItem(&f, "vertices");
                        std::vector<float> values;
                        if (vertices) {
                            values = floats(*vertices);
                            // Deform values are distances like the vertices they change, so they
                            // take the same scale.
                            for (float& v : values) v *= scale_;
                        }
                        // A frame without vertices goes in with no values and offset 0, whatever
                        // offset it may give.
                        reader::composeDeform(attachment, length, vertices ? Json_getInt(&f, "offset", 0) : 0, values.data(),
                                              values.size(), &frame);
                        spDeformTimeline_setFrame(timeline, i, time, frame.data());
                    });
                }
            }
        }
    }

    // A frame lists just the slots that move, as pairs of slot index and offset, and
    // drawOrderFromOffsets turns these into an order for the given number of slots.
    void readDrawOrder(const Json* drawOrder, Builder& b) {
        Place place(*this, "draw order timeline");
        int slots = data_->slotsCount();
        spDrawOrderTimeline* timeline = spDrawOrderTimeline_create(drawOrder->size(), slots);
        b.add(timeline);
        int i = 0;
        for (const Json& f : drawOrder->children) {
            const Json* offsets = Json_getItem(&f, "offsets");
            std::vector<int> order;
            if (offsets) {
                std::vector<std::pair<int, int>> pairs;
                for (const Json& o : offsets->children) {
                    std::string slotName = requiredString(&o, "slot");
                    int slotIndex = spSkeletonData_findSlotIndex(data_.get(), slotName.c_str());
                    if (slotIndex < 0) failUnknown("Slot not found: ", slotName, "slot", namesOf(data_->slots));
                    pairs.emplace_back(slotIndex, Json_getInt(&o, "offset", 0));
                }
                order = reader::drawOrderFromOffsets(slots, pairs, "drawOrder");
            }
            // Without an offsets member null is passed. An empty offsets list is a different case
            // and still goes through drawOrderFromOffsets.
            spDrawOrderTimeline_setFrame(timeline, i++, Json_getFloat(&f, "time", 0), offsets ? order.data() : nullptr);
        }
        // Taken again because add ran before the frames had their times.
        b.duration = std::max(b.duration, timeline->lastTime());
    }

    // Needs the events to be read, since each frame refers to one by name and an unknown name
    // fails.
    void readEventTimeline(const Json* events, Builder& b) {
        Place place(*this, "event timeline");
        spEventTimeline* timeline = spEventTimeline_create(events->size());
        b.add(timeline);
        int i = 0;
        for (const Json& f : events->children) {
            std::string name = requiredString(&f, "name");
            const spEventData* data = spSkeletonData_findEvent(data_.get(), name.c_str());
            if (!data) failUnknown("Event not found: ", name, "event", namesOf(data_->events));
            spEvent* event = spEvent_create(Json_getFloat(&f, "time", 0), data);
            // A value the frame leaves out comes from the event's own data: with 3 there and no
            // "int" here the frame carries 3. The string works the same way and is set when one of
            // the two gives it.
            event->intValue = Json_getInt(&f, "int", data->intValue);
            event->floatValue = Json_getFloat(&f, "float", data->floatValue);
            const char* s = Json_getString(&f, "string", data->hasString ? data->stringValue.c_str() : nullptr);
            if (s) event->stringValue = s, event->hasString = true;
            spEventTimeline_setFrame(timeline, i++, event);
        }
        b.duration = std::max(b.duration, timeline->lastTime());
    }

    // "timeline 'rotate' of bone 'arm'", as an author looks it up.
    static std::string timelineOf(const char* kind, const Json& entry, const Json& timeline) {
        return "timeline " + quoted(timeline.name) + " of " + kind + " " + quoted(entry.name);
    }
    // Names the entry's first timeline, or just the bone, slot or path constraint when the entry
    // is empty and front would have nothing to return.
    static std::string timelinesOf(const char* kind, const Json& entry) {
        if (!entry.children.empty()) return timelineOf(kind, entry, entry.children.front());
        return std::string("timeline of ") + kind + " " + quoted(entry.name);
    }
    // The index of the bone or slot an entry of timelines is for; a name that matches none is
    // placed at the entry's first timeline.
    template <class List>
    int timelineTarget(const Json& entry, const char* kind, const char* message, int index, const List& known) {
        // The caller has already done the lookup, so a match returns before any text for an error
        // is built.
        if (index >= 0) return index;
        // Opened just for the throw that follows; the unwinding leaves its text in places_.
        Place place(*this, timelinesOf(kind, entry));
        failUnknown(message, entry.name, kind, namesOf(known));
    }

    // Reads one animation. Skins and events have to be complete, since deform and event timelines
    // refer to them.
    void readAnimation(const Json& root) {
        Place place(*this, "animation " + quoted(root.name));
        const Json* bones = Json_getItem(&root, "bones");
        const Json* slots = Json_getItem(&root, "slots");
        const Json* ik = Json_getItem(&root, "ik");
        const Json* transform = Json_getItem(&root, "transform");
        // Path timelines are not read in 3.2, and there the deform timelines stand under "ffd".
        const Json* paths = v_ == Version::V3_2 ? nullptr : Json_getItem(&root, "paths");
        const Json* deform = Json_getItem(&root, v_ == Version::V3_2 ? "ffd" : "deform");
        const Json* drawOrder = Json_getItem(&root, "drawOrder");
        // Both spellings of the key are accepted; drawOrder wins when the two are present.
        if (!drawOrder) drawOrder = Json_getItem(&root, "draworder");
        const Json* events = Json_getItem(&root, "events");
        // Counts the timelines to come. An IK or transform entry counts once, while bones, slots
        // and paths count the timelines inside each entry: two bones with 2 and 1 timelines plus
        // an event list give 4. Path timelines of an unknown name are counted and later skipped,
        // so the sum is an upper bound.
        int capacity = (ik ? ik->size() : 0) + (transform ? transform->size() : 0) + (drawOrder ? 1 : 0) + (events ? 1 : 0);
        for (const Json* group : {bones, slots, paths})
            if (group)
                for (const Json& e : group->children) capacity += e.size();
        if (deform)
            for (const Json& skin : deform->children)
                for (const Json& slot : skin.children) capacity += slot.size();
        // Owned here until it is complete, so a throw from one of the readers below frees the
        // half-read animation.
        std::unique_ptr<spAnimation, void (*)(spAnimation*)> animation(spAnimation_create(root.name.c_str(), capacity),
                                                                       spAnimation_dispose);
        Builder b{animation.get()};
        // The calls fix the order in which timelines join the animation: slots, bones,
        // constraints, deforms, draw order, events.
        if (slots) readSlotTimelines(slots, b);
        if (bones) readBoneTimelines(bones, b);
        readConstraintTimelines(ik, transform, paths, b);
        if (deform) readDeformTimelines(deform, b);
        if (drawOrder) readDrawOrder(drawOrder, b);
        if (events) readEventTimeline(events, b);
        // Known only after the last timeline, as each reader may raise it.
        animation->duration = b.duration;
        data_->animations.push_back(std::move(animation));
    }

    spSkeletonJson* reader_;
    Version v_;
    float scale_;
    // Holds the partial result during the read; it is empty after a successful one and freed by
    // the destructor after a failure.
    std::unique_ptr<spSkeletonData, DataDeleter> data_;
    // The open places, outermost first; Place adds and removes them.
    std::vector<std::string> places_;
};

}  // namespace

// The entry points differ in the version they pass. The JsonReader is a temporary, so after a
// failure its partial data is gone by the time this returns, and what remains is the error on
// reader.
spSkeletonData* SkeletonJsonCompatible3_2_01::readSkeletonData(spSkeletonJson* reader, const Json* root) {
    return JsonReader(reader, Version::V3_2).read(root);
}

spSkeletonData* SkeletonJsonCompatible3_4_02::readSkeletonData(spSkeletonJson* reader, const Json* root) {
    return JsonReader(reader, Version::V3_4).read(root);
}

// Reads the document as 3.6. A null root is allowed and is recorded as a parse error taken from
// Json_getError.
spSkeletonData* spSkeletonJson_readSkeletonDataRoot(spSkeletonJson* reader, const Json* root) {
    return JsonReader(reader, Version::V3_6).read(root);
}

// Parses the text and reads the tree. A null tree is passed on as it is, so the failure is
// recorded by read. The tree is freed on return, which is why the data copies names into its own
// strings.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* reader, const char* json, size_t length) {
    std::unique_ptr<Json, void (*)(Json*)> root(Json_create(json, length), Json_dispose);
    return spSkeletonJson_readSkeletonDataRoot(reader, root.get());
}

}  // namespace spine
